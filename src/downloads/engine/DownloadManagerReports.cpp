// The download manager's handling of its session's reports: progress, the finished file,
// the end of a task and the end of the session's background events.
#include "downloads/engine/DownloadManager.h"

#include "downloads/engine/DownloadUtility.h"
#include "downloads/engine/ProgressFigures.h"
#include "downloads/engine/TaskDescription.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <stdio.h>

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

// Moves `from` to `to` without ever replacing an existing item; 0 or the errno.
int moveWithoutReplacing(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EXDEV) return errno;
    // Another file system: copy (refusing to overwrite), then remove the original.
    std::error_code ec;
    if (!fs::copy_file(from, to, fs::copy_options::none, ec)) return ec ? ec.value() : EEXIST;
    fs::remove(from, ec);
    return 0;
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

bool DownloadManager::moveFinishedFile(const std::shared_ptr<DownloadModel>& record, const std::string& folder,
                                       const std::string& location, DownloadError& error) {
    // One safe name inside the folder; a name already taken moves the file to a free one.
    std::string name = DownloadUtility::safeFileName(record->fileName.value_or(""));
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (DownloadUtility::fileAlreadyThere(folder, name)) {
            name = DownloadUtility::getUniqueFileNameWithPath(folder + "/" + name);
        }
        const std::string destination = folder + "/" + name;
        console::line("directory path = " + destination);
        int failure = moveWithoutReplacing(location, destination);
        if (failure == 0) return true;
        if (failure != EEXIST) {
            error = fileError(failure);
            return false;
        }
        // Someone took the name between the look and the move: look again.
    }
    error = fileError(EEXIST);
    return false;
}

void DownloadManager::didFinishDownloading(const std::shared_ptr<net::DownloadTask>& task, const std::string& location) {
    auto [record, index] = registered(task);
    if (!record) return;  // the session removes the file
    const std::string folder = record->destinationPath.empty() ? DownloadUtility::baseFilePath() : record->destinationPath;
    std::error_code ec;
    DownloadError error;
    if (fs::exists(folder, ec)) {
        if (moveFinishedFile(record, folder, location, error)) return;
        console::line("Error while moving downloaded file to destination path:" + error.description);
        postToMain([task, error](DownloadManager& self) { self.moveFailed(task, error); });
        return;
    }
    auto receiver = delegate_.lock();
    if (receiver && receiver->implements(DownloadManagerDelegate::Event::destinationDoesNotExist)) {
        receiver->downloadRequestDestinationDoestNotExists(record, index, location);
        if (!fs::exists(location, ec)) return;  // the receiver took the file
    }
    // Nobody took the file: rather than lose it, make its folder again and put it there.
    fs::create_directories(folder, ec);
    if (!ec && moveFinishedFile(record, folder, location, error)) return;
    if (ec) error = folderDoesNotExist();
    postToMain([task, error](DownloadManager& self) { self.moveFailed(task, error); });
}

void DownloadManager::moveFailed(const std::shared_ptr<net::DownloadTask>& task, const DownloadError& error) {
    unmoved_.insert(task);
    const std::int64_t index = indexOf(task);
    if (index < 0) return;
    auto record = downloadingArray_[static_cast<std::size_t>(index)];
    send(DownloadManagerDelegate::Event::didFailedWithError,
         [&](DownloadManagerDelegate& d) { d.downloadRequestDidFailedWithError(error, record, index); });
}

// ---- the end of a task ----

void DownloadManager::didComplete(const std::shared_ptr<net::DownloadTask>& task,
                                  const std::optional<DownloadError>& error) {
    console::line("task id: " + std::to_string(task->taskIdentifier()));
    postToMain([task, error](DownloadManager& self) { self.completeTask(task, error); });
}

void DownloadManager::completeTask(const std::shared_ptr<net::DownloadTask>& task,
                                   const std::optional<DownloadError>& error) {
    if (isInterruption(error)) {
        listInterruptedTask(task, *error);
        return;
    }
    const bool unmoved = unmoved_.erase(task) > 0;
    const std::int64_t index = indexOf(task);
    if (index < 0) return;
    auto record = downloadingArray_[static_cast<std::size_t>(index)];
    auto removeRecord = [&] {
        downloadingArray_.erase(downloadingArray_.begin() + index);
        publish();
    };
    if (!error && !unmoved) {
        removeRecord();
        send(DownloadManagerDelegate::Event::finished, [&](DownloadManagerDelegate& d) { d.downloadRequestFinished(record, index); });
        return;
    }
    if (error && error->code == net::download_error::cancelled) {
        removeRecord();
        send(DownloadManagerDelegate::Event::canceled, [&](DownloadManagerDelegate& d) { d.downloadRequestCanceled(record, index); });
        return;
    }
    record->task = replacementTask(task, error, record->fileURL.value_or(""));
    record->status = status(TaskStatus::failed);
    // A file that could not be put in place has had its failure event already; it stays listed
    // so that a retry fetches it again.
    if (unmoved) return;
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
    console::line("All tasks are finished");
}
