#include "platform/media/runtime/LibMicrohttpd.h"

#include "platform/foundation/LateLibrary.h"

#include <optional>

namespace media {

const LibMicrohttpd* LibMicrohttpd::get() {
    static const std::optional<LibMicrohttpd> loaded = []() -> std::optional<LibMicrohttpd> {
        const std::string soname = TREVANTO_LIBMICROHTTPD_SONAME;
        void* library = late::open(soname);
        if (!library) return std::nullopt;
        LibMicrohttpd functions;
        bool complete = true;
#define TREVANTO_LIBMICROHTTPD_RESOLVE(name)                                                            \
    functions.name = reinterpret_cast<decltype(&::name)>(late::symbol(library, soname, #name));         \
    complete = complete && functions.name != nullptr;
        TREVANTO_LIBMICROHTTPD_FUNCTIONS(TREVANTO_LIBMICROHTTPD_RESOLVE)
#undef TREVANTO_LIBMICROHTTPD_RESOLVE
        if (!complete) return std::nullopt;
        return functions;
    }();
    return loaded ? &*loaded : nullptr;
}

}  // namespace media
