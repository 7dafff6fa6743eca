#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace testkit {

// While one lives, another thread of this process holds the dynamic loader's lock, as a library
// being loaded holds it (it loads a test library whose constructor waits). The constructor
// returns once the lock is held. The hold ends at release(), at the latest `limit` after it
// began (so a test whose thread waits for the loader ends instead of hanging), or at
// destruction. A library is loaded once a process: one LoaderHeld a process (runChildTest).
class LoaderHeld {
public:
    explicit LoaderHeld(std::chrono::milliseconds limit);
    ~LoaderHeld();
    LoaderHeld(const LoaderHeld&) = delete;
    LoaderHeld& operator=(const LoaderHeld&) = delete;

    void release();
    // Whether the hold has ended (by release() or by the limit).
    bool released() const { return released_.load(); }

private:
    int signal_[2] = {-1, -1};
    int release_[2] = {-1, -1};
    std::atomic<bool> released_{false};
    std::mutex mutex_;
    std::condition_variable releasedChanged_;
    std::thread loader_;
    std::thread limit_;
};

}  // namespace testkit
