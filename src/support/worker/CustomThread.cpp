/*
 * Runs closures queued from any thread on one worker thread. Every shared field is changed under
 * the single ConditionLock, and each change is followed by a signal that wakes the worker in
 * main().
 */
#include "support/worker/CustomThread.h"

void ConditionLock::wait() {
    // The caller holds mutex_ through lock(); condition_variable_any waits on it directly.
    cv_.wait(mutex_);
}

CustomThread::~CustomThread() {
    // Cancels before joining, so a worker waiting for work wakes and returns; queued closures are
    // dropped.
    cancel();
    join();
}

void CustomThread::start() {
    condition.lock();
    // A thread that ended but was not joined is still joinable, so start() after cancel() starts
    // nothing new.
    if (!thread_.joinable()) thread_ = std::thread([this] { main(); });
    condition.signal();
    condition.unlock();
}

void CustomThread::cancel() {
    condition.lock();
    cancelled_ = true;
    condition.signal();
    condition.unlock();
}

bool CustomThread::isCancelled() {
    condition.lock();
    bool value = cancelled_;
    condition.unlock();
    return value;
}

void CustomThread::join() {
    // Joining from the worker itself would throw, so a destructor or join() run inside a closure
    // just skips it.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void CustomThread::enqueue(std::function<void()> work) {
    condition.lock();
    queue.push_back(std::move(work));
    condition.signal();
    condition.unlock();
}

void CustomThread::setPaused(bool value) {
    condition.lock();
    paused = value;
    condition.signal();
    condition.unlock();
}

void CustomThread::main() {
    for (;;) {
        condition.lock();
        while (!((!queue.empty() && !paused) || cancelled_)) condition.wait();
        if (cancelled_) {
            condition.unlock();
            return;
        }
        auto work = std::move(queue.front());
        queue.pop_front();
        // The lock is released before running, so a closure may call enqueue() or cancel() without
        // deadlocking on the non-recursive mutex.
        condition.unlock();
        work();
    }
}
