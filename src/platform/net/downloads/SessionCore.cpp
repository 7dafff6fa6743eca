#include "platform/net/downloads/SessionCore.h"

#include "platform/foundation/LibCurl.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PrivateFiles.h"

#include <filesystem>
#include <set>
#include <vector>

namespace net {

namespace fs = std::filesystem;

namespace {

constexpr auto kProgressInterval = std::chrono::milliseconds(100);
constexpr const char* kRunning = "running";
constexpr const char* kSuspended = "suspended";
constexpr const char* kInterrupted = "interrupted";

std::int64_t fileSize(const std::string& path) {
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    return ec ? 0 : static_cast<std::int64_t>(size);
}

void removeFile(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

DownloadError cancelledError() {
    DownloadError error;
    error.code = download_error::cancelled;
    error.description = "cancelled";
    return error;
}

}  // namespace

SessionCore::SessionCore(BackgroundSessionConfiguration configuration, BackgroundSessionDelegate& delegate)
    : configuration_(std::move(configuration)), delegate_(delegate) {}

SessionCore::~SessionCore() {
    close();
}

void SessionCore::open() {
    std::error_code ec;
    privatefiles::makeFolder(configuration_.directory, ec, true);
    journal_ = std::make_unique<DownloadJournal>((fs::path(configuration_.directory) / "journal.sqlite").string());

    std::set<std::string> partials;
    for (DownloadJournal::Row& row : journal_->load()) {
        nextId_ = std::max(nextId_.load(), row.id + 1);
        partials.insert(fs::path(row.partialFile).filename().string());
        auto task = std::shared_ptr<DownloadTask>(new DownloadTask(weak_from_this(), row.id, row.request));
        task->description_ = row.description;
        task->expected_ = row.expected;
        row.received = fileSize(row.partialFile);
        task->received_ = row.received;
        // A task that was transferring when the application ended or died goes on by itself
        // ("interrupted" is how earlier versions marked the first case).
        if (row.state == kRunning || row.state == kInterrupted) {
            row.state = kRunning;
            task->state_ = DownloadTaskState::running;
            carriedRunning_.push_back(row.id);
        } else {
            task->state_ = DownloadTaskState::suspended;
        }
        std::int64_t id = row.id;
        entries_.emplace(id, Entry{std::move(task), std::move(row), nullptr, 0});
    }
    if (journal_->setAside()) {
        damagedJournal_ = journal_->setAside()->path;
        keepUnnamedPartials(partials);
    } else {
        // Partial files that no task refers to any more are left-overs of ended tasks.
        for (const auto& item : fs::directory_iterator(configuration_.directory, ec)) {
            if (item.path().extension() == ".part" && !partials.count(item.path().filename().string())) {
                removeFile(item.path().string());
            }
        }
    }

    multi_ = late::curl().multi_init();
    std::lock_guard lock(mutex_);
    // The thread keeps the core alive while it runs.
    thread_ = std::thread([self = shared_from_this()] {
        self->threadId_ = std::this_thread::get_id();
        self->run();
    });
    threadId_ = thread_.get_id();
}

void SessionCore::keepUnnamedPartials(const std::set<std::string>& named) {
    // The journal that named them is lost: what they hold may still be worth something to the
    // user, so they go beside it, into a folder that later starts never clear.
    const fs::path folder = fs::path(configuration_.directory) / ("Recovered-" + journal_->setAside()->stamp);
    std::error_code ec;
    for (const auto& item : fs::directory_iterator(configuration_.directory, ec)) {
        if (item.path().extension() != ".part" || named.count(item.path().filename().string())) continue;
        privatefiles::makeFolder(folder, ec);
        fs::rename(item.path(), folder / item.path().filename(), ec);
        if (ec) console::line("download session: could not keep " + item.path().string() + ": " + ec.message());
    }
}

void SessionCore::close() {
    {
        std::lock_guard lock(mutex_);
        if (closed_) return;
        closed_ = true;
        stopping_ = true;
    }
    if (multi_) late::curl().multi_wakeup(multi_);
    if (isSessionThread()) {
        // Closed from one of its own reports: the loop ends after it, and the journal stays as
        // it is (running tasks continue at the next start).
        if (thread_.joinable()) thread_.detach();
        return;
    }
    if (thread_.joinable()) thread_.join();
    if (!journal_) return;
    for (auto& [id, entry] : entries_) {
        if (!entry.transfer) continue;
        // The application ended while this task ran: it stays "running" and goes on at the
        // next start, from where it stopped.
        stopTransfer(entry);
        save(entry);
    }
    if (multi_) late::curl().multi_cleanup(multi_);
    multi_ = nullptr;
}

void SessionCore::post(Work work) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        commands_.push_back(std::move(work));
    }
    late::curl().multi_wakeup(multi_);
}

void SessionCore::run() {
    while (true) {
        runCommands();
        bool stopping = false;
        {
            std::lock_guard lock(mutex_);
            stopping = stopping_;
        }
        if (stopping) {
            // What was asked before the close (a new task, its description) still reaches the
            // journal: no command is taken after stopping_ is set, so this last batch is final.
            runCommands();
            return;
        }
        int running = 0;
        late::curl().multi_perform(multi_, &running);
        collectFinishedTransfers();
        auto now = std::chrono::steady_clock::now();
        if (now >= nextTick_) {
            nextTick_ = now + kProgressInterval;
            std::vector<std::int64_t> refused;
            for (auto& [id, entry] : entries_) {
                if (!entry.transfer) continue;
                if (!entry.transfer->flush()) refused.push_back(id);
                else reportProgress(entry);
            }
            // A file that refused its bytes ends its transfer now, not when more bytes come (a
            // server that holds the connection may send none for a long time).
            for (std::int64_t id : refused) transferEnded(id, CURLE_WRITE_ERROR);
        }
        late::curl().multi_poll(multi_, nullptr, 0, running > 0 ? 50 : 1000, nullptr);
    }
}

void SessionCore::runCommands() {
    std::deque<Work> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(commands_);
    }
    for (Work& work : batch) work();
}

std::string SessionCore::partialFileFor(std::int64_t id) const {
    return (fs::path(configuration_.directory) / ("task-" + std::to_string(id) + ".part")).string();
}

SessionCore::Entry* SessionCore::find(const std::shared_ptr<DownloadTask>& task) {
    auto it = entries_.find(task->taskIdentifier());
    return it != entries_.end() && it->second.task == task ? &it->second : nullptr;
}

void SessionCore::save(Entry& entry) {
    entry.row.description = entry.task->taskDescription();
    if (journal_) journal_->save(entry.row);
}

// ---- commands from the task controls ----

std::shared_ptr<DownloadTask> SessionCore::newTask(DownloadRequest request, std::optional<ResumeData> resume) {
    std::int64_t id = nextId_++;
    if (resume) request = resume->request;
    auto task = std::shared_ptr<DownloadTask>(new DownloadTask(weak_from_this(), id, request));
    DownloadJournal::Row row;
    row.id = id;
    row.request = request;
    row.state = kSuspended;
    if (resume) {
        row.partialFile = resume->partialFile;
        row.expected = resume->bytesExpected;
        row.validators = resume->validators;
        row.received = fileSize(row.partialFile);
    } else {
        row.partialFile = partialFileFor(id);
    }
    task->received_ = row.received;
    task->expected_ = row.expected;
    post([this, task, row = std::move(row)]() mutable {
        Entry& entry = entries_[task->taskIdentifier()];
        entry = Entry{task, std::move(row), nullptr, 0};
        entry.reported = entry.row.received;
        save(entry);
    });
    return task;
}

std::shared_ptr<DownloadTask> SessionCore::continueTask(const std::shared_ptr<DownloadTask>& previous,
                                                       const std::string& url) {
    std::int64_t id = nextId_++;
    DownloadRequest request{url, previous->originalRequest().headers};
    auto task = std::shared_ptr<DownloadTask>(new DownloadTask(weak_from_this(), id, request));
    task->description_ = previous->taskDescription();
    task->received_ = previous->countOfBytesReceived();
    task->expected_ = previous->countOfBytesExpectedToReceive();
    previous->state_ = DownloadTaskState::completed;
    post([this, previous, task, request = std::move(request)]() mutable {
        DownloadJournal::Row row;
        row.id = task->taskIdentifier();
        row.request = std::move(request);
        row.state = kSuspended;
        if (Entry* old = find(previous)) {
            if (old->transfer) stopTransfer(*old);
            row.partialFile = old->row.partialFile;
            row.expected = old->row.expected;
            row.validators = old->row.validators;
            if (journal_) journal_->remove(previous->taskIdentifier());
            entries_.erase(previous->taskIdentifier());
        } else {
            row.partialFile = partialFileFor(row.id);
        }
        row.received = fileSize(row.partialFile);
        Entry& entry = entries_[row.id];
        entry = Entry{task, std::move(row), nullptr, 0};
        entry.reported = entry.row.received;
        save(entry);
        endIfIdle();
    });
    return task;
}

void SessionCore::getTasks(std::function<void(std::vector<std::shared_ptr<DownloadTask>>)> completion) {
    post([this, completion = std::move(completion)] {
        std::vector<std::shared_ptr<DownloadTask>> tasks;
        for (auto& [id, entry] : entries_) tasks.push_back(entry.task);
        completion(std::move(tasks));
        if (!listed_) {
            listed_ = true;
            startCarriedOverWork();
        }
    });
}

void SessionCore::startCarriedOverWork() {
    for (std::int64_t id : carriedRunning_) {
        auto it = entries_.find(id);
        if (it != entries_.end() && it->second.task->state() == DownloadTaskState::running) startTransfer(it->second);
    }
    carriedRunning_.clear();
    endIfIdle();
}

void SessionCore::resume(const std::shared_ptr<DownloadTask>& task) {
    post([this, task] {
        Entry* entry = find(task);
        if (!entry || entry->transfer || task->state() != DownloadTaskState::running) return;
        startTransfer(*entry);
    });
}

void SessionCore::suspend(const std::shared_ptr<DownloadTask>& task) {
    post([this, task] {
        Entry* entry = find(task);
        if (!entry || task->state() != DownloadTaskState::suspended) return;
        if (entry->transfer) {
            reportProgress(*entry);
            stopTransfer(*entry);
        }
        entry->row.state = kSuspended;
        save(*entry);
        endIfIdle();
    });
}

void SessionCore::cancel(const std::shared_ptr<DownloadTask>& task, bool keepData,
                         std::function<void(std::optional<std::string>)> done) {
    post([this, task, keepData, done = std::move(done)] {
        Entry* entry = find(task);
        if (!entry) {
            if (done) done(std::nullopt);
            return;
        }
        if (entry->transfer) stopTransfer(*entry);
        std::int64_t id = task->taskIdentifier();
        std::optional<std::string> resumeData;
        DownloadError error = cancelledError();
        if (keepData && fileSize(entry->row.partialFile) > 0) {
            ResumeData data{entry->row.request, entry->row.partialFile, entry->row.expected, entry->row.validators};
            resumeData = data.encode();
        }
        if (done) done(resumeData);
        completeWithError(id, std::move(error), keepData);
    });
}

void SessionCore::describe(const std::shared_ptr<DownloadTask>& task) {
    post([this, task] {
        if (Entry* entry = find(task)) save(*entry);
    });
}

// ---- transfers ----

void SessionCore::startTransfer(Entry& entry) {
    std::int64_t id = entry.row.id;
    std::int64_t offset = fileSize(entry.row.partialFile);
    if (offset > 0 && entry.row.expected >= 0 && offset >= entry.row.expected) {
        if (offset == entry.row.expected) {
            // Everything arrived before the transfer was stopped: hand the file over.
            entry.row.received = offset;
            entry.task->received_ = offset;
            reportProgress(entry);
            deliverFile(id);
            return;
        }
        offset = 0;  // more than the entity holds: the file is not to be trusted
    }
    CurlTransfer::Start start{entry.row.request, entry.row.partialFile, offset,
                              offset > 0 ? entry.row.validators : EntityValidators{}, offset > 0 ? entry.row.expected : -1};
    // The entity goes into the journal as soon as its answer is accepted, so that whatever ends
    // this process next (a pause, a quit, a crash) leaves a partial file whose entity is known.
    auto accepted = [this, id](const CurlTransfer& transfer) {
        auto it = entries_.find(id);
        if (it == entries_.end()) return;
        Entry& accepting = it->second;
        accepting.row.expected = transfer.expected();
        accepting.row.validators = transfer.validators();
        accepting.row.received = transfer.received();
        accepting.task->expected_ = transfer.expected();
        save(accepting);
    };
    DownloadError error;
    std::unique_ptr<CurlTransfer> transfer = CurlTransfer::create(start, accepted, error);
    if (!transfer) {
        completeWithError(id, std::move(error), true);
        return;
    }
    late::curl().easy_setopt(transfer->handle(), CURLOPT_PRIVATE, reinterpret_cast<void*>(static_cast<intptr_t>(id)));
    late::curl().multi_add_handle(multi_, transfer->handle());
    entry.transfer = std::move(transfer);
    entry.row.state = kRunning;
    busy_ = true;
    save(entry);
}

void SessionCore::stopTransfer(Entry& entry) {
    late::curl().multi_remove_handle(multi_, entry.transfer->handle());
    entry.transfer.reset();
    entry.row.received = fileSize(entry.row.partialFile);
    entry.task->received_ = entry.row.received;
}

void SessionCore::collectFinishedTransfers() {
    int queued = 0;
    while (CURLMsg* message = late::curl().multi_info_read(multi_, &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        void* key = nullptr;
        late::curl().easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &key);
        transferEnded(static_cast<std::int64_t>(reinterpret_cast<intptr_t>(key)), message->data.result);
    }
}

void SessionCore::transferEnded(std::int64_t id, CURLcode result) {
    auto it = entries_.find(id);
    if (it == entries_.end() || !it->second.transfer) return;
    Entry& entry = it->second;
    CurlTransfer& transfer = *entry.transfer;
    CurlTransfer::Outcome outcome = transfer.finish(result);
    if (transfer.accepted()) {
        // Keep what the answer said about the entity, so a later resume can check it.
        entry.row.expected = transfer.expected();
        entry.row.validators = transfer.validators();
        entry.task->expected_ = transfer.expected();
    }
    reportProgress(entry);
    DownloadError error = transfer.error();
    late::curl().multi_remove_handle(multi_, transfer.handle());
    entry.transfer.reset();
    entry.row.received = fileSize(entry.row.partialFile);
    entry.task->received_ = entry.row.received;

    switch (outcome) {
        case CurlTransfer::Outcome::finished:
            deliverFile(id);
            break;
        case CurlTransfer::Outcome::restart: {
            // The server would not continue the same entity: fetch it whole.
            std::error_code ec;
            fs::resize_file(entry.row.partialFile, 0, ec);
            entry.row.validators = {};
            entry.row.expected = -1;
            entry.task->expected_ = -1;
            startTransfer(entry);
            break;
        }
        case CurlTransfer::Outcome::failed:
            completeWithError(id, std::move(error), true);
            break;
    }
    endIfIdle();
}

void SessionCore::reportProgress(Entry& entry) {
    std::int64_t total = entry.transfer ? entry.transfer->received() : entry.row.received;
    std::int64_t expected = entry.transfer && entry.transfer->accepted() ? entry.transfer->expected() : entry.row.expected;
    entry.task->received_ = total;
    entry.task->expected_ = expected;
    if (total == entry.reported) return;
    std::int64_t written = std::max<std::int64_t>(0, total - entry.reported);
    entry.reported = total;
    delegate_.didWriteData(entry.task, written, total, expected);
}

// ---- endings ----

void SessionCore::deliverFile(std::int64_t id) {
    auto it = entries_.find(id);
    if (it == entries_.end()) return;
    std::shared_ptr<DownloadTask> task = it->second.task;
    Entry& entry = it->second;
    std::string location = entry.row.partialFile;
    // All of it arrived: whatever the server announced, this is the entity's length, so that a
    // later hand-over of the same file never asks for it again.
    entry.row.expected = fileSize(location);
    entry.task->expected_ = entry.row.expected;
    if (std::optional<DownloadError> refused = delegate_.didFinishDownloading(task, location)) {
        // The file could not be put in place: it stays, and the resume data hands it over again.
        completeWithError(id, std::move(*refused), true);
        return;
    }
    removeFile(location);  // the file exists only during the report
    task->state_ = DownloadTaskState::completed;
    if (journal_) journal_->remove(id);
    entries_.erase(id);
    delegate_.didComplete(task, std::nullopt);
}

void SessionCore::completeWithError(std::int64_t id, DownloadError error, bool keepData) {
    auto it = entries_.find(id);
    if (it == entries_.end()) return;
    Entry& entry = it->second;
    std::shared_ptr<DownloadTask> task = entry.task;
    if (keepData && !error.resumeData && fileSize(entry.row.partialFile) > 0) {
        error.resumeData = ResumeData{entry.row.request, entry.row.partialFile, entry.row.expected, entry.row.validators}.encode();
    }
    // Without resume data nothing refers to the partial file any more.
    if (!error.resumeData) removeFile(entry.row.partialFile);
    task->state_ = DownloadTaskState::completed;
    if (journal_) journal_->remove(id);
    entries_.erase(it);
    delegate_.didComplete(task, error);
}

void SessionCore::endIfIdle() {
    if (!busy_) return;
    for (const auto& [id, entry] : entries_) {
        if (entry.transfer) return;
    }
    busy_ = false;
    delegate_.didFinishEventsForBackgroundSession();
}

}  // namespace net
