#pragma once

#include "platform/net/http/HttpRequest.h"

#include <QUrl>

#include <optional>
#include <string>
#include <string_view>

namespace net {

// Percent-encodes every byte except the unreserved characters A-Z a-z 0-9 "-" "." "_" "~", so
// the result is safe as a query name or value, a form field and a path segment alike ("+" becomes
// "%2B", a space "%20", "/" "%2F").
std::string percentEncode(std::string_view text);

// `text` as one path segment of an address, percent-encoded as above; nullopt for "." and "..".
// Those two would not stay a segment: URL parsers (Qt's among them, which also decodes "%2E")
// resolve them against the path around them, so "/media/.." asks for "/". A caller refuses
// the request when it gets nullopt.
std::optional<std::string> pathSegment(std::string_view text);

// "name=value&name=value" with both sides percent-encoded, in the given order.
std::string formEncode(const Fields& fields);

// The address with the encoded parameters appended to its query (before any fragment).
std::string appendQuery(std::string_view url, const Fields& parameters);

// The address as a URL when it is a well-formed absolute URL written with URL characters only
// (no spaces, no letters outside ASCII, "%" only before two hex digits). Addresses that fail
// here make a request fail without a response, as an address that cannot be formed.
std::optional<QUrl> parseUrl(std::string_view text);

}  // namespace net
