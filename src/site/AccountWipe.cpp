#include "site/AccountWipe.h"

#include "model/Capitulo.h"
#include "model/Media.h"
#include "model/ResumePositions.h"
#include "model/StoredLists.h"
#include "platform/db/ObjectDatabase.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <utility>

namespace site {

namespace {

// The list words a title's status holds while it is in one of the user's lists.
constexpr const char* kListWords[] = {"Pending", "Following", "Favorites", "Seen"};

// How long the wipe's thread waits for the store in one try, and between two tries: 200 ms at
// first, twice as long after each try up to 2 s, so a store held for long is not hammered.
constexpr std::chrono::milliseconds kTryWait{250};
constexpr std::chrono::milliseconds kFirstPause{200};
constexpr std::chrono::milliseconds kLongestPause{2000};

}  // namespace

AccountWipe& AccountWipe::shared() {
    static AccountWipe wipe;
    return wipe;
}

AccountWipe::~AccountWipe() { stop(); }

// The account's marks, then the log: nothing the account's data was overwritten or deleted from
// stays on disk. The write-ahead log holds the earlier versions of every page written since the
// last checkpoint; the checkpoint moves it into the file and empties it (the pages were zeroed
// where the data was, as every handle deletes securely). Covers every table of the store,
// whoever wrote or cleared it.
bool AccountWipe::attempt(db::Database& database, std::string* error) {
    try {
        const bool written = database.write(
            [&] {
                for (const char* word : kListWords)
                    database.objects<Media>().filter("status == %@", word).setValue("status", std::string());
                database.objects<Capitulo>().filter("visto == true").setValue("visto", false);
                forgetStoredUserLists(database);
                resume::forgetPositions(database);
            },
            error);
        return written && database.checkpoint(error);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
}

void AccountWipe::run() {
    if (pending_) {
        bool stopped = false;
        {
            std::lock_guard lock(mutex_);
            again_ = true;
            stopped = stopping_;
        }
        if (stopped) startThread();
        return;
    }
    // The first try waits for nothing: when another handle holds the store, the wipe's thread
    // waits it out, never the GUI.
    db::Configuration configuration = db::Database::defaultConfiguration();
    configuration.busyTimeout = configuration.mainThreadBusyTimeout = std::chrono::milliseconds(0);
    std::string error;
    if (auto database = db::Database::open(configuration, &error); database && attempt(*database, &error)) return;
    console::line("cannot forget the account's data in the store yet (" + error + "): trying again");
    pending_ = true;
    UserDefaults::standard().set(kPendingKey, true);
    startThread();
}

void AccountWipe::resumeAtLaunch() {
    if (UserDefaults::standard().contains(kPendingKey)) {
        console::line("the last launch left the account's data in the store: forgetting it now");
        run();
    }
}

void AccountWipe::whenDone(std::function<void()> then) {
    if (!pending_) {
        then();
        return;
    }
    waiters_.push_back(std::move(then));
}

void AccountWipe::startThread() {
    if (thread_.joinable()) thread_.join();
    {
        std::lock_guard lock(mutex_);
        stopping_ = false;
        again_ = false;
    }
    thread_ = std::thread([this, bound = stallBound_] { work(bound); });
}

void AccountWipe::work(std::chrono::milliseconds stallBound) {
    db::Configuration configuration = db::Database::defaultConfiguration();
    configuration.busyTimeout = kTryWait;
    std::shared_ptr<db::Database> database;
    const auto started = std::chrono::steady_clock::now();
    bool told = false;
    bool finished = false;
    std::chrono::milliseconds pause = kFirstPause;
    std::string lastError;
    while (!finished) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) break;
            again_ = false;
        }
        std::string error;
        if (!database) database = db::Database::open(configuration, &error);
        if (database && attempt(*database, &error)) {
            std::lock_guard lock(mutex_);
            finished = !again_;
            continue;
        }
        if (error != lastError) console::line("cannot forget the account's data in the store yet: " + error);
        lastError = error;
        if (!told && std::chrono::steady_clock::now() - started >= stallBound) {
            told = true;
            dispatch::main().async([this] {
                if (pending_ && notice_) notice_();
            });
        }
        std::unique_lock lock(mutex_);
        wake_.wait_for(lock, pause, [this] { return stopping_; });
        pause = std::min(pause * 2, kLongestPause);
    }
    // The handle is this thread's: it closes here.
    database.reset();
    if (finished) dispatch::main().async([this] { done(); });
}

void AccountWipe::done() {
    if (thread_.joinable()) thread_.join();
    bool again = false;
    {
        std::lock_guard lock(mutex_);
        again = std::exchange(again_, false);
    }
    // A run asked after the thread's last try: once more.
    if (again) {
        startThread();
        return;
    }
    pending_ = false;
    UserDefaults::standard().remove(kPendingKey);
    console::line("the account's data is gone from the store");
    for (auto& then : std::exchange(waiters_, {})) then();
}

void AccountWipe::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

}  // namespace site
