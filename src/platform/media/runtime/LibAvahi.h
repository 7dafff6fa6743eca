#pragma once

#include "platform/foundation/LateLibrary.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/address.h>
#include <avahi-common/malloc.h>
#include <avahi-common/strlst.h>
#include <avahi-common/thread-watch.h>

namespace media {

// The functions of Avahi's client library (and of its common library, which it loads) that the
// receivers' browser calls.
#define TREVANTO_LIBAVAHI_FUNCTIONS(F)                                                                        \
    F(avahi_threaded_poll_new)                                                                                \
    F(avahi_threaded_poll_get)                                                                                \
    F(avahi_threaded_poll_start)                                                                              \
    F(avahi_threaded_poll_stop)                                                                               \
    F(avahi_threaded_poll_free)                                                                               \
    F(avahi_client_new)                                                                                       \
    F(avahi_client_free)                                                                                      \
    F(avahi_service_browser_new)                                                                              \
    F(avahi_service_resolver_new)                                                                             \
    F(avahi_service_resolver_free)                                                                            \
    F(avahi_address_snprint)                                                                                  \
    F(avahi_string_list_find)                                                                                 \
    F(avahi_string_list_get_pair)                                                                             \
    F(avahi_free)

// Avahi's client, loaded when receivers are first looked for: the app does not link it, so it
// is neither loaded nor relocated at start. The members have the library's own names and types.
struct LibAvahi {
    TREVANTO_LIBAVAHI_FUNCTIONS(TREVANTO_LATE_MEMBER)

    // Loads the library on the first call (from any thread); null when it or one of its
    // functions is missing (one console line says which).
    static const LibAvahi* get();
};

}  // namespace media
