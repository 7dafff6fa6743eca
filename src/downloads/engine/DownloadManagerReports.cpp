// The download manager's handling of its session's reports: progress, the finished file,
// the end of a task and the end of the session's background events.
#include "downloads/engine/DownloadManager.h"

#include "downloads/engine/DownloadUtility.h"
#include "downloads/engine/FileMove.h"
#include "downloads/engine/ProgressFigures.h"
#include "downloads/engine/TaskDescription.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/net/downloads/ResumeData.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>


namespace fs = std::filesystem;

namespace {

std::string status(TaskStatus value) {
    return description(value);
}

DownloadError folderDoesNotExist() {
    DownloadError error;
    error.domain = "FolderDoesNotExist";
    error.code = 404;
    error.description = "Destination folder does not exists";
    return error;
}

DownloadError fileError(int code) {
    DownloadError error;
    error.domain = "FileManager";
    error.code = code;
    error.description = std::strerror(code);
    return error;
}

bool isInterruption(const std::optional<DownloadError>& error) {
    return error && error->backgroundTaskCancelledReason &&
           (*error->backgroundTaskCancelledReason == net::download_error::reasonUserForceQuitApplication ||
            *error->backgroundTaskCancelledReason == net::download_error::reasonBackgroundUpdatesDisabled);
}

}  // namespace

// ---- progress ----

void DownloadManager::didWriteData(const std::shared_ptr<net::DownloadTask>& task, std::int64_t /*bytesWritten*/,
                                   std::int64_t totalBytesWritten, std::int64_t totalBytesExpected) {
    postToMain([task, totalBytesWritten, totalBytesExpected](DownloadManager& self) {
        self.updateProgress(task, totalBytesWritten, totalBytesExpected);
    });
}

void DownloadManager::updateProgress(const std::shared_ptr<net::DownloadTask>& task, std::int64_t written,
                                     std::int64_t expected) {
    const std::int64_t index = indexOf(task);
    if (index < 0) return;
    auto record = downloadingArray_[static_cast<std::size_t>(index)];
    const auto now = std::chrono::system_clock::now();
    const auto start = record->startTime.value_or(now);
    const float elapsed = std::chrono::duration<float>(now - start).count();
    ProgressFigures figures = progressFigures(written, expected, task->countOfBytesReceived(),
                                              task->countOfBytesExpectedToReceive(), elapsed);
    record->file = figures.file;
    record->downloadedFile = figures.downloadedFile;
    record->progress = figures.progress;
    // Bytes already under way when the download was paused are still reported after it. The
    // pause restarted the clock the speed is measured from, so a speed worked out now would be
    // absurd (every byte in a few milliseconds): a paused download keeps its last speed and
    // time left.
    if (record->status != status(TaskStatus::paused)) {
        record->remainingTime = figures.remainingTime;
        record->speed = figures.speed;
    }
    sendRequired([&](DownloadManagerDelegate& d) { d.downloadRequestDidUpdateProgress(record, index); });
}

// ---- the finished file (session thread, before the report returns) ----

std::optional<DownloadError> DownloadManager::moveFinishedFile(const std::shared_ptr<DownloadModel>& record,
                                                              const std::string& folder, const std::string& location) {
    // One safe name inside the folder; a name already taken moves the file to a free one.
    const std::string name = DownloadUtility::safeFileName(record->fileName.value_or(""));
    console::debug("directory path = " + folder + "/" + name);
    FileMoveResult moved = moveIntoFolder(location, folder, name);
    if (moved.error == 0) return std::nullopt;
    DownloadError error = fileError(moved.error);
    console::line("Error while moving downloaded file to destination path:" + error.description);
    return error;
}

std::optional<DownloadError> DownloadManager::didFinishDownloading(const std::shared_ptr<net::DownloadTask>& task,
                                                                   const std::string& location) {
    auto [record, index] = registered(task);
    if (!record) return std::nullopt;  // the session removes the file
    const std::string folder = record->destinationPath.empty() ? DownloadUtility::baseFilePath() : record->destinationPath;
    std::error_code ec;
    if (fs::exists(folder, ec)) return moveFinishedFile(record, folder, location);
    auto receiver = delegate_.lock();
    if (receiver && receiver->implements(DownloadManagerDelegate::Event::destinationDoesNotExist)) {
        receiver->downloadRequestDestinationDoestNotExists(record, index, location);
        if (!fs::exists(location, ec)) return std::nullopt;  // the receiver took the file
    }
    // Nobody took the file: rather than lose it, make its folder again and put it there.
    fs::create_directories(folder, ec);
    if (ec) return folderDoesNotExist();
    return moveFinishedFile(record, folder, location);
}

// ---- the end of a task ----

void DownloadManager::didComplete(const std::shared_ptr<net::DownloadTask>& task,
                                  const std::optional<DownloadError>& error) {
    console::debug("task id: " + std::to_string(task->taskIdentifier()));
    postToMain([task, error](DownloadManager& self) { self.completeTask(task, error); });
}

void DownloadManager::completeTask(const std::shared_ptr<net::DownloadTask>& task,
                                   const std::optional<DownloadError>& error) {
    if (isInterruption(error)) {
        listInterruptedTask(task, *error);
        return;
    }
    const auto awaiting = std::find(cancelsAwaitingReport_.begin(), cancelsAwaitingReport_.end(), task);
    const bool cancelledMeanwhile = awaiting != cancelsAwaitingReport_.end();
    if (cancelledMeanwhile) cancelsAwaitingReport_.erase(awaiting);
    const std::int64_t index = indexOf(task);
    if (index < 0) return;
    auto record = downloadingArray_[static_cast<std::size_t>(index)];
    auto removeRecord = [&] {
        downloadingArray_.erase(downloadingArray_.begin() + index);
        publish();
    };
    if (!error) {
        removeRecord();
        send(DownloadManagerDelegate::Event::finished, [&](DownloadManagerDelegate& d) { d.downloadRequestFinished(record, index); });
        return;
    }
    if (error && (error->code == net::download_error::cancelled || cancelledMeanwhile)) {
        // A cancelled download keeps no bytes.
        if (cancelledMeanwhile && error->resumeData) {
            if (auto data = net::ResumeData::decode(*error->resumeData)) {
                std::error_code ec;
                fs::remove(data->partialFile, ec);
                // Left behind, the file goes at the session's next healthy start.
                if (ec) console::line("DownloadManager: cannot remove a cancelled download's bytes: " + ec.message());
            }
        }
        removeRecord();
        send(DownloadManagerDelegate::Event::canceled, [&](DownloadManagerDelegate& d) { d.downloadRequestCanceled(record, index); });
        return;
    }
    // A failed transfer keeps its bytes in the replacement; so does a finished file that could
    // not be put in place, whose retry only moves it again.
    record->task = replacementTask(task, error, record->fileURL.value_or(""));
    record->status = status(TaskStatus::failed);
    send(DownloadManagerDelegate::Event::didFailedWithError,
         [&](DownloadManagerDelegate& d) { d.downloadRequestDidFailedWithError(*error, record, index); });
}

void DownloadManager::listInterruptedTask(const std::shared_ptr<net::DownloadTask>& task, const DownloadError& error) {
    task_description::Fields fields =
        task_description::decodeOr(task->taskDescription(), task->originalRequest().url);
    auto record = std::make_shared<DownloadModel>(fields.fileName, fields.fileURL, fields.destinationPath);
    record->status = status(TaskStatus::failed);
    record->task = replacementTask(task, error, fields.fileURL);
    downloadingArray_.push_back(record);
    publish();
    sendRequired([&](DownloadManagerDelegate& d) { d.downloadRequestDidPopulatedInterruptedTasks(downloadingArray_); });
}

// ---- the end of the background events ----

void DownloadManager::didFinishEventsForBackgroundSession() {
    postToMain([](DownloadManager& self) {
        if (self.backgroundSessionCompletionHandler_) self.backgroundSessionCompletionHandler_();
    });
    console::debug("All tasks are finished");
}
