/*
 * Holds the stateless checks used to accept cookies and match them to requests: byte classes for
 * names and values, Max-Age taken out of a raw line, name prefix rules, address detection through
 * `inet_pton`, and public suffix and registrable domain lookups through libpsl. The only shared
 * state is the suffix list, loaded once on first use. `domainMatches` and `pathMatches` compare
 * bytes exactly, so callers pass domains already lowered with `lowered`.
 */
#include "platform/net/cookies/CookieRules.h"

#include "platform/net/cookies/LibPsl.h"

#include <algorithm>

#include <arpa/inet.h>
#include <netinet/in.h>

namespace net::cookierules {

namespace {

bool isTokenByte(unsigned char c) {
    if (c >= '0' && c <= '9') return true;
    // OR-ing 0x20 folds 'A'–'Z' onto 'a'–'z'; no other byte lands in that range ('@', 0x40,
    // becomes 0x60).
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

// RFC 6265, 4.1.1: %x21 / %x23-2B / %x2D-3A / %x3C-5B / %x5D-7E.
bool isCookieOctet(unsigned char c) {
    // The gaps leave out '"' (0x22), ',' (0x2C), ';' (0x3B) and '\' (0x5C); DEL and everything
    // below 0x21 lie outside every range.
    return c == 0x21 || (c >= 0x23 && c <= 0x2B) || (c >= 0x2D && c <= 0x3A) || (c >= 0x3C && c <= 0x5B) ||
           (c >= 0x5D && c <= 0x7E) || c >= 0x80;
}

// The public suffix list that libpsl holds: the system's newest copy, else the one built in.
// libpsl is opened at the first check; null without it, as without a list.
const psl_ctx_t* suffixList() {
    // A function-local static is initialised once, even across threads; a null result is kept as
    // well, so a missing library is not looked for again.
    static const psl_ctx_t* const list = []() -> const psl_ctx_t* {
        const LibPsl* psl = LibPsl::get();
        if (!psl) return nullptr;
        const psl_ctx_t* latest = psl->psl_latest(nullptr);
        return latest ? latest : psl->psl_builtin();
    }();
    return list;
}

}  // namespace

bool isName(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name) {
        if (!isTokenByte(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

bool isValue(std::string_view value) {
    // Quotes are stripped only as a pair: a lone '"' is checked as it stands and fails. An empty
    // value passes.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    for (char c : value) {
        if (!isCookieOctet(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

bool isAcceptable(std::string_view name, std::string_view value) {
    // The size test comes first, so an oversized pair is refused before any byte is scanned.
    return name.size() + value.size() <= kMaxNameAndValueBytes && isName(name) && isValue(value);
}

namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    // Only `text` is lowered, so `prefix` must be given in lower case.
    return text.size() >= prefix.size() && lowered(text.substr(0, prefix.size())) == prefix;
}

std::optional<std::int64_t> deltaSeconds(std::string_view value) {
    const bool negative = !value.empty() && value.front() == '-';
    if (negative) value.remove_prefix(1);
    if (value.empty()) return std::nullopt;
    std::int64_t seconds = 0;
    for (char c : value) {
        if (c < '0' || c > '9') return std::nullopt;
        // Past the bound the digits only make it longer: it is cut to the bound anyway.
        if (seconds <= kMaxLifetimeSeconds) seconds = seconds * 10 + (c - '0');
    }
    if (negative) return 0;
    return std::min(seconds, kMaxLifetimeSeconds);
}

}  // namespace

// The part before the first ';' is copied as it is; each later attribute is either dropped
// (Max-Age) or appended again with its ';'. "a=b; Max-Age=60; Path=/" gives rest "a=b; Path=/" and
// seconds 60. An invalid Max-Age is dropped too, leaving any earlier valid value in place.
MaxAgeSplit splitMaxAge(std::string_view line) {
    MaxAgeSplit split;
    std::size_t end = line.find(';');
    split.rest.assign(line.substr(0, end));
    while (end != std::string_view::npos) {
        const std::size_t start = end + 1;
        end = line.find(';', start);
        const std::string_view attribute = line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        const std::size_t equals = attribute.find('=');
        const std::string_view name = trimmed(attribute.substr(0, equals));
        if (lowered(name) == "max-age") {
            const std::string_view value = equals == std::string_view::npos ? std::string_view() : trimmed(attribute.substr(equals + 1));
            if (const auto seconds = deltaSeconds(value)) split.seconds = seconds;
            continue;
        }
        split.rest.push_back(';');
        split.rest.append(attribute);
    }
    return split;
}

bool prefixAllows(std::string_view name, bool secureFlag, bool secureAddress, bool hostOnly, std::string_view path) {
    // Only one of the two prefixes can match a name, so the order of the tests does not matter.
    if (startsWithNoCase(name, "__secure-")) return secureFlag && secureAddress;
    if (startsWithNoCase(name, "__host-")) return secureFlag && secureAddress && hostOnly && path == "/";
    return true;
}

bool isAddress(std::string_view host) {
    std::string text(host);
    // Brackets are stripped so a URL-form IPv6 host parses; an `in6_addr` is large enough for
    // either family.
    if (text.size() > 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
    in6_addr address{};
    return ::inet_pton(AF_INET, text.c_str(), &address) == 1 || ::inet_pton(AF_INET6, text.c_str(), &address) == 1;
}

bool isPublicSuffix(std::string_view domain) {
    if (domain.empty() || isAddress(domain)) return false;
    const std::string text(domain);
    // A single label is a suffix whatever the list says ("localhost", an unlisted top level).
    if (text.find('.') == std::string::npos) return true;
    const psl_ctx_t* list = suffixList();
    // Without libpsl or a list, a name of several labels is never a suffix.
    return list && LibPsl::get()->psl_is_public_suffix2(list, text.c_str(), PSL_TYPE_ANY) != 0;
}

std::string registrableDomain(std::string_view host) {
    std::string text = lowered(host);
    if (isAddress(text)) return text;
    const psl_ctx_t* list = suffixList();
    const char* found = list ? LibPsl::get()->psl_registrable_domain(list, text.c_str()) : nullptr;
    // Falls back to the host itself when the lookup gives nothing.
    return found ? std::string(found) : text;
}

bool domainMatches(std::string_view host, std::string_view domain) {
    if (host == domain) return true;
    if (domain.empty() || host.size() <= domain.size() || isAddress(host)) return false;
    return host.substr(host.size() - domain.size()) == domain && host[host.size() - domain.size() - 1] == '.';
}

bool pathMatches(std::string_view requestPath, std::string_view cookiePath) {
    if (requestPath.empty()) requestPath = "/";
    if (cookiePath.empty()) return true;
    if (requestPath.substr(0, cookiePath.size()) != cookiePath) return false;
    // Cookie path "/a": request "/ab" fails all three tests. Cookie path "/a/": request "/a/b"
    // passes through the trailing slash.
    return requestPath.size() == cookiePath.size() || cookiePath.back() == '/' || requestPath[cookiePath.size()] == '/';
}

std::string defaultPath(std::string_view requestPath) {
    // "/a/b" gives "/a"; "/a" has its last slash at 0 and gives "/"; "a/b" gives "/".
    if (requestPath.empty() || requestPath.front() != '/') return "/";
    const std::size_t slash = requestPath.rfind('/');
    return slash == 0 ? "/" : std::string(requestPath.substr(0, slash));
}

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // ASCII only; bytes of 0x80 and above are left as they are.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

}  // namespace net::cookierules
