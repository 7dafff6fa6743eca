#include "platform/dispatch/SerialQueue.h"

#include <deque>
#include <mutex>

namespace dispatch {

struct SerialQueue::State {
    std::mutex mutex;
    std::deque<Work> items;
    bool draining = false;  // a task on the global queue runs the items

    // Runs the items until none is left; the last one out ends the drain under the lock, so
    // an item queued meanwhile either finds the drain still running or starts a new one.
    static void drain(const std::shared_ptr<State>& state) {
        while (true) {
            Work work;
            {
                std::lock_guard lock(state->mutex);
                if (state->items.empty()) {
                    state->draining = false;
                    return;
                }
                work = std::move(state->items.front());
                state->items.pop_front();
            }
            if (work) work();
        }
    }
};

SerialQueue::SerialQueue() : state_(std::make_shared<State>()) {}

SerialQueue::~SerialQueue() = default;

void SerialQueue::async(Work work) {
    {
        std::lock_guard lock(state_->mutex);
        state_->items.push_back(std::move(work));
        if (state_->draining) return;
        state_->draining = true;
    }
    global().async([state = state_] { State::drain(state); });
}

}  // namespace dispatch
