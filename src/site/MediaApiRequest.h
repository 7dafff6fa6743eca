#pragma once

#include "platform/net/HttpSession.h"

#include <nlohmann/json.hpp>

#include <string>

namespace site {

// The media API's address for `path` (settings::mediaApiUrl followed by the path).
std::string mediaApiAddress(const std::string& path);

// POSTs {key: record} as JSON to the media API through the HTTP client's default session
// (completion on the main queue).
void postMediaApiRecord(const std::string& path, const char* key, nlohmann::json record,
                        net::HttpSession::Completion completion);

}  // namespace site
