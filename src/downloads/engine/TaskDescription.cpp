/*
 * Packs a task's three fields into one comma-joined text and reads them back. encode writes them
 * plainly unless a field holds a comma or control character; then it prefixes the marker and
 * percent-escapes every field. decode strips the marker, splits on commas and unescapes only
 * marked text, so escaped commas cannot split a field. decodeOr falls back to the request address
 * when decoding fails.
 */
#include "downloads/engine/TaskDescription.h"

#include <vector>

namespace task_description {

namespace {

// Starts an encoded description; no plain field starts with it (control characters make a
// field encoded).
constexpr char kMarker = '\x1F';

bool needsEncoding(const std::string& field) {
    for (char c : field) {
        auto byte = static_cast<unsigned char>(c);
        // A lone '%' does not force encoding, since plain descriptions are read back without
        // unescaping.
        if (c == ',' || byte < 0x20 || byte == 0x7F) return true;
    }
    return false;
}

std::string escape(const std::string& field) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (char c : field) {
        auto byte = static_cast<unsigned char>(c);
        // '%' is escaped as well so unescape restores it: "Hello, World" becomes "Hello%2C World"
        // and "100%" becomes "100%25".
        if (c == ',' || c == '%' || byte < 0x20 || byte == 0x7F) {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string unescape(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // The bounds check ensures both digits exist; a '%' without two hex digits after it stays
        // as it is, and lower-case digits are accepted.
        if (field[i] == '%' && i + 2 < field.size() && hexValue(field[i + 1]) >= 0 && hexValue(field[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(field[i + 1]) * 16 + hexValue(field[i + 2]));
            i += 2;
        } else {
            out += field[i];
        }
    }
    return out;
}

std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t comma = text.find(',', start);
        // Empty parts are kept: "a,,b" gives three parts, and an empty text gives one empty part,
        // which decode then rejects.
        parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return parts;
}

}  // namespace

std::string encode(const Fields& fields) {
    if (!needsEncoding(fields.fileName) && !needsEncoding(fields.fileURL) && !needsEncoding(fields.destinationPath)) {
        return fields.fileName + "," + fields.fileURL + "," + fields.destinationPath;
    }
    return kMarker + escape(fields.fileName) + "," + escape(fields.fileURL) + "," + escape(fields.destinationPath);
}

std::optional<Fields> decode(const std::string& description) {
    const bool encoded = !description.empty() && description.front() == kMarker;
    std::vector<std::string> parts = split(encoded ? description.substr(1) : description);
    if (parts.size() < 3) return std::nullopt;
    if (!encoded) return Fields{parts[0], parts[1], parts[2]};
    return Fields{unescape(parts[0]), unescape(parts[1]), unescape(parts[2])};
}

Fields decodeOr(const std::string& description, const std::string& requestUrl) {
    if (auto fields = decode(description)) return *fields;
    // Query and fragment are cut before the last path segment is taken: "a/b/movie.mp4?x=1#t"
    // gives "movie.mp4", and an address ending in "/" gives an empty name.
    std::string name = requestUrl.substr(0, requestUrl.find_first_of("?#"));
    auto slash = name.find_last_of('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    return {name, requestUrl, ""};
}

}  // namespace task_description
