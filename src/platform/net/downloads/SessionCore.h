#pragma once

#include "platform/net/downloads/BackgroundSession.h"
#include "platform/net/downloads/CurlTransfer.h"
#include "platform/net/downloads/DownloadJournal.h"

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace net {

// The working part of a BackgroundSession: a thread that runs the libcurl multi handle, the
// commands posted by the tasks' controls and the delegate's reports. Everything below
// `run()` belongs to that thread.
class SessionCore : public std::enable_shared_from_this<SessionCore> {
public:
    SessionCore(BackgroundSessionConfiguration configuration, BackgroundSessionDelegate& delegate);
    ~SessionCore();

    // Reads the journal and starts the thread (after construction: tasks keep a weak reference).
    void open();
    // Stops the thread and leaves the journal as the next process should find it.
    void close();

    const BackgroundSessionConfiguration& configuration() const { return configuration_; }
    bool isSessionThread() const { return std::this_thread::get_id() == threadId_.load(); }

    std::shared_ptr<DownloadTask> newTask(DownloadRequest request, std::optional<ResumeData> resume);
    std::shared_ptr<DownloadTask> continueTask(const std::shared_ptr<DownloadTask>& task, const std::string& url);
    // Set once by open(), read-only after.
    std::optional<std::string> damagedJournal() const { return damagedJournal_; }
    void getTasks(std::function<void(std::vector<std::shared_ptr<DownloadTask>>)> completion);
    void resume(const std::shared_ptr<DownloadTask>& task);
    void suspend(const std::shared_ptr<DownloadTask>& task);
    void cancel(const std::shared_ptr<DownloadTask>& task, bool keepData,
                std::function<void(std::optional<std::string>)> done);
    void describe(const std::shared_ptr<DownloadTask>& task);

private:
    struct Entry {
        std::shared_ptr<DownloadTask> task;
        DownloadJournal::Row row;
        std::unique_ptr<CurlTransfer> transfer;
        std::int64_t reported = 0;   // total bytes of the last progress report
    };
    using Work = std::function<void()>;

    void post(Work work);
    void run();
    void runCommands();
    void collectFinishedTransfers();
    void reportProgress(Entry& entry);

    Entry* find(const std::shared_ptr<DownloadTask>& task);
    std::string partialFileFor(std::int64_t id) const;
    void startTransfer(Entry& entry);
    void stopTransfer(Entry& entry);
    void transferEnded(std::int64_t id, CURLcode result);
    void deliverFile(std::int64_t id);
    void completeWithError(std::int64_t id, DownloadError error, bool keepData);
    void startCarriedOverWork();
    void keepUnnamedPartials(const std::set<std::string>& named);
    void save(Entry& entry);
    void endIfIdle();

    const BackgroundSessionConfiguration configuration_;
    BackgroundSessionDelegate& delegate_;
    std::atomic<std::int64_t> nextId_{1};
    std::atomic<std::thread::id> threadId_{};
    std::thread thread_;

    std::mutex mutex_;           // guards commands_ and stopping_
    std::deque<Work> commands_;
    bool stopping_ = false;
    bool closed_ = false;
    std::optional<std::string> damagedJournal_;

    // Session thread only (and the opening / closing thread while the session thread is not running).
    std::unique_ptr<DownloadJournal> journal_;
    CURLM* multi_ = nullptr;
    std::map<std::int64_t, Entry> entries_;
    std::vector<std::int64_t> carriedRunning_;
    bool listed_ = false;
    bool busy_ = false;          // some transfer ran since the last "finished events" report
    std::chrono::steady_clock::time_point nextTick_{};
};

}  // namespace net
