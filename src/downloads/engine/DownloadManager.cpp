/*
 * Creates, restores and drives the app's downloads over one background session, and turns their
 * changes into delegate events. create opens the session, then populateSessionTasks blocks until
 * the session lists its tasks and rebuilds a record for each running or suspended one. After a
 * record is added or removed, publish() copies the list into the mutex-guarded registry_, which
 * registered() searches from the session's thread. Records are shared pointers, so a status change
 * made on the main thread is seen through both copies without a publish. Index operations find a
 * record with recordAt, act on its task, set its status, then notify through send, which asks
 * implements first.
 */
#include "downloads/engine/DownloadManager.h"

#include "downloads/engine/DownloadUtility.h"
#include "downloads/engine/TaskDescription.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/http/UrlEncoding.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Records keep their status as this description string, so checks such as "already paused" compare
// strings.
std::string status(TaskStatus value) {
    return description(value);
}

// An absolute http(s) address, the only kind a download can fetch.
bool isDownloadAddress(const std::string& address) {
    auto url = net::parseUrl(address);
    return url && (url->scheme() == QLatin1String("http") || url->scheme() == QLatin1String("https"));
}

}  // namespace

// ---- creation and restore ----

DownloadManager::DownloadManager(Private, std::weak_ptr<DownloadManagerDelegate> delegate)
    : delegate_(std::move(delegate)) {}

DownloadManager::~DownloadManager() {
    // Ends the session's thread before anything it reports to goes away.
    sessionManager_.reset();
}

net::BackgroundSessionConfiguration DownloadManager::backgroundSessionConfiguration(const std::string& identifier) {
    return net::BackgroundSessionConfiguration::background(identifier);
}

std::shared_ptr<DownloadManager> DownloadManager::create(const std::string& sessionIdentifier,
                                                         std::weak_ptr<DownloadManagerDelegate> delegate,
                                                         std::optional<net::BackgroundSessionConfiguration> configuration,
                                                         CompletionHandler completion) {
    // Private is a private tag type, so outside code can only build a manager through create,
    // which leaves it owned by a shared_ptr; postToMain's weak_from_this depends on that.
    auto manager = std::make_shared<DownloadManager>(Private{}, std::move(delegate));
    net::BackgroundSessionConfiguration sessionConfiguration =
        configuration ? *configuration : backgroundSessionConfiguration(sessionIdentifier);
    // The session reports to this manager, so the destructor must end the session first.
    manager->sessionManager_ = std::make_unique<net::BackgroundSession>(sessionConfiguration, *manager);
    // Blocks the calling thread until the session has listed its tasks; the completion handler is
    // stored only after that.
    manager->populateSessionTasks();
    manager->backgroundSessionCompletionHandler_ = std::move(completion);
    manager->announceDamagedJournal();
    return manager;
}

void DownloadManager::announceDamagedJournal() const {
    // A sound journal posts nothing; otherwise the notice is posted on the creating thread and
    // names the session's directory.
    if (!sessionManager_->damagedJournal()) return;
    const std::string text =
        "La lista de descargas estaba da\u00f1ada: se ha guardado aparte y se ha empezado una nueva. "
        "Las descargas a medias se conservan en " + sessionManager_->configuration().directory + ".";
    NotificationCenter::defaultCenter().post(JournalRecoveredNotif, std::any(text));
}


void DownloadManager::populateSessionTasks() {
    // The callback writes these locals by reference from the session's thread; that is only sound
    // because wait() below blocks until signal().
    dispatch::Semaphore listed;
    DownloadRecords restored;
    std::string pending;
    // Answered on the session's thread. The records are registered there, before the session
    // goes on with the work it carried over, so that a file finishing at once finds its record.
    sessionManager_->getTasks([&](std::vector<std::shared_ptr<net::DownloadTask>> tasks) {
        const auto now = std::chrono::system_clock::now();
        for (const auto& task : tasks) {
            // Builds the log line of task identifiers, e.g. "3, 7".
            pending += (pending.empty() ? "" : ", ") + std::to_string(task->taskIdentifier());
            task_description::Fields fields =
                task_description::decodeOr(task->taskDescription(), task->originalRequest().url);
            auto record = std::make_shared<DownloadModel>(fields.fileName, fields.fileURL, fields.destinationPath);
            record->task = task;
            record->startTime = now;
            switch (task->state()) {
                case net::DownloadTaskState::running: record->status = status(TaskStatus::downloading); break;
                case net::DownloadTaskState::suspended: record->status = status(TaskStatus::paused); break;
                // The continue skips push_back, so a task in any other state gets no record.
                default: record->status = status(TaskStatus::failed); continue;  // not listed
            }
            restored.push_back(std::move(record));
        }
        {
            std::lock_guard lock(registryMutex_);
            // Registered under the lock before signal(), so the session can look these records up
            // as soon as it goes on.
            registry_ = restored;
        }
        listed.signal();
    });
    listed.wait();
    console::debug("DownloadManager: pending tasks [" + pending + "]");
    // The main list holds the same record pointers as registry_.
    downloadingArray_ = std::move(restored);
}

void DownloadManager::publish() {
    std::lock_guard lock(registryMutex_);
    registry_ = downloadingArray_;
}

std::shared_ptr<DownloadModel> DownloadManager::recordAt(std::int64_t index) const {
    // With three records, index 3 or -1 gives nullptr, which every index operation treats as "do
    // nothing".
    if (index < 0 || index >= static_cast<std::int64_t>(downloadingArray_.size())) return nullptr;
    return downloadingArray_[static_cast<std::size_t>(index)];
}

std::int64_t DownloadManager::indexOf(const std::shared_ptr<net::DownloadTask>& task) const {
    for (std::size_t i = 0; i < downloadingArray_.size(); ++i) {
        // Tasks are matched by pointer identity; -1 means no record holds this task.
        if (downloadingArray_[i]->task == task) return static_cast<std::int64_t>(i);
    }
    return -1;
}

std::pair<std::shared_ptr<DownloadModel>, std::int64_t> DownloadManager::registered(
    const std::shared_ptr<net::DownloadTask>& task) const {
    // The index is a position in registry_, which matches downloadingArray_ only as of the last
    // publish.
    std::lock_guard lock(registryMutex_);
    for (std::size_t i = 0; i < registry_.size(); ++i) {
        if (registry_[i]->task == task) return {registry_[i], static_cast<std::int64_t>(i)};
    }
    return {nullptr, -1};
}

// ---- events ----

void DownloadManager::send(DownloadManagerDelegate::Event event, const SendEvent& sendEvent) const {
    // The delegate is locked afresh for each event; when it is gone or does not implement the
    // event, nothing is sent.
    if (auto receiver = delegate_.lock(); receiver && receiver->implements(event)) sendEvent(*receiver);
}

void DownloadManager::sendRequired(const SendEvent& sendEvent) const {
    if (auto receiver = delegate_.lock()) sendEvent(*receiver);
}

void DownloadManager::postToMain(std::function<void(DownloadManager&)> step) {
    dispatch::main().async([weak = weak_from_this(), step = std::move(step)] {
        // A step queued after the manager is destroyed finds the weak pointer expired and does
        // nothing.
        if (auto self = weak.lock()) step(*self);
    });
}

// ---- operations ----

void DownloadManager::addDownloadTask(const std::string& fileName, const net::DownloadRequest& request,
                                      const std::string& destinationPath) {
    // A refused address sends no event and adds no record.
    if (!isDownloadAddress(request.url)) {
        console::line("DownloadManager: not a download address; nothing added");
        return;
    }
    if (!destinationPath.empty()) {
        std::error_code ec;
        fs::create_directories(destinationPath, ec);
        // A folder that cannot be created is only logged; the download still starts.
        if (ec) console::line("DownloadManager: cannot create the folder " + destinationPath + ": " + ec.message());
    }
    const std::string& address = request.url;
    std::shared_ptr<net::DownloadTask> task = sessionManager_->downloadTask({address, request.headers});
    // The encoded name, address and folder are what populateSessionTasks decodes after a restart
    // to rebuild this record.
    task->setTaskDescription(task_description::encode({fileName, address, destinationPath}));
    // Listed before it runs: a file that finishes at once must find its record on the session's
    // thread, or it would be taken for a download nobody knows and removed.
    auto record = std::make_shared<DownloadModel>(fileName, address, destinationPath);
    record->startTime = std::chrono::system_clock::now();
    record->status = status(TaskStatus::downloading);
    record->task = task;
    downloadingArray_.push_back(record);
    publish();
    task->resume();
    // The address may carry a token: only its host goes to the console.
    console::debug("session manager:" + sessionManager_->configuration().identifier + " url:" +
                  net::parseUrl(address)->host().toStdString() + " request: GET");

    // The new record is last, so with three records its index is 2.
    const auto index = static_cast<std::int64_t>(downloadingArray_.size()) - 1;
    // Sent on the caller's thread, after the task has been resumed.
    send(DownloadManagerDelegate::Event::started, [&](DownloadManagerDelegate& d) { d.downloadRequestStarted(record, index); });
}

void DownloadManager::addDownloadTask(const std::string& fileName, const std::string& fileURL,
                                      const std::string& destinationPath, const Headers& headers) {
    addDownloadTask(fileName, net::DownloadRequest{fileURL, headers}, destinationPath);
}

void DownloadManager::addDownloadTask(const std::string& fileName, const std::string& fileURL) {
    addDownloadTask(fileName, fileURL, "");
}

void DownloadManager::addDownloadTask(const std::string& fileName, const net::DownloadRequest& request) {
    addDownloadTask(fileName, request, "");
}

void DownloadManager::pauseDownloadTaskAtIndex(std::int64_t index) {
    auto record = recordAt(index);
    // Pausing an already paused record sends no second event.
    if (!record || record->status == status(TaskStatus::paused)) return;
    if (record->task) record->task->suspend();
    record->status = status(TaskStatus::paused);
    // The pause restarts the record's clock.
    record->startTime = std::chrono::system_clock::now();
    send(DownloadManagerDelegate::Event::didPaused, [&](DownloadManagerDelegate& d) { d.downloadRequestDidPaused(record, index); });
}

void DownloadManager::resumeDownloadTaskAtIndex(std::int64_t index) {
    auto record = recordAt(index);
    if (!record || record->status == status(TaskStatus::downloading)) return;
    // A record with no task gets one built from its address; when none can be built, the status
    // still becomes downloading.
    ensureTask(*record);
    if (record->task) record->task->resume();
    record->status = status(TaskStatus::downloading);
    send(DownloadManagerDelegate::Event::didResumed, [&](DownloadManagerDelegate& d) { d.downloadRequestDidResumed(record, index); });
}

// Unlike resume, retry first follows a changed address, restarts the clock and sends no event.
void DownloadManager::retryDownloadTaskAtIndex(std::int64_t index) {
    auto record = recordAt(index);
    if (!record || record->status == status(TaskStatus::downloading)) return;
    followChangedAddress(*record);
    ensureTask(*record);
    if (record->task) record->task->resume();
    record->status = status(TaskStatus::downloading);
    record->startTime = std::chrono::system_clock::now();
}

void DownloadManager::cancelTaskAtIndex(std::int64_t index) {
    auto record = recordAt(index);
    if (!record) return;
    if (record->task && record->task->state() == net::DownloadTaskState::completed) {
        // The session has ended this task and its report is on its way here: a cancel would go
        // unanswered, so the report is taken as the cancellation.
        cancelsAwaitingReport_.push_back(record->task);
        return;
    }
    if (record->task) {
        record->task->cancel();
        return;
    }
    // No task will ever report for this record (its address could not be used): it goes now.
    downloadingArray_.erase(downloadingArray_.begin() + index);
    publish();
    send(DownloadManagerDelegate::Event::canceled, [&](DownloadManagerDelegate& d) { d.downloadRequestCanceled(record, index); });
}

void DownloadManager::setNotificationPresenter(NotificationPresenter presenter) {
    presenter_ = std::move(presenter);
}

void DownloadManager::presentNotificationForDownload(const std::string& notifAction, const std::string& notifBody) {
    // Both callbacks must be present; a presenter missing either one presents nothing.
    if (!presenter_.applicationIsInBackground || !presenter_.presentNow) return;
    if (!presenter_.applicationIsInBackground()) return;
    LocalNotification notification;
    notification.alertBody = notifBody;
    notification.alertAction = notifAction;
    notification.applicationIconBadgeNumber = 1;  // the new notification's own 0, plus one
    presenter_.presentNow(notification);
}

void DownloadManager::ensureTask(DownloadModel& record) {
    if (record.task) return;
    // The address did not do before; the record's address may have been corrected since.
    record.task = replacementTask(nullptr, std::nullopt, record.fileURL.value_or(""));
    if (record.task) {
        record.task->setTaskDescription(task_description::encode(
            {record.fileName.value_or(""), record.fileURL.value_or(""), record.destinationPath}));
    }
}

void DownloadManager::followChangedAddress(DownloadModel& record) {
    // Nothing happens when there is no task, no address, or the address still equals the one the
    // task was made with.
    if (!record.task || !record.fileURL || *record.fileURL == record.task->originalRequest().url) return;
    const std::string& address = *record.fileURL;
    // A changed address that is not absolute http(s) keeps the old task.
    if (!isDownloadAddress(address)) return;
    // The bytes so far go on with the new address; the entity checks decide whether they fit.
    record.task = sessionManager_->downloadTaskContinuing(record.task, address);
    record.task->setTaskDescription(
        task_description::encode({record.fileName.value_or(""), address, record.destinationPath}));
}

std::shared_ptr<net::DownloadTask> DownloadManager::replacementTask(const std::shared_ptr<net::DownloadTask>& task,
                                                                    const std::optional<DownloadError>& error,
                                                                    const std::string& address) {
    std::shared_ptr<net::DownloadTask> replacement;
    // Resume data is tried first; when it yields no task, a fresh request is built from the
    // address if it parses.
    if (error && error->resumeData) replacement = sessionManager_->downloadTaskWithResumeData(*error->resumeData);
    if (!replacement && net::parseUrl(address)) {
        // The new request keeps the old task's header fields, or a default request's when there is
        // no old task.
        net::DownloadRequest request{address, task ? task->originalRequest().headers : net::DownloadRequest{}.headers};
        replacement = sessionManager_->downloadTask(request);
    }
    // The old task's description is copied, so a restart still rebuilds the same record.
    if (replacement && task) replacement->setTaskDescription(task->taskDescription());
    return replacement;
}
