/*
 * Loads libavformat by its soname once and resolves every listed function into the struct's
 * members.
 */
#include "platform/media/runtime/LibAvFormat.h"

namespace media {

const LibAvFormat* LibAvFormat::get() {
    return late::loadOnce<LibAvFormat>(TREVANTO_LIBAVFORMAT_SONAME, [](LibAvFormat& t, late::Resolver& r) {
        TREVANTO_LIBAVFORMAT_FUNCTIONS(TREVANTO_LATE_RESOLVE)
    });
}

}  // namespace media
