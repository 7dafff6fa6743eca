/*
 * Gives the text that records store for each task status, turns raw integers back into statuses
 * and builds a record from a file name, source address and folder.
 */
#include "downloads/engine/DownloadModel.h"

std::string description(TaskStatus status) {
    switch (status) {
        case TaskStatus::unknown: return "Unknown";
        case TaskStatus::gettingInfo: return "GettingInfo";
        case TaskStatus::downloading: return "Downloading";
        case TaskStatus::paused: return "Paused";
        case TaskStatus::failed: return "Failed";
    }
    // Reached only by a value outside the five enumerators, such as one cast from an unchecked
    // integer.
    return "Unknown";
}

std::optional<TaskStatus> taskStatusFromRawValue(int rawValue) {
    if (rawValue < 0 || rawValue > 4) return std::nullopt;
    return static_cast<TaskStatus>(rawValue);
}

DownloadModel::DownloadModel(std::string fileName, std::string fileURL, std::string destinationPath)
    : fileName(std::move(fileName)), fileURL(std::move(fileURL)), destinationPath(std::move(destinationPath)) {}
