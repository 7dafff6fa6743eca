#pragma once

#include "platform/foundation/LateLibrary.h"

#include <microhttpd.h>

namespace media {

// The functions of libmicrohttpd that the local file server calls.
#define TREVANTO_LIBMICROHTTPD_FUNCTIONS(F)                                                                   \
    F(MHD_start_daemon)                                                                                       \
    F(MHD_stop_daemon)                                                                                        \
    F(MHD_get_connection_info)                                                                                \
    F(MHD_set_connection_option)                                                                              \
    F(MHD_lookup_connection_value)                                                                            \
    F(MHD_create_response_from_buffer)                                                                        \
    F(MHD_create_response_from_fd_at_offset64)                                                                \
    F(MHD_add_response_header)                                                                                \
    F(MHD_queue_response)                                                                                     \
    F(MHD_destroy_response)

// libmicrohttpd, loaded when the file server first starts (a downloaded file sent to a
// receiver): the app does not link it, so it and the TLS libraries it pulls in (GnuTLS, Nettle,
// GMP, p11-kit) are neither loaded nor relocated at start. The members have the library's own
// names and types.
struct LibMicrohttpd {
    TREVANTO_LIBMICROHTTPD_FUNCTIONS(TREVANTO_LATE_MEMBER)

    // Loads the library on the first call (from any thread); null when it or one of its
    // functions is missing (one console line says which).
    static const LibMicrohttpd* get();
};

}  // namespace media
