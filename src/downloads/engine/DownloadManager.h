#pragma once

#include "downloads/engine/DownloadManagerDelegate.h"
#include "downloads/engine/DownloadModel.h"
#include "platform/net/downloads/BackgroundSession.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The notification a finished download raises while the application is in the background.
struct LocalNotification {
    std::string alertBody;
    std::string alertAction;
    std::string soundName = "default";
    std::int64_t applicationIconBadgeNumber = 0;
};

// How the manager reaches the application: whether it is in the background, and the local
// notifications it presents at once. Given by the app; without one nothing is presented.
struct NotificationPresenter {
    std::function<bool()> applicationIsInBackground;
    std::function<void(const LocalNotification&)> presentNow;
};

// The app's file downloads, carried by one background session so that they outlive the process.
// One record (DownloadModel) per unfinished download in `downloadingArray`; the index operations
// take a record by its position there. Every event goes to the delegate (held weakly).
//
// Threads: create it and call its operations on the main thread; the list and the records
// change only there. The session's reports arrive on the session's thread and hop to the main
// queue, carrying the task; the record is found again there. A finished file is moved on the
// session's thread, before the report returns.
class DownloadManager final : public net::BackgroundSessionDelegate,
                              public std::enable_shared_from_this<DownloadManager> {
public:
    using CompletionHandler = std::function<void()>;
    using Headers = std::vector<std::pair<std::string, std::string>>;

    // Posted (on the creating thread) when the manager's session found its journal damaged and
    // started a new one; the object is the text to show the user.
    static constexpr const char* JournalRecoveredNotif = "com.downloadmanager.JournalRecoveredNotif";

    static constexpr int TaskDescFileNameIndex = 0;
    static constexpr int TaskDescFileURLIndex = 1;
    static constexpr int TaskDescFileDestinationIndex = 2;

    // Opens the session (its background configuration when none is given), lists its tasks,
    // blocking until the session has answered, and rebuilds a record for each running or
    // suspended one. `completion` is called on the main queue when the session has no transfer
    // left (the end of its background events).
    static std::shared_ptr<DownloadManager> create(const std::string& sessionIdentifier,
                                                   std::weak_ptr<DownloadManagerDelegate> delegate,
                                                   std::optional<net::BackgroundSessionConfiguration> configuration,
                                                   CompletionHandler completion);
    static net::BackgroundSessionConfiguration backgroundSessionConfiguration(const std::string& identifier);
    ~DownloadManager() override;
    DownloadManager(const DownloadManager&) = delete;
    DownloadManager& operator=(const DownloadManager&) = delete;

    // Main thread only.
    const DownloadRecords& downloadingArray() const { return downloadingArray_; }
    net::BackgroundSession* sessionManager() const { return sessionManager_.get(); }
    const CompletionHandler& backgroundSessionCompletionHandler() const { return backgroundSessionCompletionHandler_; }
    std::shared_ptr<DownloadManagerDelegate> delegate() const { return delegate_.lock(); }

    // Starts a download into `destinationPath` (created when missing; empty: the base path) and
    // lists its record last ("Downloading"), then sends downloadRequestStarted. The request's
    // header fields go with every request of the download, also after a restart. An address
    // that is not an absolute http(s) URL adds nothing.
    void addDownloadTask(const std::string& fileName, const net::DownloadRequest& request,
                         const std::string& destinationPath);
    void addDownloadTask(const std::string& fileName, const std::string& fileURL, const std::string& destinationPath,
                         const Headers& headers = {});
    void addDownloadTask(const std::string& fileName, const std::string& fileURL);
    void addDownloadTask(const std::string& fileName, const net::DownloadRequest& request);

    // Index operations; an index outside `downloadingArray` does nothing.
    void pauseDownloadTaskAtIndex(std::int64_t index);
    void resumeDownloadTaskAtIndex(std::int64_t index);
    // A record whose address was changed (the downloads screen's check of a failed download)
    // retries from the new address, continuing the bytes it has.
    void retryDownloadTaskAtIndex(std::int64_t index);
    // The record leaves the list when the session reports the cancellation.
    void cancelTaskAtIndex(std::int64_t index);

    // A local notification of a finished download, only while the application is in the background.
    void presentNotificationForDownload(const std::string& notifAction, const std::string& notifBody);
    void setNotificationPresenter(NotificationPresenter presenter);

    // The session's reports (session thread).
    void didWriteData(const std::shared_ptr<net::DownloadTask>& task, std::int64_t bytesWritten,
                      std::int64_t totalBytesWritten, std::int64_t totalBytesExpected) override;
    std::optional<DownloadError> didFinishDownloading(const std::shared_ptr<net::DownloadTask>& task,
                                                      const std::string& location) override;
    void didComplete(const std::shared_ptr<net::DownloadTask>& task, const std::optional<DownloadError>& error) override;
    void didFinishEventsForBackgroundSession() override;

private:
    struct Private {};

public:
    DownloadManager(Private, std::weak_ptr<DownloadManagerDelegate> delegate);

private:
    void populateSessionTasks();
    std::shared_ptr<DownloadModel> recordAt(std::int64_t index) const;
    std::int64_t indexOf(const std::shared_ptr<net::DownloadTask>& task) const;
    void publish();
    // The record of `task` as the session thread may see it, with its index.
    std::pair<std::shared_ptr<DownloadModel>, std::int64_t> registered(const std::shared_ptr<net::DownloadTask>& task) const;
    void ensureTask(DownloadModel& record);
    void followChangedAddress(DownloadModel& record);
    void announceDamagedJournal() const;
    std::shared_ptr<net::DownloadTask> replacementTask(const std::shared_ptr<net::DownloadTask>& task,
                                                       const std::optional<DownloadError>& error,
                                                       const std::string& address);
    // Nothing when the file is in place, else why it is not (it then stays at `location`).
    std::optional<DownloadError> moveFinishedFile(const std::shared_ptr<DownloadModel>& record, const std::string& folder,
                                                  const std::string& location);

    // Main-queue steps of the reports.
    void updateProgress(const std::shared_ptr<net::DownloadTask>& task, std::int64_t written, std::int64_t expected);
    void completeTask(const std::shared_ptr<net::DownloadTask>& task, const std::optional<DownloadError>& error);
    void listInterruptedTask(const std::shared_ptr<net::DownloadTask>& task, const DownloadError& error);

    using SendEvent = std::function<void(DownloadManagerDelegate&)>;
    // An optional event: sent when the receiver is there and implements it.
    void send(DownloadManagerDelegate::Event event, const SendEvent& sendEvent) const;
    // A required event: sent whenever the receiver is there.
    void sendRequired(const SendEvent& sendEvent) const;
    void postToMain(std::function<void(DownloadManager&)> step);

    std::unique_ptr<net::BackgroundSession> sessionManager_;
    CompletionHandler backgroundSessionCompletionHandler_;
    std::weak_ptr<DownloadManagerDelegate> delegate_;
    DownloadRecords downloadingArray_;
    NotificationPresenter presenter_;
    // Tasks cancelled by the user after the session had ended them, before their report reached
    // this thread: the report settles them as cancelled. Main thread only.
    std::vector<std::shared_ptr<net::DownloadTask>> cancelsAwaitingReport_;

    // A copy of the list for the session thread, which must find the record of a finished file
    // before the report returns. Written on the main thread after every change of the list.
    mutable std::mutex registryMutex_;
    DownloadRecords registry_;
};
