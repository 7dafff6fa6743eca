#pragma once
// The title store queue (site/TitleStoreQueue.h) as tests wait for it and hold it.

#include "EventLoop.h"

#include "site/TitleStoreQueue.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace testkit {

// Pumps the event loop until the title store queue has run everything queued on it before
// this call and the main queue has run what that work handed on; true when both happened.
inline bool titleStoresPassed(std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    auto reached = std::make_shared<std::atomic<bool>>(false);
    site::titleStoreQueue().async([reached] { *reached = true; });
    return waitUntil([&] { return reached->load(); }, timeout) && mainQueuePassed(timeout);
}

// Holds the title store queue while it lives (or until release()): work queued on it waits
// behind an item that blocks until then. `started()` tells that the queue has reached it.
class TitleStoresHeld {
public:
    TitleStoresHeld() : state_(std::make_shared<State>()) {
        site::titleStoreQueue().async([state = state_] {
            std::unique_lock lock(state->mutex);
            state->started = true;
            state->changed.wait_for(lock, std::chrono::seconds(60), [&] { return state->released; });
        });
    }
    ~TitleStoresHeld() { release(); }
    TitleStoresHeld(const TitleStoresHeld&) = delete;
    TitleStoresHeld& operator=(const TitleStoresHeld&) = delete;

    bool started() const {
        std::lock_guard lock(state_->mutex);
        return state_->started;
    }
    void release() {
        std::lock_guard lock(state_->mutex);
        state_->released = true;
        state_->changed.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool started = false;
        bool released = false;
    };
    std::shared_ptr<State> state_;
};

}  // namespace testkit
