#include "EventLoop.h"
#include "platform/ui/core/AnimationClock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <memory>
#include <thread>

// A clock first touched by a worker thread must still tick: it lives on the GUI thread, and
// animations added from the worker run their steps and completion there.
TEST(AnimationClock, FirstUsedOffTheGuiThreadStillRunsOnIt) {
    std::unique_ptr<ui::AnimationClock> clock;
    std::atomic<bool> finished{false};
    std::atomic<bool> stepsOnGui{true};
    std::atomic<int> steps{0};
    QThread* gui = QCoreApplication::instance()->thread();
    ui::AnimationClock::Id id = 0;
    std::thread worker([&] {
        clock = std::make_unique<ui::AnimationClock>();
        id = clock->add(
            0.05, 0, ui::Curve::linear,
            [&](double) {
                ++steps;
                if (QThread::currentThread() != gui) stepsOnGui = false;
            },
            [&](bool done) {
                if (QThread::currentThread() != gui) stepsOnGui = false;
                finished = done;
            });
    });
    worker.join();
    EXPECT_EQ(clock->thread(), gui);
    EXPECT_NE(id, 0u);
    ASSERT_TRUE(testkit::waitUntil([&] { return finished.load(); }, std::chrono::seconds(5)));
    EXPECT_GE(steps.load(), 1);
    EXPECT_TRUE(stepsOnGui.load());
    EXPECT_EQ(clock->runningCount(), 0u);

    // A cancel from a worker reaches the GUI thread too, and the completion says unfinished.
    std::optional<bool> cancelled;
    const auto endless = clock->add(1.0, 0, ui::Curve::linear, {}, [&](bool done) { cancelled = done; }, true);
    std::thread canceller([&] { clock->cancel(endless); });
    canceller.join();
    ASSERT_TRUE(testkit::waitUntil([&] { return cancelled.has_value(); }, std::chrono::seconds(5)));
    EXPECT_FALSE(*cancelled);
    EXPECT_FALSE(clock->isRunning(endless));
}
