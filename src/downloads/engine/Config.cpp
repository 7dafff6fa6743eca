/*
 * Keeps one process-wide Config that builds the download manager on first use, keeps the hooks it
 * is given, and relays each manager event to a single replaceable receiver. A lock guards the
 * receiver, because events can arrive on the download session's thread. The completion-handler
 * source is read only when the manager is created, while the notification presenter is applied to
 * the manager both at creation and whenever it is set later.
 */
#include "downloads/engine/Config.h"

const std::shared_ptr<Config>& Config::instance() {
    // A function-local static is built once, safely across threads, and lives until the program
    // exits. Config hands this same pointer to the manager it creates.
    static const std::shared_ptr<Config> config(new Config());
    return config;
}

Config& Config::shared() {
    return *instance();
}

Config::~Config() = default;

DownloadManager& Config::downloadManager() {
    if (!downloadManager_) {
        // The handler source is asked only here, once. Without a source, the manager gets a null
        // handler.
        DownloadManager::CompletionHandler handler = handlerSource_ ? handlerSource_() : nullptr;
        downloadManager_ = DownloadManager::create(sessionIdentifier, instance(), std::nullopt, std::move(handler));
        downloadManager_->setNotificationPresenter(presenter_);
    }
    return *downloadManager_;
}

void Config::setConfigDownloadManagerDelegate(std::shared_ptr<ConfigDownloadManagerDelegate> receiver) {
    // Replaces any earlier receiver. Relays already running keep the copy they took.
    std::lock_guard lock(mutex_);
    configDownloadManagerDelegate_ = std::move(receiver);
}

std::shared_ptr<ConfigDownloadManagerDelegate> Config::configDownloadManagerDelegate() const {
    return receiver();
}

std::shared_ptr<ConfigDownloadManagerDelegate> Config::receiver() const {
    // Returns a copy taken under the lock, so a relay keeps its receiver alive even if it is
    // replaced meanwhile.
    std::lock_guard lock(mutex_);
    return configDownloadManagerDelegate_;
}

void Config::setBackgroundSessionCompletionHandlerSource(std::function<DownloadManager::CompletionHandler()> source) {
    // Has no effect once the manager exists, since the source is only read at creation.
    handlerSource_ = std::move(source);
}

void Config::setNotificationPresenter(NotificationPresenter presenter) {
    presenter_ = presenter;
    if (downloadManager_) downloadManager_->setNotificationPresenter(std::move(presenter));
}

// Every event but didRetry counts as handled.
bool Config::implements(Event event) const {
    return event != Event::didRetry;
}

// Each relay: nothing without a receiver, else the receiver's operation of the same name, on
// this same thread.

void Config::downloadRequestDidUpdateProgress(const std::shared_ptr<DownloadModel>& record, std::int64_t index) {
    if (auto r = receiver()) r->downloadRequestDidUpdateProgress(record, index);
}

void Config::downloadRequestDidPopulatedInterruptedTasks(const DownloadRecords& records) {
    if (auto r = receiver()) r->downloadRequestDidPopulatedInterruptedTasks(records);
}

void Config::downloadRequestStarted(const std::shared_ptr<DownloadModel>& record, std::int64_t index) {
    if (auto r = receiver()) r->downloadRequestStarted(record, index);
}

void Config::downloadRequestDidPaused(const std::shared_ptr<DownloadModel>& record, std::int64_t index) {
    if (auto r = receiver()) r->downloadRequestDidPaused(record, index);
}

void Config::downloadRequestDidResumed(const std::shared_ptr<DownloadModel>& record, std::int64_t index) {
    if (auto r = receiver()) r->downloadRequestDidResumed(record, index);
}

void Config::downloadRequestCanceled(const std::shared_ptr<DownloadModel>& record, std::int64_t index) {
    if (auto r = receiver()) r->downloadRequestCanceled(record, index);
}

// The notice of a finished download is raised here, so that it comes whether or not a downloads
// screen is open (the manager shows it only while the application is in the background).
void Config::downloadRequestFinished(const std::shared_ptr<DownloadModel>& record, std::int64_t index) {
    // The receiver hears first. The notice needs a manager and is skipped when none has been
    // created.
    if (auto r = receiver()) r->downloadRequestFinished(record, index);
    if (downloadManager_) downloadManager_->presentNotificationForDownload(finishedNoticeAction, finishedNoticeBody);
}

void Config::downloadRequestDidFailedWithError(const DownloadError& error, const std::shared_ptr<DownloadModel>& record,
                                               std::int64_t index) {
    if (auto r = receiver()) r->downloadRequestDidFailedWithError(error, record, index);
}

void Config::downloadRequestDestinationDoestNotExists(const std::shared_ptr<DownloadModel>& record, std::int64_t index,
                                                      const std::string& location) {
    if (auto r = receiver()) r->downloadRequestDestinationDoestNotExists(record, index, location);
}
