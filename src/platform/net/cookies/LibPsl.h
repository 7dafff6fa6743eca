#pragma once

#include "platform/foundation/LateLibrary.h"

#include <libpsl.h>

namespace net {

// The functions of libpsl that the cookie rules call.
#define TREVANTO_LIBPSL_FUNCTIONS(F)                                                                          \
    F(psl_latest)                                                                                             \
    F(psl_builtin)                                                                                            \
    F(psl_is_public_suffix2)                                                                                  \
    F(psl_registrable_domain)

// libpsl, loaded when a cookie's domain is first checked against the public suffix list: the
// app does not link it, so it and the IDN and Unicode libraries it pulls in (libidn2,
// libunistring) are neither loaded nor relocated before the first frame. The members have the
// library's own names and types.
struct LibPsl {
    TREVANTO_LIBPSL_FUNCTIONS(TREVANTO_LATE_MEMBER)

    // Loads the library on the first call (from any thread); null when it or one of its
    // functions is missing (one console line says which).
    static const LibPsl* get();
};

}  // namespace net
