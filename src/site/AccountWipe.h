#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace db {
class Database;
}

// Forgetting an account's data in the store: its list words, seen marks, stored user lists and
// resume positions are cleared in one write, then the write-ahead log is moved into the file and
// emptied (a checkpoint), so no file of the data folder holds them.
//
// Another handle may hold the store (a write on another thread, another program, a reader of an
// older snapshot that keeps the checkpoint from ending). The first try runs on the main thread
// and waits for no lock; when it cannot end, a thread of the wipe's own tries again and again
// with its own handle until both steps are done, and the GUI never waits for it. While it
// is pending, a user default says so, and the next launch runs it again if the app quits first;
// `whenDone` holds back what would read the store for the next account (a sign-in) until it is
// done. When it has not ended within the stall bound the user is told, once per wipe
// (`setStalledNotice`).
namespace site {

class AccountWipe {
public:
    // What the user is told when the wipe cannot end within the stall bound.
    static constexpr const char* kStalledMessage =
        "No se han podido borrar del todo los datos de la cuenta; se reintentar\u00e1";
    // The user default that marks a wipe not yet done.
    static constexpr const char* kPendingKey = "accountWipePending";

    static AccountWipe& shared();
    ~AccountWipe();
    AccountWipe(const AccountWipe&) = delete;
    AccountWipe& operator=(const AccountWipe&) = delete;

    // ---- main thread ----

    // Clears the account's data from the store, at once when nothing holds it, else from the
    // wipe's thread (a wipe already under way runs once more).
    void run();
    // Runs a wipe that an earlier launch left pending (or that `stop` ended). Called as the app
    // starts.
    void resumeAtLaunch();
    // Whether a wipe is under way.
    bool pending() const { return pending_; }
    // Runs `then` once no wipe is under way: at once when none is, else on the main thread when
    // it is done.
    void whenDone(std::function<void()> then);
    // What tells the user that the wipe has not ended within the stall bound.
    void setStalledNotice(std::function<void()> notice) { notice_ = std::move(notice); }
    void setStallBound(std::chrono::milliseconds bound) { stallBound_ = bound; }
    // Ends the wipe's thread without waiting for the store (the app quits); the wipe stays
    // pending for the next launch.
    void stop();

private:
    AccountWipe() = default;
    // Both steps on `database`; false, with the reason, when either could not end.
    static bool attempt(db::Database& database, std::string* error);
    void startThread();
    void work(std::chrono::milliseconds stallBound);
    void done();

    bool pending_ = false;
    std::vector<std::function<void()>> waiters_;
    std::function<void()> notice_;
    std::chrono::milliseconds stallBound_{5000};

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;  // guarded by mutex_
    bool again_ = false;     // guarded by mutex_: a run asked while the thread works
};

}  // namespace site
