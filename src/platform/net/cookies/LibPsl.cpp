/*
 * Loads libpsl on demand by its soname through late::loadOnce, binding each function
 * TREVANTO_LIBPSL_FUNCTIONS names.
 */
#include "platform/net/cookies/LibPsl.h"

namespace net {

const LibPsl* LibPsl::get() {
    return late::loadOnce<LibPsl>(TREVANTO_LIBPSL_SONAME, [](LibPsl& t, late::Resolver& r) {
        TREVANTO_LIBPSL_FUNCTIONS(TREVANTO_LATE_RESOLVE)
    });
}

}  // namespace net
