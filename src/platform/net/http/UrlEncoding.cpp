/*
 * Encodes text for addresses and forms, and checks addresses before Qt parses them. percentEncode
 * is the one encoder that pathSegment, formEncode and appendQuery build on, so every name, value
 * and segment gets the same escaping. parseUrl first scans the raw characters itself, then has
 * QUrl parse strictly and demands an absolute URL with a host.
 */
#include "platform/net/http/UrlEncoding.h"

namespace net {
namespace {

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Characters that may appear literally in a URL: unreserved, reserved (gen-delims and sub-delims).
bool isUrlChar(unsigned char c) {
    if (isUnreserved(c)) return true;
    switch (c) {
        case ':': case '/': case '?': case '#': case '[': case ']': case '@':
        case '!': case '$': case '&': case '\'': case '(': case ')': case '*': case '+': case ',': case ';':
        case '=':
            return true;
        default:
            return false;
    }
}

}  // namespace

std::string percentEncode(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    // This is a lower bound: each escaped byte takes three characters.
    out.reserve(text.size());
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (isUnreserved(c)) {
            out += ch;
        } else {
            out += '%';
            // Uppercase hex. A space (0x20) becomes "%20" and the byte 0xC3 becomes "%C3".
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

std::optional<std::string> pathSegment(std::string_view text) {
    // Only these exact texts are refused. "..." or ".x" pass and are encoded as usual, with "."
    // kept literal.
    if (text == "." || text == "..") return std::nullopt;
    return percentEncode(text);
}

std::string formEncode(const Fields& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        if (!out.empty()) out += '&';
        out += percentEncode(name);
        out += '=';
        out += percentEncode(value);
    }
    return out;
}

std::string appendQuery(std::string_view url, const Fields& parameters) {
    // With no parameters the address comes back as given, with no "?" added.
    if (parameters.empty()) return std::string(url);
    size_t hash = url.find('#');
    std::string_view base = url.substr(0, hash);
    std::string out(base);
    // "a?x=1#top" with y=2 becomes "a?x=1&y=2#top".
    out += base.find('?') == std::string_view::npos ? '?' : '&';
    out += formEncode(parameters);
    if (hash != std::string_view::npos) out += url.substr(hash);
    return out;
}

std::optional<QUrl> parseUrl(std::string_view text) {
    if (text.empty()) return std::nullopt;
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c == '%') {
            // "%4" at the end of the text, or "%G1", is refused; "%41" passes, and its two digits
            // are skipped.
            if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) return std::nullopt;
            i += 2;
        } else if (!isUrlChar(c)) {
            return std::nullopt;
        }
    }
    QUrl url = QUrl::fromEncoded(QByteArray(text.data(), static_cast<qsizetype>(text.size())), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()) return std::nullopt;
    return url;
}

}  // namespace net
