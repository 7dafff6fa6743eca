#pragma once

// The rules a cookie must pass to be stored, whether it comes in an answer or from the cookie
// file: what bytes its name and value may hold, how large it may be, which domains it may name,
// and how a request's address matches a cookie's domain and path. Pure functions.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace net::cookierules {

// Name plus value, in bytes, as browsers bound them.
inline constexpr std::size_t kMaxNameAndValueBytes = 4096;
// A Path or Domain longer than this is not taken (as browsers ignore such attributes).
inline constexpr std::size_t kMaxAttributeBytes = 1024;

// A lasting cookie lives at most this long from when it is set, whatever its Expires or Max-Age
// says (400 days, as browsers bound it).
inline constexpr std::int64_t kMaxLifetimeSeconds = 400LL * 24 * 60 * 60;

// A name is an HTTP token (letters, digits and !#$%&'*+-.^_`|~), never empty.
bool isName(std::string_view name);
// A value is RFC 6265's cookie-octets, optionally in double quotes, or bytes of 0x80 and above
// (a Latin-1 or UTF-8 value, which servers send and browsers keep): never a control byte (CR, LF,
// NUL, DEL ...), a space, a double quote inside, a comma, a semicolon or a backslash, so a value
// can never add a field or a cookie to the request it goes back in.
bool isValue(std::string_view value);
// Name and value pass the above and together hold at most kMaxNameAndValueBytes.
bool isAcceptable(std::string_view name, std::string_view value);

// A Set-Cookie line without its Max-Age attributes, and the seconds the last valid one gives.
struct MaxAgeSplit {
    std::string rest;
    std::optional<std::int64_t> seconds;
};
// Takes the Max-Age attributes out of one Set-Cookie line (RFC 6265, 5.2.2): a value is an
// optional "-" and digits, anything else is ignored; the last valid one counts, at most
// kMaxLifetimeSeconds (a longer one is cut to it), 0 for zero or less (the cookie has expired).
// The line's other attributes are left as they were, so Max-Age wins over Expires in whatever
// order they come.
MaxAgeSplit splitMaxAge(std::string_view line);

// A name with a prefix that browsers hold to rules is set as its prefix asks: "__Secure-" only
// with the Secure flag from a secure address, "__Host-" also without Domain (host-only) and with
// the path "/". Prefixes are matched in any case. True for every other name.
bool prefixAllows(std::string_view name, bool secureFlag, bool secureAddress, bool hostOnly, std::string_view path);

// `host` is an IPv4 or IPv6 address (no domain above it).
bool isAddress(std::string_view host);
// `domain` (lower case, no leading dot) is a public suffix: "com", "co.uk", "github.io", or any
// single label ("test", "localhost"), under which every site lies.
bool isPublicSuffix(std::string_view domain);
// The domain whose cookies count together against the store's per-domain bound: the registrable
// domain of `host` ("example.co.uk" for "img.example.co.uk"), or the host itself when it has none
// (an address, a single label).
std::string registrableDomain(std::string_view host);

// `host` is `domain` or lies below it ("www.site.example" under "site.example"); an address only
// matches itself.
bool domainMatches(std::string_view host, std::string_view domain);
// A request path matches a cookie path: the same, or below it ("/a" matches "/a", "/a/", "/a/b",
// never "/ab").
bool pathMatches(std::string_view requestPath, std::string_view cookiePath);
// The path a cookie without a Path attribute gets: the request path's directory, "/" at the top.
std::string defaultPath(std::string_view requestPath);

// ASCII lower case.
std::string lowered(std::string_view text);

}  // namespace net::cookierules
