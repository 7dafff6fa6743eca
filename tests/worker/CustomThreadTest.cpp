/*
 * Tests CustomThread's queue. Closures enqueued before start run in order, one at a time, and
 * setPaused holds work back until it is cleared. cancel ends the thread whether it is idle, busy
 * or paused, and queued work that has not begun is not run. Waits use testkit polling helpers.
 */
#include "EventLoop.h"
#include "support/worker/CustomThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

using namespace std::chrono_literals;

TEST(CustomThread, RunsQueuedClosuresInOrderOneAtATime) {
    CustomThread thread;
    std::mutex mutex;
    std::vector<int> order;
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    for (int i = 0; i < 3; ++i) {
        thread.enqueue([&, i] {
            // running goes up on entry and down on exit, so any value above one means two closures
            // overlapped.
            if (++running > 1) overlapped = true;
            std::lock_guard lock(mutex);
            order.push_back(i);
            --running;
        });
    }
    thread.start();
    ASSERT_TRUE(testkit::waitUntil([&] { std::lock_guard lock(mutex); return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(overlapped);
}

TEST(CustomThread, PausedHoldsWorkBack) {
    CustomThread thread;
    std::atomic<int> ran{0};
    thread.setPaused(true);
    thread.start();
    thread.enqueue([&] { ++ran; });
    testkit::pumpFor(50ms);
    EXPECT_EQ(ran, 0);
    thread.setPaused(false);
    EXPECT_TRUE(testkit::waitUntil([&] { return ran == 1; }));
}

TEST(CustomThread, CancelEndsTheThreadAndDropsQueuedWork) {
    {  // waiting on an empty queue
        CustomThread thread;
        thread.start();
        thread.cancel();
        thread.join();
        EXPECT_TRUE(thread.isCancelled());
    }
    {  // with work queued behind a running closure
        CustomThread thread;
        std::atomic<bool> release{false};
        std::atomic<bool> started{false};
        std::atomic<int> later{0};
        // This closure blocks until release is set, so cancel arrives while it runs and the second
        // closure is still queued.
        thread.enqueue([&] {
            started = true;
            while (!release) std::this_thread::sleep_for(1ms);
        });
        thread.enqueue([&] { ++later; });
        thread.start();
        ASSERT_TRUE(testkit::waitUntil([&] { return started.load(); }));
        thread.cancel();
        release = true;
        thread.join();
        EXPECT_EQ(later, 0);
    }
    {  // while paused
        CustomThread thread;
        thread.setPaused(true);
        thread.enqueue([] {});
        thread.start();
        thread.cancel();
        thread.join();
        // While paused, the closure was never taken off the queue, so it is still there after
        // join.
        EXPECT_EQ(thread.queue.size(), 1u);
    }
}
