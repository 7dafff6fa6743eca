#include "platform/media/runtime/LibAvFormat.h"

#include "platform/foundation/LateLibrary.h"

#include <optional>

namespace media {

const LibAvFormat* LibAvFormat::get() {
    static const std::optional<LibAvFormat> loaded = []() -> std::optional<LibAvFormat> {
        const std::string soname = TREVANTO_LIBAVFORMAT_SONAME;
        void* library = late::open(soname);
        if (!library) return std::nullopt;
        LibAvFormat functions;
        bool complete = true;
#define TREVANTO_LIBAVFORMAT_RESOLVE(name)                                                              \
    functions.name = reinterpret_cast<decltype(&::name)>(late::symbol(library, soname, #name));         \
    complete = complete && functions.name != nullptr;
        TREVANTO_LIBAVFORMAT_FUNCTIONS(TREVANTO_LIBAVFORMAT_RESOLVE)
#undef TREVANTO_LIBAVFORMAT_RESOLVE
        if (!complete) return std::nullopt;
        return functions;
    }();
    return loaded ? &*loaded : nullptr;
}

}  // namespace media
