/*
 * A test delegate for the download manager that logs each callback as an Entry in a mutex-guarded
 * list, so tests can read the sequence back even when callbacks arrive on other threads. Every
 * callback builds its entry through make, which stamps the calling thread and, on the main thread,
 * the record's status. push then appends the entry under the lock. Tests choose which optional
 * callbacks count as implemented through the implemented set, hook into the missing-folder
 * callback with takeFile, and read results back with events, names or of.
 */
#pragma once

#include "downloads/engine/DownloadManager.h"
#include "platform/dispatch/Dispatch.h"

#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// Records the download manager's events, with whether each came on the main thread.
class ManagerRecorder : public DownloadManagerDelegate {
public:
    // One logged callback. Fields a callback does not supply keep their defaults, such as index
    // -1, no error and an empty status.
    struct Entry {
        std::string name;
        std::shared_ptr<DownloadModel> record;
        std::int64_t index = -1;
        std::optional<DownloadError> error;
        DownloadRecords records;
        bool onMain = false;
        std::string location;
        bool locationExisted = false;
        std::string status;  // the record's status when the event came
    };

    // implements answers from this set. The progress and interrupted callbacks are left out by
    // default, so implements reports them as absent until a test inserts them.
    std::set<Event> implemented{Event::started,  Event::didPaused, Event::didResumed,         Event::didRetry,
                                Event::canceled, Event::finished,  Event::didFailedWithError, Event::destinationDoesNotExist};
    // Runs inside downloadRequestDestinationDoestNotExists, while the file is at `location`.
    std::function<void(const std::shared_ptr<DownloadModel>&, const std::string& location)> takeFile;

    bool implements(Event event) const override { return implemented.count(event) > 0; }

    void downloadRequestDidUpdateProgress(const std::shared_ptr<DownloadModel>& r, std::int64_t i) override { add("progress", r, i); }
    void downloadRequestDidPopulatedInterruptedTasks(const DownloadRecords& records) override {
        Entry e = make("interrupted", nullptr, -1);
        e.records = records;
        push(std::move(e));
    }
    void downloadRequestStarted(const std::shared_ptr<DownloadModel>& r, std::int64_t i) override { add("started", r, i); }
    void downloadRequestDidPaused(const std::shared_ptr<DownloadModel>& r, std::int64_t i) override { add("paused", r, i); }
    void downloadRequestDidResumed(const std::shared_ptr<DownloadModel>& r, std::int64_t i) override { add("resumed", r, i); }
    void downloadRequestDidRetry(const std::shared_ptr<DownloadModel>& r, std::int64_t i) override { add("retry", r, i); }
    void downloadRequestCanceled(const std::shared_ptr<DownloadModel>& r, std::int64_t i) override { add("canceled", r, i); }
    void downloadRequestFinished(const std::shared_ptr<DownloadModel>& r, std::int64_t i) override { add("finished", r, i); }
    void downloadRequestDidFailedWithError(const DownloadError& error, const std::shared_ptr<DownloadModel>& r,
                                           std::int64_t i) override {
        Entry e = make("failed", r, i);
        e.error = error;
        push(std::move(e));
    }
    void downloadRequestDestinationDoestNotExists(const std::shared_ptr<DownloadModel>& r, std::int64_t i,
                                                  const std::string& location) override {
        Entry e = make("noFolder", r, i);
        e.location = location;
        // Existence is checked before takeFile runs, so the entry reflects the location as it was
        // handed over, even if takeFile moves or deletes the file.
        e.locationExisted = std::filesystem::exists(location);
        if (takeFile) takeFile(r, location);
        // The entry is pushed only after takeFile returns, so a test that sees it can rely on
        // takeFile having finished.
        push(std::move(e));
    }

    // Returns a copy taken under the lock, so callers can iterate over it while other threads keep
    // pushing.
    std::vector<Entry> events() {
        std::lock_guard lock(mutex_);
        return events_;
    }
    // Filters a snapshot from events(). By default it omits progress entries and keeps only the
    // other callback names, in order.
    std::vector<std::string> names(bool withoutProgress = true) {
        std::vector<std::string> out;
        for (auto& e : events()) {
            if (!withoutProgress || e.name != "progress") out.push_back(e.name);
        }
        return out;
    }
    std::vector<Entry> of(const std::string& name) {
        std::vector<Entry> out;
        for (auto& e : events()) {
            if (e.name == name) out.push_back(e);
        }
        return out;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        events_.clear();
    }

private:
    Entry make(const std::string& name, const std::shared_ptr<DownloadModel>& r, std::int64_t i) {
        Entry e;
        e.name = name;
        e.record = r;
        e.index = i;
        e.onMain = dispatch::isMainThread();
        // The record's status is read only on the main thread. Entries logged from other threads
        // keep an empty status.
        if (r && e.onMain) e.status = r->status;
        return e;
    }
    void add(const std::string& name, const std::shared_ptr<DownloadModel>& r, std::int64_t i) { push(make(name, r, i)); }
    void push(Entry e) {
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(e));
    }
    std::mutex mutex_;
    std::vector<Entry> events_;
};
