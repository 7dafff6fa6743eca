#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace net {
class DownloadTask;
}

// The states of a download. Records store the state's text and every reader compares that text.
enum class TaskStatus : int { unknown = 0, gettingInfo = 1, downloading = 2, paused = 3, failed = 4 };

// "Unknown", "GettingInfo", "Downloading", "Paused", "Failed".
std::string description(TaskStatus status);
// Raw values 0 to 4 give the cases in that order; any other value gives no status.
std::optional<TaskStatus> taskStatusFromRawValue(int rawValue);

// A size or an amount in display units ("GB", "MB", "KB", "Bytes").
struct DownloadSize {
    float size = 0;
    std::string unit;
};

struct DownloadRemainingTime {
    std::int64_t hours = 0;
    std::int64_t minutes = 0;
    std::int64_t seconds = 0;
};

struct DownloadSpeed {
    float speed = 0;  // display units per second
    std::string unit;
};

// The record of one download of the download manager. Records are shared (std::shared_ptr):
// the manager's list, its events and the screens hold the same object and see its changes.
// The manager writes them on the main thread only; absent figures are not known yet.
class DownloadModel {
public:
    DownloadModel() = default;
    DownloadModel(std::string fileName, std::string fileURL, std::string destinationPath);
    virtual ~DownloadModel() = default;

    std::optional<std::string> fileName;
    std::optional<std::string> fileURL;
    std::string status = description(TaskStatus::gettingInfo);
    std::optional<DownloadSize> file;            // expected total
    std::optional<DownloadSize> downloadedFile;  // received so far
    std::optional<DownloadRemainingTime> remainingTime;
    std::optional<DownloadSpeed> speed;
    float progress = 0;
    std::shared_ptr<net::DownloadTask> task;
    std::optional<std::chrono::system_clock::time_point> startTime;
    // Empty: the base path (DownloadUtility::baseFilePath).
    std::string destinationPath;
};

// Adds nothing to DownloadModel; every part that handles records accepts either.
class CustomDownloadModel : public DownloadModel {
public:
    using DownloadModel::DownloadModel;
};
