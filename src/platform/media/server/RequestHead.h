#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace media {

// The head of one HTTP/1.x request: request line and header fields.
struct RequestHead {
    std::string method;
    std::string target;   // as sent, query included
    int minorVersion = 1;  // HTTP/1.<minorVersion>
    std::vector<std::pair<std::string, std::string>> fields;

    // The value of the first field of that name (any case), or empty.
    std::string field(std::string_view name) const;
    bool hasField(std::string_view name) const;
    // The target without its query.
    std::string path() const;
    // HTTP/1.1 keeps the connection unless "Connection: close"; HTTP/1.0 only with
    // "Connection: keep-alive".
    bool keepsAlive() const;
};

// Reads a request head (the text before the blank line, without it). Nullopt when it is not one:
// no method or target, a version other than HTTP/1.0 or 1.1, a field line without a colon.
std::optional<RequestHead> parseRequestHead(std::string_view text);

}  // namespace media
