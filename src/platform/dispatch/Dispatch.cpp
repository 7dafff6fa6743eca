#include "platform/dispatch/Dispatch.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <vector>

namespace dispatch {
namespace {

class MainQueue final : public Queue {
public:
    void async(Work work) override {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return;  // no event loop: nothing will ever run it
        QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
    }
};

class GlobalQueue final : public Queue {
public:
    void async(Work work) override {
        QThreadPool::globalInstance()->start(std::move(work));
    }
};

}  // namespace

Queue& main() {
    static MainQueue queue;
    return queue;
}

Queue& global() {
    static GlobalQueue queue;
    return queue;
}

bool isMainThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void asyncAfter(std::chrono::milliseconds delay, Work work) {
    // Timers belong to the thread that starts them, so start this one on the GUI thread.
    main().async([delay, work = std::move(work)]() mutable {
        QTimer::singleShot(delay, QCoreApplication::instance(), std::move(work));
    });
}

struct Group::State {
    std::mutex mutex;
    std::condition_variable cv;
    long count = 0;
    std::vector<std::pair<Queue*, Work>> waiting;
};

Group::Group() : state_(std::make_shared<State>()) {}

void Group::enter() {
    std::lock_guard lock(state_->mutex);
    ++state_->count;
}

void Group::leave() {
    std::vector<std::pair<Queue*, Work>> ready;
    {
        // Woken under the lock: once it is released, a waiter may free the group, so nothing
        // of it is touched after that.
        std::lock_guard lock(state_->mutex);
        if (state_->count > 0) --state_->count;
        if (state_->count == 0) ready.swap(state_->waiting);
        state_->cv.notify_all();
    }
    for (auto& [queue, work] : ready) queue->async(std::move(work));
}

void Group::notify(Queue& queue, Work work) {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->count > 0) {
            state_->waiting.emplace_back(&queue, std::move(work));
            return;
        }
    }
    queue.async(std::move(work));
}

bool Group::wait(std::chrono::milliseconds timeout) {
    std::unique_lock lock(state_->mutex);
    return state_->cv.wait_for(lock, timeout, [this] { return state_->count == 0; });
}

Semaphore::Semaphore(long initial) : count_(initial) {}

void Semaphore::signal() {
    // Woken under the lock, as the waiter may free the semaphore as soon as it has it.
    std::lock_guard lock(mutex_);
    ++count_;
    cv_.notify_one();
}

void Semaphore::wait() {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [this] { return count_ > 0; });
    --count_;
}

bool Semaphore::waitFor(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    if (!cv_.wait_for(lock, timeout, [this] { return count_ > 0; })) return false;
    --count_;
    return true;
}

}  // namespace dispatch
