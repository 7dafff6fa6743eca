/*
 * Loads Avahi's client library once and resolves every listed function into the struct's members.
 */
#include "platform/media/runtime/LibAvahi.h"

namespace media {

const LibAvahi* LibAvahi::get() {
    return late::loadOnce<LibAvahi>(TREVANTO_LIBAVAHI_CLIENT_SONAME, [](LibAvahi& t, late::Resolver& r) {
        TREVANTO_LIBAVAHI_FUNCTIONS(TREVANTO_LATE_RESOLVE)
    });
}

}  // namespace media
