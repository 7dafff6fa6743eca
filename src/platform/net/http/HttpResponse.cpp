/*
 * Turns an answer's raw bytes into text, JSON or a picture. Text is decoded by the charset
 * parameter of the Content-Type field. Valid UTF-8 is kept as it is, and no charset or a Latin-1
 * label is widened byte by byte. Any other label goes through an ICU converter, with Latin-1 as
 * the fallback whenever that converter cannot be opened or fails. Field lookups ignore ASCII case
 * and take the first matching field.
 */
#include "platform/net/http/HttpResponse.h"

#include "platform/foundation/AsciiText.h"
#include "platform/net/pictures/BoundedImage.h"
#include "platform/net/http/Utf8.h"

#include <cstdint>
#include <cstring>

#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <QByteArray>

#include <algorithm>
#include <cctype>
#include <memory>

namespace net {
namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}


// Each byte is its own code point: 0x00 to 0x7F stay one byte, and 0xE9 becomes 0xC3 0xA9 (0xC0 |
// 0xE9 >> 6, then 0x80 | 0xE9 & 0x3F); the reserve allows one extra byte per eight.
std::string latin1ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char ch : bytes) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace

bool isValidUtf8(std::string_view bytes) {
    size_t i = 0;
    const size_t n = bytes.size();
    while (i < n) {
        // Runs of ASCII, eight bytes at a time.
        while (i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, bytes.data() + i, 8);
            // A byte with its high bit set ends the fast run. The memcpy reads the eight bytes
            // without needing an aligned load.
            if (word & 0x8080808080808080ull) break;
            i += 8;
        }
        if (i >= n) break;
        auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra;
        unsigned min;
        unsigned code;
        if ((c & 0xE0) == 0xC0) {
            extra = 1, min = 0x80, code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, min = 0x800, code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, min = 0x10000, code = c & 0x07;
        } else {
            return false;
        }
        // The whole sequence must fit in the input; a lead byte with too few bytes after it makes
        // the text invalid.
        if (i + static_cast<size_t>(extra) >= n) return false;
        for (int k = 1; k <= extra; ++k) {
            auto cc = static_cast<unsigned char>(bytes[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            code = (code << 6) | (cc & 0x3F);
        }
        // Rejects overlong forms (0xC0 0x80 gives 0, below the two-byte minimum 0x80), code points
        // past U+10FFFF and UTF-16 surrogates.
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

std::string decodeText(std::string_view bytes, std::string_view charset) {
    std::string name = lower(charset);
    // A UTF-8 label on bytes that are not valid UTF-8 falls through to the ICU converter below.
    if (name == "utf-8" || name == "utf8") {
        if (isValidUtf8(bytes)) return std::string(bytes);
    } else if (name.empty() || name == "iso-8859-1" || name == "latin1" || name == "iso_8859-1") {
        return latin1ToUtf8(bytes);
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, decltype(&ucnv_close)> converter(ucnv_open(name.c_str(), &status), &ucnv_close);
    if (U_FAILURE(status) || !converter) return latin1ToUtf8(bytes);
    status = U_ZERO_ERROR;
    icu::UnicodeString text(bytes.data(), static_cast<int32_t>(bytes.size()), converter.get(), status);
    if (U_FAILURE(status)) return latin1ToUtf8(bytes);
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::string HttpResponse::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (foundation::equalsIgnoringAsciiCase(key, name)) return value;
    }
    return {};
}

// Takes the first charset parameter of the first Content-Type field, unquoted and in lower case.
// For example, `text/html; Charset="UTF-8"` gives "utf-8", since the type itself has no '=' and is
// skipped. The result is "" when there is none.
std::string HttpResponse::charset() const {
    std::string_view type = [&]() -> std::string_view {
        for (const auto& [key, value] : headers) {
            if (foundation::equalsIgnoringAsciiCase(key, "Content-Type")) return value;
        }
        return {};
    }();
    while (!type.empty()) {
        size_t semicolon = type.find(';');
        std::string_view part = trim(type.substr(0, semicolon));
        type = semicolon == std::string_view::npos ? std::string_view() : type.substr(semicolon + 1);
        size_t equals = part.find('=');
        if (equals == std::string_view::npos || !foundation::equalsIgnoringAsciiCase(trim(part.substr(0, equals)), "charset")) continue;
        std::string_view value = trim(part.substr(equals + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        return lower(value);
    }
    return {};
}

std::string HttpResponse::text() const {
    return decodeText(body, charset());
}

// An empty body gives no JSON. A body labelled with another charset is converted to UTF-8 through
// text() before it is parsed.
std::optional<Json> HttpResponse::json() const {
    if (body.empty()) return std::nullopt;
    // JSON is UTF-8 unless the response says otherwise.
    std::string declared = charset();
    if (declared.empty() || declared == "utf-8" || declared == "utf8") return Json::parse(body);
    return Json::parse(text());
}

QImage HttpResponse::image() const {
    // fromRawData wraps the body without copying it, so the bytes are read in place while this
    // response lives.
    return decodeBoundedImage(QByteArray::fromRawData(body.data(), static_cast<qsizetype>(body.size())));
}

}  // namespace net
