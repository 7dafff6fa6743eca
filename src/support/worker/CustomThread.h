#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// A mutex with a condition variable, used as one lock: lock, unlock, wait, signal.
class ConditionLock {
public:
    void lock() { mutex_.lock(); }
    void unlock() { mutex_.unlock(); }
    // Must be called with the lock held; releases it while waiting and takes it again.
    void wait();
    void signal() { cv_.notify_one(); }

private:
    std::mutex mutex_;
    std::condition_variable_any cv_;
};

// A dedicated thread that runs closures one at a time, first in first out, until it is
// cancelled. `queue` and `paused` are changed by users while holding `condition`, followed
// by a signal (enqueue() and setPaused() do exactly that). Cancellation wins over queued
// work: after cancel(), the running closure finishes and the rest never run.
class CustomThread {
public:
    CustomThread() = default;
    ~CustomThread();  // cancels and waits for the thread to end
    CustomThread(const CustomThread&) = delete;
    CustomThread& operator=(const CustomThread&) = delete;

    void start();
    void cancel();
    bool isCancelled();
    // Waits until the thread has ended (after cancel()).
    void join();

    void enqueue(std::function<void()> work);
    void setPaused(bool value);

    ConditionLock condition;
    std::deque<std::function<void()>> queue;
    bool paused = false;

private:
    void main();

    std::thread thread_;
    bool cancelled_ = false;  // guarded by condition
};
