#include "platform/media/runtime/LibMpv.h"

#include "platform/foundation/LateLibrary.h"

#include <optional>

namespace media {

const LibMpv* LibMpv::get() {
    static const std::optional<LibMpv> loaded = []() -> std::optional<LibMpv> {
        const std::string soname = TREVANTO_LIBMPV_SONAME;
        void* library = late::open(soname);
        if (!library) return std::nullopt;
        LibMpv functions;
        bool complete = true;
#define TREVANTO_LIBMPV_RESOLVE(name)                                                                   \
    functions.name = reinterpret_cast<decltype(&::name)>(late::symbol(library, soname, #name));         \
    complete = complete && functions.name != nullptr;
        TREVANTO_LIBMPV_FUNCTIONS(TREVANTO_LIBMPV_RESOLVE)
#undef TREVANTO_LIBMPV_RESOLVE
        if (!complete) return std::nullopt;
        return functions;
    }();
    return loaded ? &*loaded : nullptr;
}

}  // namespace media
