#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>

namespace media {

using HeaderFields = std::map<std::string, std::string>;

// Reads the duration of the media at `url`, sending `headers` with every request of it
// (a stream that needs its headers is unreadable without them). Runs on a worker thread;
// `completion` runs on the main queue with the seconds, or NaN when there is no duration:
// an address that is not http(s) or a local file, no answer, no container it can read, a
// live stream.
void probeDuration(std::string url, HeaderFields headers, std::function<void(double seconds)> completion);

// The blocking read behind probeDuration, bounded by `timeout`.
double readDuration(const std::string& url, const HeaderFields& headers,
                    std::chrono::milliseconds timeout = std::chrono::seconds(20));

}  // namespace media
