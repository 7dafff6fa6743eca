#include "platform/media/server/RequestHead.h"

#include "platform/foundation/AsciiText.h"

#include <algorithm>
#include <cctype>

namespace media {

namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

}  // namespace

std::string RequestHead::field(std::string_view name) const {
    for (const auto& [key, value] : fields)
        if (foundation::equalsIgnoringAsciiCase(key, name)) return value;
    return {};
}

bool RequestHead::hasField(std::string_view name) const {
    return std::any_of(fields.begin(), fields.end(), [&](const auto& f) { return foundation::equalsIgnoringAsciiCase(f.first, name); });
}

std::string RequestHead::path() const { return target.substr(0, target.find('?')); }

bool RequestHead::keepsAlive() const {
    const std::string connection = field("Connection");
    if (minorVersion == 0) return foundation::equalsIgnoringAsciiCase(connection, "keep-alive");
    return !foundation::equalsIgnoringAsciiCase(connection, "close");
}

std::optional<RequestHead> parseRequestHead(std::string_view text) {
    RequestHead head;
    auto lineEnd = text.find('\n');
    std::string_view line = trimmed(text.substr(0, lineEnd));
    const auto firstSpace = line.find(' ');
    const auto lastSpace = line.rfind(' ');
    if (firstSpace == std::string_view::npos || firstSpace == 0 || lastSpace == firstSpace) return std::nullopt;
    head.method = std::string(line.substr(0, firstSpace));
    head.target = std::string(trimmed(line.substr(firstSpace + 1, lastSpace - firstSpace - 1)));
    const std::string_view version = line.substr(lastSpace + 1);
    if (version == "HTTP/1.1") head.minorVersion = 1;
    else if (version == "HTTP/1.0") head.minorVersion = 0;
    else return std::nullopt;
    if (head.target.empty()) return std::nullopt;
    while (lineEnd != std::string_view::npos) {
        text.remove_prefix(lineEnd + 1);
        lineEnd = text.find('\n');
        line = trimmed(text.substr(0, lineEnd));
        if (line.empty()) continue;
        const auto colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0) return std::nullopt;
        head.fields.emplace_back(std::string(trimmed(line.substr(0, colon))), std::string(trimmed(line.substr(colon + 1))));
    }
    return head;
}

}  // namespace media
