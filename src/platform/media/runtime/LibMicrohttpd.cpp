/*
 * Loads libmicrohttpd by its soname once and resolves every listed function into the struct's
 * members.
 */
#include "platform/media/runtime/LibMicrohttpd.h"

namespace media {

const LibMicrohttpd* LibMicrohttpd::get() {
    return late::loadOnce<LibMicrohttpd>(TREVANTO_LIBMICROHTTPD_SONAME, [](LibMicrohttpd& t, late::Resolver& r) {
        TREVANTO_LIBMICROHTTPD_FUNCTIONS(TREVANTO_LATE_RESOLVE)
    });
}

}  // namespace media
