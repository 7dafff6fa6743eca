#include "platform/media/runtime/LibAvahi.h"

#include "platform/foundation/LateLibrary.h"

#include <optional>

namespace media {

const LibAvahi* LibAvahi::get() {
    static const std::optional<LibAvahi> loaded = []() -> std::optional<LibAvahi> {
        const std::string soname = TREVANTO_LIBAVAHI_CLIENT_SONAME;
        void* library = late::open(soname);
        if (!library) return std::nullopt;
        LibAvahi functions;
        bool complete = true;
#define TREVANTO_LIBAVAHI_RESOLVE(name)                                                            \
    functions.name = reinterpret_cast<decltype(&::name)>(late::symbol(library, soname, #name));         \
    complete = complete && functions.name != nullptr;
        TREVANTO_LIBAVAHI_FUNCTIONS(TREVANTO_LIBAVAHI_RESOLVE)
#undef TREVANTO_LIBAVAHI_RESOLVE
        if (!complete) return std::nullopt;
        return functions;
    }();
    return loaded ? &*loaded : nullptr;
}

}  // namespace media
