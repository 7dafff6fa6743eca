#pragma once

#include "platform/json/Json.h"
#include "platform/net/http/HttpRequest.h"

#include <QImage>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace net {

// The answer to one request. Two kinds of failure are told apart: no usable HTTP response at
// all (status 0: refused connection, unknown host, invalid address, time-out, and a transfer
// that broke off after the headers: closed early, fewer bytes than announced, a stall, a body
// that does not decode) and a response whose status the request asked to validate (status set,
// `error` set).
struct HttpResponse {
    int status = 0;             // the HTTP status code; 0 when no whole response came
    std::string requestUrl;     // the address that was asked for
    std::string url;            // the final address after redirects; empty without a response
    Fields headers;             // response header fields as received (repeated fields joined)
    Fields requestHeaders;      // the header fields the request was sent with (cookies not included)
    std::string body;           // raw bytes
    std::optional<std::string> error;  // why the request failed; nullopt on success
    // net::CookieStorage::siteSession() when the request that brought the answer was sent: an
    // answer asked before a new session of the site (sign-in, sign-out) sets no cookie of the site.
    std::uint64_t siteSession = 0;

    bool hasResponse() const { return status != 0; }
    bool failed() const { return error.has_value(); }

    // A response header's value (first match, name compared without case); empty when missing.
    std::string header(std::string_view name) const;
    // The charset parameter of Content-Type, lower case; empty when none is declared.
    std::string charset() const;

    // The body decoded to UTF-8 with the charset the response declares, else (and for a charset
    // nobody knows) as ISO Latin-1. Bytes that do not fit the charset become U+FFFD.
    std::string text() const;
    // The body as JSON; top-level fragments ("1", "\"x\"", "null") are accepted. Nullopt when
    // the body is empty or not JSON.
    std::optional<Json> json() const;
    // The body decoded as an image within the picture bound (decodeBoundedImage: a larger one
    // scaled down, or refused); a null image when it is not one.
    QImage image() const;
};

// Decodes bytes in the named charset (any name ICU knows; empty or unknown means ISO Latin-1).
std::string decodeText(std::string_view bytes, std::string_view charset);

}  // namespace net
