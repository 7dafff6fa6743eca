#pragma once

#include "downloads/engine/ConfigDownloadManagerDelegate.h"
#include "downloads/engine/DownloadManager.h"

#include <functional>
#include <memory>
#include <mutex>

// The process-wide configuration of the downloads: it owns the one download manager, is its
// delegate, and relays the manager's events to one registered receiver (the downloads screen);
// until one registers, events are dropped. Every finished download raises the local notice
// here, with or without a receiver. It also carries the lists screen's `versionChecked`.
class Config final : public DownloadManagerDelegate {
public:
    static constexpr const char* sessionIdentifier = "com.downloadmanager.BackgroundSession";
    static constexpr const char* finishedNoticeAction = "¡Vale!";
    static constexpr const char* finishedNoticeBody = "La descarga se ha completado.";

    // Created on first use, from any thread; lives to the end of the process.
    static Config& shared();

    // Set by the lists screen once it has run the server notice check.
    bool versionChecked = false;

    // The manager, created on the first call (on the main thread): it opens the background
    // session and rebuilds the records of its unfinished tasks before it returns.
    DownloadManager& downloadManager();

    // The receiver of relayed events; each downloads screen registers itself when its view loads
    // and stays registered (and alive) until another one does.
    void setConfigDownloadManagerDelegate(std::shared_ptr<ConfigDownloadManagerDelegate> receiver);
    std::shared_ptr<ConfigDownloadManagerDelegate> configDownloadManagerDelegate() const;

    // Where the background-session completion handler is read when the manager is created: the
    // application delegate's handler at that moment (start-up registers this; a handler handed
    // over after the manager exists never reaches it).
    void setBackgroundSessionCompletionHandlerSource(std::function<DownloadManager::CompletionHandler()> source);
    // The application's state and local notifications, handed on to the manager.
    void setNotificationPresenter(NotificationPresenter presenter);

    // DownloadManagerDelegate: every event but the retry is relayed.
    bool implements(Event event) const override;
    void downloadRequestDidUpdateProgress(const std::shared_ptr<DownloadModel>& record, std::int64_t index) override;
    void downloadRequestDidPopulatedInterruptedTasks(const DownloadRecords& records) override;
    void downloadRequestStarted(const std::shared_ptr<DownloadModel>& record, std::int64_t index) override;
    void downloadRequestDidPaused(const std::shared_ptr<DownloadModel>& record, std::int64_t index) override;
    void downloadRequestDidResumed(const std::shared_ptr<DownloadModel>& record, std::int64_t index) override;
    void downloadRequestCanceled(const std::shared_ptr<DownloadModel>& record, std::int64_t index) override;
    void downloadRequestFinished(const std::shared_ptr<DownloadModel>& record, std::int64_t index) override;
    void downloadRequestDidFailedWithError(const DownloadError& error, const std::shared_ptr<DownloadModel>& record,
                                           std::int64_t index) override;
    void downloadRequestDestinationDoestNotExists(const std::shared_ptr<DownloadModel>& record, std::int64_t index,
                                                  const std::string& location) override;

    Config(const Config&) = delete;
    Config& operator=(const Config&) = delete;
    ~Config() override;

private:
    Config() = default;
    // The one instance, shared so that the manager can hold it weakly.
    static const std::shared_ptr<Config>& instance();
    // The receiver, held for the length of one relayed call.
    std::shared_ptr<ConfigDownloadManagerDelegate> receiver() const;

    std::shared_ptr<DownloadManager> downloadManager_;
    std::function<DownloadManager::CompletionHandler()> handlerSource_;
    NotificationPresenter presenter_;
    mutable std::mutex mutex_;  // guards the receiver, read on the session's thread too
    std::shared_ptr<ConfigDownloadManagerDelegate> configDownloadManagerDelegate_;
};
