#pragma once

#include "platform/net/cookies/CookieStorage.h"
#include "platform/net/http/HttpRequest.h"

#include <string>
#include <string_view>

namespace net {

// What a session adds to each of its requests. Responses are never cached.
struct SessionConfiguration {
    Fields defaultHeaders;  // sent with every request unless the request sets the same field
    CookieAcceptPolicy cookieAcceptPolicy = CookieAcceptPolicy::Always;  // store cookies of answers
    bool sendCookies = true;  // send the stored cookies with each request

    // The usual defaults: "Accept-Language" from the system locale and the app's "User-Agent".
    static SessionConfiguration standard();
    // The usual defaults without cookies: none is sent, none an answer sets is stored.
    static SessionConfiguration withoutCookies();

    // Replaces (or adds) a default header, name compared without case.
    void setHeader(std::string_view name, std::string value);
    // A default header's value; empty when not set.
    std::string header(std::string_view name) const;
};

}  // namespace net
