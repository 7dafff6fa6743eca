#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace net {

// What a download task fetches: an address and the header fields the server needs (a stream
// host may want its Referer, User-Agent or cookies). Kept with the task across launches.
struct DownloadRequest {
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
};

// The codes a download session reports. The numbers are the ones the app's download code
// already compares (cancelled is -999).
namespace download_error {
inline constexpr const char* domain = "DownloadSession";
inline constexpr long unknown = -1;
inline constexpr long cancelled = -999;
inline constexpr long badUrl = -1000;
inline constexpr long timedOut = -1001;
inline constexpr long unsupportedUrl = -1002;
inline constexpr long cannotFindHost = -1003;
inline constexpr long cannotConnectToHost = -1004;
inline constexpr long networkConnectionLost = -1005;
inline constexpr long httpTooManyRedirects = -1007;
inline constexpr long badServerResponse = -1011;
inline constexpr long secureConnectionFailed = -1200;
inline constexpr long cannotCreateFile = -3000;
inline constexpr long cannotWriteToFile = -3003;
// A task that the session stopped because the application ended while it ran.
inline constexpr int reasonUserForceQuitApplication = 0;
inline constexpr int reasonBackgroundUpdatesDisabled = 1;
}  // namespace download_error

// The error a task completes with (or that the app builds for its own failures).
struct DownloadError {
    std::string domain = download_error::domain;
    long code = download_error::unknown;
    std::string description;
    // Set when the session stopped the task because the application ended (see above).
    std::optional<int> backgroundTaskCancelledReason;
    // Present when the bytes received so far can be continued: hand it to
    // BackgroundSession::downloadTaskWithResumeData(resumeData).
    std::optional<std::string> resumeData;
};

}  // namespace net
