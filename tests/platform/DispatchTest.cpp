#include "EventLoop.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/SerialQueue.h"

#include <gtest/gtest.h>

#include <QThreadPool>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

TEST(Dispatch, MainQueueRunsLaterInFifoOrderAlsoFromTheMainThread) {
    std::vector<int> order;
    dispatch::main().async([&] {
        order.push_back(1);
        dispatch::main().async([&] { order.push_back(3); });
    });
    dispatch::main().async([&] { order.push_back(2); });
    EXPECT_TRUE(order.empty());  // never inline
    ASSERT_TRUE(testkit::waitUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(Dispatch, GlobalWorkHopsBackToTheMainThread) {
    std::atomic<bool> onWorker{false};
    bool backOnMain = false;
    dispatch::global().async([&] {
        onWorker = !dispatch::isMainThread();
        dispatch::main().async([&] { backOnMain = dispatch::isMainThread(); });
    });
    ASSERT_TRUE(testkit::waitUntil([&] { return backOnMain; }));
    EXPECT_TRUE(onWorker);
}

TEST(Dispatch, SerialQueueRunsOneItemAtATimeInQueueOrderOffTheMainThread) {
    // Items queued from the main thread and from the items themselves (a drain that ends while
    // another is queued): each starts after the one before it ended, never on the main thread.
    auto queue = std::make_unique<dispatch::SerialQueue>();
    std::mutex mutex;
    std::vector<int> order;
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false}, onMain{false};
    auto item = [&](int n) {
        return [&, n] {
            if (running.fetch_add(1) != 0) overlapped = true;
            if (dispatch::isMainThread()) onMain = true;
            std::this_thread::sleep_for(std::chrono::microseconds(n % 7 * 100));
            {
                std::lock_guard lock(mutex);
                order.push_back(n);
            }
            running.fetch_sub(1);
        };
    };
    constexpr int kItems = 200;
    for (int n = 0; n < kItems; ++n) {
        queue->async(item(n));
        // Now and then the queue runs dry before the next item comes.
        if (n % 50 == 49) {
            ASSERT_TRUE(testkit::waitUntil([&] {
                std::lock_guard lock(mutex);
                return static_cast<int>(order.size()) == n + 1;
            }));
        }
    }
    // The queue may go before its items have run; they still run, in order.
    queue.reset();
    ASSERT_TRUE(testkit::waitUntil([&] {
        std::lock_guard lock(mutex);
        return static_cast<int>(order.size()) == kItems;
    }));
    std::vector<int> expected(kItems);
    for (int n = 0; n < kItems; ++n) expected[static_cast<std::size_t>(n)] = n;
    std::lock_guard lock(mutex);
    EXPECT_EQ(order, expected);
    EXPECT_FALSE(overlapped);
    EXPECT_FALSE(onMain);
}

TEST(Dispatch, AsyncAfterWaitsForItsDelay) {
    bool ran = false;
    dispatch::asyncAfter(50ms, [&] { ran = true; });
    testkit::pumpFor(10ms);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(testkit::waitUntil([&] { return ran; }));
}

TEST(Dispatch, GroupNotifiesOnceEveryTaskHasLeft) {
    dispatch::Group group;
    std::atomic<int> done{0};
    bool notified = false;
    for (int i = 0; i < 4; ++i) {
        group.enter();
        dispatch::global().async([&] {
            ++done;
            group.leave();
        });
    }
    group.notify(dispatch::main(), [&] { notified = true; });
    ASSERT_TRUE(testkit::waitUntil([&] { return notified; }));
    EXPECT_EQ(done, 4);

    bool emptyNotified = false;  // an empty group notifies at once
    dispatch::Group().notify(dispatch::main(), [&] { emptyNotified = true; });
    EXPECT_TRUE(testkit::waitUntil([&] { return emptyNotified; }));
}

// The last leave() may still be running when the waiter sees the count reach zero and frees
// the group (or the semaphore), so neither may touch its object after letting the waiter go.
TEST(Dispatch, GroupAndSemaphoreMayGoAwayAsSoonAsTheirWaitReturns) {
    for (int i = 0; i < 2000; ++i) {
        auto group = std::make_unique<dispatch::Group>();
        group->enter();
        dispatch::Group* raw = group.get();
        dispatch::global().async([raw] { raw->leave(); });
        ASSERT_TRUE(group->wait(5s));
        group.reset();

        auto semaphore = std::make_unique<dispatch::Semaphore>();
        dispatch::Semaphore* signalled = semaphore.get();
        dispatch::global().async([signalled] { signalled->signal(); });
        ASSERT_TRUE(semaphore->waitFor(5s));
        semaphore.reset();
    }
    // Every worker has finished with its object before the next test.
    QThreadPool::globalInstance()->waitForDone();
}

TEST(Dispatch, SemaphoreBlocksUntilSignalled) {
    dispatch::Semaphore semaphore;
    EXPECT_FALSE(semaphore.waitFor(10ms));
    std::thread signaller([&] { semaphore.signal(); });
    EXPECT_TRUE(semaphore.waitFor(5s));
    signaller.join();
}
