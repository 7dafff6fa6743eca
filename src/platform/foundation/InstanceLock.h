#pragma once

#include <string>

// Which running process keeps a folder's files: one lock file, taken without waiting, that the
// holder keeps until it goes.
//
// The lock is an flock on the file where the file system has one. The holder also writes its
// record into the file (process id, when the process started, which boot it runs in), and where
// flock fails for any other reason than another holder (ENOLCK on a network file system without a
// lock service, say) the record alone decides: the file is taken only when it names no running
// process, or one that is not the one that wrote it (its id reused since, or from an earlier
// boot). A record of a running process also stops a holder that does have flock, so an instance
// that could not lock is never joined by one that can. A fresh record goes in through a new file
// linked in place (never over another's), and a stale one is taken away only when it is still
// the file that was judged stale.
class InstanceLock {
public:
    enum class State {
        held,           // this lock holds the file
        heldElsewhere,  // another process, or another lock of this one, holds it
        unavailable,    // the file cannot be had (cannot be made, no regular file): nobody is known to hold it
    };

    // Takes the lock on `path` now.
    explicit InstanceLock(std::string path);
    // Lets it go: a record that is still this lock's is cleared.
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    State state() const { return state_; }
    const std::string& path() const { return path_; }
    // Why the lock is unavailable.
    const std::string& reason() const { return reason_; }

    // This process's record, as a holder writes it.
    static std::string ownRecord();
    // A record names a process that is running now (the one that wrote it).
    static bool namesRunningProcess(const std::string& record);

private:
    void takeByRecord();
    void fail(const std::string& what, int error);

    std::string path_;
    int fd_ = -1;
    State state_ = State::unavailable;
    std::string reason_;
};
