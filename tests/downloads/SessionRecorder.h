/*
 * Collects each delegate callback of a BackgroundSession into a list guarded by a mutex, so a
 * test's thread can poll it while callbacks arrive on the session's thread. It also holds helpers
 * that the download tests share: listTasks turns the session's asynchronous getTasks into a
 * blocking call, TempFolder gives each test a fresh folder that is removed afterwards, and
 * readFile reads a whole file. Readers get copies of the list, taken under the lock. completion
 * polls for a task's "complete" report, so a test starts or resumes the task before waiting on it.
 */
#pragma once

#include "EventLoop.h"
#include "platform/net/downloads/BackgroundSession.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Records every report of a background session, with the thread it came on and, for a
// finished file, what the file held during the report.
class SessionRecorder : public net::BackgroundSessionDelegate {
public:
    struct Report {
        std::string kind;  // "progress", "file", "complete", "idle"
        std::shared_ptr<net::DownloadTask> task;
        // total and expected are set only for "progress" reports and are 0 otherwise.
        std::int64_t total = 0;
        std::int64_t expected = 0;
        // location and bytes are filled only for "file" reports, and error only for "complete"
        // reports.
        std::string location;
        std::string bytes;
        std::optional<net::DownloadError> error;
        std::thread::id thread;
    };

    // The first count, the bytes of this one write, is dropped; only the running total and the
    // expected total are kept.
    void didWriteData(const std::shared_ptr<net::DownloadTask>& task, std::int64_t, std::int64_t total,
                      std::int64_t expected) override {
        add({"progress", task, total, expected, {}, {}, {}, std::this_thread::get_id()});
    }
    // Reads the file inside the callback, so the report holds its bytes as they were at that
    // moment; returning nullopt reports no error back to the session.
    std::optional<net::DownloadError> didFinishDownloading(const std::shared_ptr<net::DownloadTask>& task,
                                                           const std::string& location) override {
        std::ifstream in(location, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        add({"file", task, 0, 0, location, bytes.str(), {}, std::this_thread::get_id()});
        return std::nullopt;
    }
    void didComplete(const std::shared_ptr<net::DownloadTask>& task,
                     const std::optional<net::DownloadError>& error) override {
        add({"complete", task, 0, 0, {}, {}, error, std::this_thread::get_id()});
    }
    void didFinishEventsForBackgroundSession() override {
        // An "idle" report has no task, so of() with a task never matches it.
        add({"idle", nullptr, 0, 0, {}, {}, {}, std::this_thread::get_id()});
    }

    // Copies the list under the lock, so callers can iterate while callbacks keep adding.
    std::vector<Report> reports() {
        std::lock_guard lock(mutex_);
        return reports_;
    }
    // A null task matches reports of every task; otherwise tasks are matched by pointer identity.
    std::vector<Report> of(const std::string& kind, const std::shared_ptr<net::DownloadTask>& task = nullptr) {
        std::vector<Report> out;
        for (auto& report : reports()) {
            if (report.kind == kind && (!task || report.task == task)) out.push_back(report);
        }
        return out;
    }
    // Waits for the completion of `task` and returns it.
    std::optional<Report> completion(const std::shared_ptr<net::DownloadTask>& task,
                                     std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        // The result of waitUntil is ignored and the list is read again, so a timeout shows up as
        // nullopt; if there are several reports, the earliest is returned.
        testkit::waitUntil([&] { return !of("complete", task).empty(); }, timeout);
        auto done = of("complete", task);
        if (done.empty()) return std::nullopt;
        return done.front();
    }

private:
    void add(Report report) {
        std::lock_guard lock(mutex_);
        reports_.push_back(std::move(report));
    }
    std::mutex mutex_;
    std::vector<Report> reports_;
};

// The session's tasks, as its getTasks answers (on its own thread).
inline std::vector<std::shared_ptr<net::DownloadTask>> listTasks(net::BackgroundSession& session) {
    // The callback writes answer on the session's thread while this thread reads it, so both sides
    // take the same mutex.
    std::mutex mutex;
    std::optional<std::vector<std::shared_ptr<net::DownloadTask>>> answer;
    session.getTasks([&](std::vector<std::shared_ptr<net::DownloadTask>> tasks) {
        std::lock_guard lock(mutex);
        answer = std::move(tasks);
    });
    // Waits with waitUntil's default timeout; if no answer arrives in time, an empty list is
    // returned.
    testkit::waitUntil([&] {
        std::lock_guard lock(mutex);
        return answer.has_value();
    });
    std::lock_guard lock(mutex);
    return answer.value_or(std::vector<std::shared_ptr<net::DownloadTask>>{});
}

// A private folder for one test, removed afterwards.
struct TempFolder {
    std::filesystem::path path;
    TempFolder() {
        // The process id and a per-process counter keep folder names apart within one run and
        // between runs side by side.
        static int counter = 0;
        path = std::filesystem::temp_directory_path() /
               ("trevanto-dl-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::create_directories(path);
    }
    ~TempFolder() {
        std::error_code ec;
        // Errors from the removal are ignored, so a destructor never throws.
        std::filesystem::remove_all(path, ec);
    }
    // Returns a string, not a path, so callers can pass the result where a string is needed.
    std::string operator/(const std::string& name) const { return (path / name).string(); }
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}
