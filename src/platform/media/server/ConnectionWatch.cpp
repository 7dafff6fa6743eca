/*
 * Runs one watcher thread that sleeps until the earliest head deadline or the next look at a file
 * being sent. It shuts down each socket whose head is late or whose file shrank below the
 * announced end. The server's calls update the shared map under the mutex, and they wake the
 * watcher only when their time comes before the time it sleeps until.
 */
#include "platform/media/server/ConnectionWatch.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace media {

namespace {

// How often the size of a file being sent is looked at.
constexpr std::chrono::milliseconds kFileCheck{250};

}  // namespace

// watcher_ is the last member, so the thread starts only once the map, the mutex and the condition
// exist.
ConnectionWatch::ConnectionWatch(std::chrono::milliseconds headLimit)
    : headLimit_(headLimit), watcher_([this] { watch(); }) {}

ConnectionWatch::~ConnectionWatch() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    watcher_.join();
    // After the join no thread reads the map, so its descriptors are closed here.
    for (auto& [socket, watched] : connections_) forgetFile(watched);
}

void ConnectionWatch::forgetFile(Watched& watched) {
    if (watched.file >= 0) ::close(watched.file);
    watched.file = -1;
}

void ConnectionWatch::wakeBy(Clock::time_point due) {
    if (sleepsUntil_ && *sleepsUntil_ <= due) return;
    // Set here, so that further calls before the watcher runs do not wake it again.
    sleepsUntil_ = due;
    changed_.notify_all();
}

void ConnectionWatch::awaitHead(int socket) {
    std::lock_guard lock(mutex_);
    // The first call for a socket creates its entry.
    Watched& watched = connections_[socket];
    forgetFile(watched);
    watched.headDue = Clock::now() + headLimit_;
    wakeBy(*watched.headDue);
}

void ConnectionWatch::headArrived(int socket) {
    std::lock_guard lock(mutex_);
    connections_[socket].headDue.reset();
}

void ConnectionWatch::sending(int socket, int file, std::uint64_t end) {
    std::lock_guard lock(mutex_);
    Watched& watched = connections_[socket];
    forgetFile(watched);
    // A descriptor of our own, so the check keeps working whatever the library does with its own
    // descriptor; if the duplicate fails, -1 leaves the file unwatched.
    watched.file = ::fcntl(file, F_DUPFD_CLOEXEC, 0);
    watched.end = end;
    wakeBy(Clock::now() + kFileCheck);
}

void ConnectionWatch::closed(int socket) {
    std::lock_guard lock(mutex_);
    const auto found = connections_.find(socket);
    if (found == connections_.end()) return;
    forgetFile(found->second);
    connections_.erase(found);
}

void ConnectionWatch::watch() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        const auto now = Clock::now();
        std::optional<Clock::time_point> wake;
        for (auto& [socket, watched] : connections_) {
            bool cut = watched.headDue && *watched.headDue <= now;
            if (!cut && watched.file >= 0) {
                struct stat info {};
                // A file that can no longer be stat'ed, or that is now shorter than the end, cuts
                // the connection.
                cut = ::fstat(watched.file, &info) != 0 || static_cast<std::uint64_t>(info.st_size) < watched.end;
            }
            if (cut) {
                // Under the lock, so the socket cannot be closed (and its number reused) meanwhile.
                ::shutdown(socket, SHUT_RDWR);
                watched.headDue.reset();
                forgetFile(watched);
            }
            if (watched.headDue && (!wake || *watched.headDue < *wake)) wake = watched.headDue;
            if (watched.file >= 0 && (!wake || now + kFileCheck < *wake)) wake = now + kFileCheck;
        }
        // Recorded so that wakeBy can skip notifications that would not wake the watcher any
        // sooner.
        sleepsUntil_ = wake;
        if (wake) changed_.wait_until(lock, *wake);
        else changed_.wait(lock);
    }
}

}  // namespace media
