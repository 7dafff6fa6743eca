#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testkit {

// A FIFO planted where a store's file (or one of its journals) should be. Code that opens it as
// a file for reading waits for a writer forever; so once `patience` has passed, this peer opens
// the writing end itself whenever a reader is waiting there, and closes it at once: the reader
// is let go (it reads end-of-file) and the test fails on released() instead of hanging. It keeps
// watching the path it was planted at, so a FIFO that was moved aside in time is never touched.
// Planted for writers (a file the code appends to), it opens the reading end instead once
// `patience` has passed, keeps it open and reads whatever comes: a writer waiting to open it is
// let go, and released() says whether anything was written to it.
class PlantedFifo {
public:
    enum class Waiting { readers, writers };

    explicit PlantedFifo(std::filesystem::path path, std::chrono::milliseconds patience = std::chrono::seconds(5),
                         Waiting waiting = Waiting::readers)
        : path_(std::move(path)) {
        planted_ = ::mkfifo(path_.c_str(), 0600) == 0;
        watcher_ = std::thread([this, patience, waiting] {
            std::unique_lock lock(mutex_);
            if (stop_.wait_for(lock, patience, [this] { return stopping_; })) return;
            if (waiting == Waiting::writers) {
                letWritersGo(lock);
                return;
            }
            while (!stop_.wait_for(lock, std::chrono::milliseconds(20), [this] { return stopping_; })) {
                // Only the FIFO: a file made at the path since is never opened (closing a
                // descriptor of a database would drop the process's locks on it).
                struct stat info {};
                if (::lstat(path_.c_str(), &info) != 0 || !S_ISFIFO(info.st_mode)) continue;
                // Opens without waiting only when a reader has the FIFO open (ENXIO otherwise).
                const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    released_ = true;
                    ::close(fd);
                }
            }
        });
    }
    ~PlantedFifo() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        stop_.notify_all();
        watcher_.join();
    }
    PlantedFifo(const PlantedFifo&) = delete;
    PlantedFifo& operator=(const PlantedFifo&) = delete;

    bool planted() const { return planted_; }
    // True when some reader was found waiting on the FIFO and had to be let go.
    bool released() const { return released_; }

private:
    void letWritersGo(std::unique_lock<std::mutex>& lock) {
        int fd = -1;
        do {
            struct stat info {};
            if (fd < 0 && ::lstat(path_.c_str(), &info) == 0 && S_ISFIFO(info.st_mode))
                fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            char bytes[4096];
            while (fd >= 0 && ::read(fd, bytes, sizeof bytes) > 0) released_ = true;
        } while (!stop_.wait_for(lock, std::chrono::milliseconds(20), [this] { return stopping_; }));
        if (fd >= 0) ::close(fd);
    }

    std::filesystem::path path_;
    bool planted_ = false;
    std::atomic<bool> released_{false};
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopping_ = false;
    std::thread watcher_;
};

}  // namespace testkit
