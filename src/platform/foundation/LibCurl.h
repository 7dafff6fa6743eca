#pragma once

#include <curl/curl.h>

namespace late {

// The functions of libcurl the HTTP stack and the download session call, under their names
// without the "curl_" prefix (libcurl's own names are macros in its header).
#define TREVANTO_LIBCURL_FUNCTIONS(F)                                                                         \
    F(global_init)                                                                                            \
    F(easy_init)                                                                                              \
    F(easy_setopt)                                                                                            \
    F(easy_getinfo)                                                                                           \
    F(easy_cleanup)                                                                                           \
    F(easy_strerror)                                                                                          \
    F(slist_append)                                                                                           \
    F(slist_free_all)                                                                                         \
    F(multi_init)                                                                                             \
    F(multi_setopt)                                                                                           \
    F(multi_add_handle)                                                                                       \
    F(multi_remove_handle)                                                                                    \
    F(multi_cleanup)                                                                                          \
    F(multi_socket_action)                                                                                    \
    F(multi_info_read)                                                                                        \
    F(multi_perform)                                                                                          \
    F(multi_poll)                                                                                             \
    F(multi_wakeup)

// libcurl, loaded when the first request or download needs it: the app does not link it, so
// it and the TLS, Kerberos, LDAP and other libraries it pulls in are neither loaded nor
// relocated before the first frame.
struct LibCurl {
#define TREVANTO_LIBCURL_MEMBER(name) decltype(&::curl_##name) name = nullptr;
    TREVANTO_LIBCURL_FUNCTIONS(TREVANTO_LIBCURL_MEMBER)
#undef TREVANTO_LIBCURL_MEMBER
};

// The functions, the library loaded (and curl_global_init run) on the first call, from any
// thread. When it cannot be loaded (one console line says why) they fail as libcurl fails
// without memory: no handle is made, and every request ends with an error.
const LibCurl& curl();

}  // namespace late
