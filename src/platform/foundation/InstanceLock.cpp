#include "platform/foundation/InstanceLock.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A record is a line of a few words: nothing larger is read.
constexpr std::size_t kMaxRecordBytes = 256;

std::string firstLineOf(const std::string& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// This boot's id, "-" where it cannot be read.
std::string bootId() {
    const std::string id = firstLineOf("/proc/sys/kernel/random/boot_id");
    return id.empty() || id.find_first_of(" \t") != std::string::npos ? "-" : id;
}

// When process `pid` started (clock ticks after boot, field 22 of its stat), if it can be read.
std::optional<std::string> startOf(const std::string& pid) {
    const std::string stat = firstLineOf("/proc/" + pid + "/stat");
    // The name (field 2) is in parentheses and may hold anything: the fields follow the last one.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    for (int index = 3; index <= 22 && (fields >> field); ++index) {
        if (index == 22) return field;
    }
    return std::nullopt;
}

// Whether process `pid` has ended and waits to be reaped (a zombie) or is being taken away: it
// runs no more and holds nothing, whatever its id and start say.
bool hasEnded(const std::string& pid) {
    const std::string stat = firstLineOf("/proc/" + pid + "/stat");
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return false;
    std::istringstream fields(stat.substr(close + 1));
    std::string state;
    return (fields >> state) && (state == "Z" || state == "X" || state == "x");
}

std::string readRecord(int fd) {
    char bytes[kMaxRecordBytes];
    const ssize_t got = ::pread(fd, bytes, sizeof bytes, 0);
    return got > 0 ? std::string(bytes, static_cast<std::size_t>(got)) : std::string();
}

bool writeRecord(int fd, const std::string& record) {
    return ::pwrite(fd, record.data(), record.size(), 0) == static_cast<ssize_t>(record.size()) &&
           ::ftruncate(fd, static_cast<off_t>(record.size())) == 0;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

std::string InstanceLock::ownRecord() {
    const std::string pid = std::to_string(::getpid());
    return pid + " " + startOf(pid).value_or("0") + " " + bootId() + "\n";
}

bool InstanceLock::namesRunningProcess(const std::string& record) {
    std::istringstream words(record);
    std::string pidText, start, boot;
    if (!(words >> pidText >> start >> boot)) return false;
    if (pidText.empty() || pidText.size() > 9 || pidText.find_first_not_of("0123456789") != std::string::npos) return false;
    const pid_t pid = static_cast<pid_t>(std::stoi(pidText));
    if (pid <= 0) return false;
    // Process ids start again at every boot.
    if (const std::string now = bootId(); boot != "-" && now != "-" && boot != now) return false;
    if (::kill(pid, 0) != 0 && errno != EPERM) return false;
    if (hasEnded(pidText)) return false;
    // A process of that id that started at another time is not the one that wrote the record.
    if (start != "0") {
        if (const auto running = startOf(pidText); running && *running != start) return false;
    }
    return true;
}

InstanceLock::InstanceLock(std::string path) : path_(std::move(path)) {
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd_ < 0) {
        fail("cannot open it", errno);
        return;
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        fail("it is no regular file", 0);
        return;
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        // An instance that could not lock keeps the file by its record alone.
        if (namesRunningProcess(readRecord(fd_))) {
            ::close(fd_);
            fd_ = -1;
            state_ = State::heldElsewhere;
            return;
        }
        // The record is for those that cannot lock: the lock holds without it.
        writeRecord(fd_, ownRecord());
        state_ = State::held;
        return;
    }
    const int error = errno;
    ::close(fd_);
    fd_ = -1;
    if (error == EWOULDBLOCK) {
        state_ = State::heldElsewhere;
        return;
    }
    // No lock on this file system: the record decides.
    takeByRecord();
}

InstanceLock::~InstanceLock() {
    if (fd_ < 0) return;
    struct stat held {}, named {};
    // Only this lock's own file is cleared: one put in its place is another's.
    if (state_ == State::held && ::fstat(fd_, &held) == 0 && ::stat(path_.c_str(), &named) == 0 && sameFile(held, named))
        (void)::ftruncate(fd_, 0);
    ::close(fd_);
}

void InstanceLock::fail(const std::string& what, int error) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    state_ = State::unavailable;
    reason_ = error != 0 ? what + ": " + std::strerror(error) : what;
}

void InstanceLock::takeByRecord() {
    std::string fresh = path_ + ".XXXXXX";
    const int freshFd = ::mkostemp(fresh.data(), O_CLOEXEC);
    if (freshFd < 0) {
        fail("cannot write a record beside it", errno);
        return;
    }
    const std::string aside = fresh + ".old";
    auto giveUp = [&](const std::string& what, int error) {
        ::close(freshFd);
        ::unlink(fresh.c_str());
        fail(what, error);
    };
    if (!writeRecord(freshFd, ownRecord())) {
        giveUp("cannot write a record beside it", errno);
        return;
    }
    // Each round either puts the record in place, finds a running holder, or takes away one
    // stale file; a few rounds are enough unless others keep changing the file.
    for (int round = 0; round < 8; ++round) {
        // A link is made only where no file is: never over another's record.
        if (::link(fresh.c_str(), path_.c_str()) == 0) {
            ::unlink(fresh.c_str());
            fd_ = freshFd;
            state_ = State::held;
            return;
        }
        if (errno != EEXIST) {
            giveUp("cannot put a record in place", errno);
            return;
        }
        const int seen = ::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (seen < 0) {
            if (errno == ENOENT) continue;
            giveUp("cannot open it", errno);
            return;
        }
        struct stat seenInfo {};
        if (::fstat(seen, &seenInfo) != 0 || !S_ISREG(seenInfo.st_mode)) {
            ::close(seen);
            giveUp("it is no regular file", 0);
            return;
        }
        if (namesRunningProcess(readRecord(seen))) {
            ::close(seen);
            ::close(freshFd);
            ::unlink(fresh.c_str());
            state_ = State::heldElsewhere;
            return;
        }
        // Stale: moved to a name of this lock's own, then removed only when it is the file that
        // was judged (held open meanwhile, so its inode is not another's). A record that another
        // process put in place meanwhile goes back.
        if (::rename(path_.c_str(), aside.c_str()) != 0) {
            const int error = errno;
            ::close(seen);
            if (error == ENOENT) continue;
            giveUp("cannot move a stale record", error);
            return;
        }
        struct stat asideInfo {};
        const bool judged = ::stat(aside.c_str(), &asideInfo) == 0 && sameFile(asideInfo, seenInfo);
        ::close(seen);
        if (!judged) (void)::link(aside.c_str(), path_.c_str());
        ::unlink(aside.c_str());
    }
    giveUp("it keeps changing", 0);
}
