/*
 * Loads libjpeg on first use and resolves each listed function into its table.
 */
#include "platform/net/pictures/LibJpeg.h"

namespace net {

const LibJpeg* LibJpeg::get() {
    return late::loadOnce<LibJpeg>(TREVANTO_LIBJPEG_SONAME, [](LibJpeg& t, late::Resolver& r) {
        TREVANTO_LIBJPEG_FUNCTIONS(TREVANTO_LATE_RESOLVE)
    });
}

}  // namespace net
