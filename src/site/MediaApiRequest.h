#pragma once

#include "platform/net/http/HttpSession.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <string>

namespace site {

// How long a media-API request may go without progress (settings::mediaApiTimeout).
std::chrono::milliseconds mediaApiTimeout();
// A GET of the media API's `path`, with the media API's time-out.
net::HttpRequest mediaApiGet(const std::string& path);

// The media API's address for `path` (settings::mediaApiUrl followed by the path).
std::string mediaApiAddress(const std::string& path);

// POSTs {key: record} as JSON to the media API through the HTTP client's cookieless session
// with the media API's time-out (completion on the main queue).
void postMediaApiRecord(const std::string& path, const char* key, nlohmann::json record,
                        net::HttpSession::Completion completion);

}  // namespace site
