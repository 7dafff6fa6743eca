#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

// Queues in the shape the app code expects: the main queue (the GUI thread's event
// loop), the global queue (a thread pool), groups and semaphores.
namespace dispatch {

using Work = std::function<void()>;

class Queue {
public:
    virtual ~Queue() = default;
    // Runs `work` later on this queue; never runs it inline.
    virtual void async(Work work) = 0;
};

// The GUI thread. Calls are queued in FIFO order, also when posted from the GUI thread itself.
Queue& main();
// A shared pool of worker threads.
Queue& global();

// Runs `work` on the main queue once `delay` has passed.
void asyncAfter(std::chrono::milliseconds delay, Work work);

// True on the GUI thread.
bool isMainThread();

// Tracks a set of pending tasks and runs callbacks once all of them have left.
class Group {
public:
    Group();
    void enter();
    void leave();
    // Runs `work` on `queue` when the count drops to zero (at once if it already is).
    void notify(Queue& queue, Work work);
    // Blocks until the count is zero or the timeout passes; true when it reached zero.
    bool wait(std::chrono::milliseconds timeout);

private:
    struct State;
    std::shared_ptr<State> state_;
};

class Semaphore {
public:
    explicit Semaphore(long initial = 0);
    void signal();
    void wait();
    // True when signalled before the timeout passed.
    bool waitFor(std::chrono::milliseconds timeout);

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    long count_;
};

}  // namespace dispatch
