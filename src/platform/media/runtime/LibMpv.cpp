/*
 * Loads libmpv by its soname once and resolves every listed function into the members.
 */
#include "platform/media/runtime/LibMpv.h"

namespace media {

const LibMpv* LibMpv::get() {
    return late::loadOnce<LibMpv>(TREVANTO_LIBMPV_SONAME, [](LibMpv& t, late::Resolver& r) {
        TREVANTO_LIBMPV_FUNCTIONS(TREVANTO_LATE_RESOLVE)
    });
}

}  // namespace media
