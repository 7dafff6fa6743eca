/*
 * Drives the calling thread's Qt event loop in short slices for tests, either until a condition
 * holds, for a fixed time, or until a marker posted to the main dispatch queue has run.
 */
#include "EventLoop.h"

#include "platform/dispatch/Dispatch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <memory>

namespace testkit {

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        // The condition is checked once more at the deadline, so a change made by the last pump
        // still counts.
        if (timer.elapsed() >= timeout.count()) return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents();
        QThread::msleep(1);
    }
    return true;
}

void pumpFor(std::chrono::milliseconds duration) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < duration.count()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

bool mainQueuePassed(std::chrono::milliseconds timeout) {
    // The flag is shared so it outlives this call when the posted block runs only after a timeout.
    auto reached = std::make_shared<bool>(false);
    dispatch::main().async([reached] { *reached = true; });
    return waitUntil([&] { return *reached; }, timeout);
}

}  // namespace testkit
