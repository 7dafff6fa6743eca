/*
 * Reads a descriptor-service result: the address through the Json wrapper, and the headers
 * straight from its underlying nlohmann object.
 */
#include "playback/resolution/StreamResult.h"

namespace resolution {

std::string streamAddress(const Json& result) { return result["url"].stringValue(); }

HeaderMap streamHeaders(const Json& result) {
    HeaderMap headers;
    const nlohmann::json& raw = result.raw();
    if (!raw.is_object()) return headers;
    auto member = raw.find("aditionalHeaders");
    if (member == raw.end() || !member->is_object()) return headers;
    for (auto it = member->begin(); it != member->end(); ++it) {
        // A number or null value becomes empty text rather than its printed form, but the header
        // name is still kept.
        headers[it.key()] = it.value().is_string() ? it.value().get<std::string>() : std::string();
    }
    return headers;
}

}  // namespace resolution
