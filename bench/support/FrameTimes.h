#pragma once
// Frames of the app's window as a 60 Hz display asks for them, each one's main-thread time:
// the step the benchmark takes (a scroll, a tap), the events that came since the last frame
// (answers, pictures), what changed in the window painted. A frame starts every 16.7 ms; what the main thread
// does between frames is in the next one. Prints the median, 99th percentile and worst frame,
// the frames over 16 and over 50 ms and the resident memory, with the load average, and the
// same figures of the main thread's CPU time in each frame, which a busy machine leaves as
// they are (its wall-clock frames include the time the thread waited for a core).

#include "support/Processes.h"

#include "platform/ui/AnimationClock.h"
#include "platform/ui/Window.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include <time.h>
#include <vector>

namespace benchsupport {

inline double residentMiB() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

// The frames of one scroll: each one's main-thread time.
class Frames {
    using Clock = std::chrono::steady_clock;
    static constexpr auto kFramePeriod = std::chrono::microseconds(16667);

public:
    explicit Frames(ui::Window& window) : window_(window) { next_ = Clock::now(); }
    ui::Window& window() const { return window_; }

    // One frame: `step` (the scroll), the events that came, what changed painted.
    template <class Step> void frame(Step&& step) {
        const auto start = Clock::now();
        const double cpuStart = threadCpuMs();
        step();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // Views let go (deleteLater) go now, as the app's event loop deletes them: outside
        // exec() processEvents keeps them, with their animations.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // What changed is painted now, as the display's frame asks for it (only what changed,
        // as the window system's paint would).
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        const auto end = Clock::now();
        times_.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        cpuTimes_.push_back(threadCpuMs() - cpuStart);
        next_ += kFramePeriod;
        if (next_ > end) std::this_thread::sleep_until(next_);
        else next_ = end;
    }

    std::size_t count() const { return times_.size(); }
    double worst() const { return times_.empty() ? 0 : *std::max_element(times_.begin(), times_.end()); }

    // Prints the figures under `what` and sets them as the benchmark's counters (prefixed with
    // `prefix` when one benchmark reports several kinds of frames).
    void report(benchmark::State& state, const std::string& what, const std::string& prefix = "") const {
        std::vector<double> sorted = times_;
        std::sort(sorted.begin(), sorted.end());
        std::vector<double> cpu = cpuTimes_;
        std::sort(cpu.begin(), cpu.end());
        const auto cpuAt = [&](double share) {
            if (cpu.empty()) return 0.0;
            const auto index = static_cast<std::size_t>(std::ceil(share * static_cast<double>(cpu.size()))) - 1;
            return cpu[std::min(index, cpu.size() - 1)];
        };
        const auto at = [&](double share) {
            if (sorted.empty()) return 0.0;
            const auto index = static_cast<std::size_t>(std::ceil(share * static_cast<double>(sorted.size()))) - 1;
            return sorted[std::min(index, sorted.size() - 1)];
        };
        const auto over = [&](double ms) { return std::count_if(sorted.begin(), sorted.end(), [&](double t) { return t > ms; }); };
        const double rss = residentMiB();
        const auto worstAt = static_cast<std::size_t>(std::max_element(times_.begin(), times_.end()) - times_.begin());
        state.counters[prefix + "frames"] = static_cast<double>(sorted.size());
        state.counters[prefix + "median_ms"] = at(0.5);
        state.counters[prefix + "p99_ms"] = at(0.99);
        state.counters[prefix + "worst_ms"] = sorted.empty() ? 0 : sorted.back();
        state.counters[prefix + "rss_MiB"] = rss;
        state.counters[prefix + "cpu_p99_ms"] = cpuAt(0.99);
        std::cout << what << ": " << sorted.size() << " frames; median " << at(0.5) << " ms, 99th percentile "
                  << at(0.99) << " ms, worst " << (sorted.empty() ? 0 : sorted.back()) << " ms (frame " << worstAt + 1
                  << "); over 16 ms: "
                  << over(16) << ", over 50 ms: " << over(50) << "; resident " << rss
                  << " MiB (goals: 99 % within 16 ms, none over 50 ms, at most 300 MB); animations running: "
                  << ui::AnimationClock::shared().runningCount() << "\n"
                  << "  main thread's CPU time per frame (what a loaded machine does not inflate): median "
                  << cpuAt(0.5) << " ms, 99th percentile " << cpuAt(0.99) << " ms, worst "
                  << (cpu.empty() ? 0 : cpu.back()) << " ms; over 16 ms: "
                  << std::count_if(cpu.begin(), cpu.end(), [](double t) { return t > 16; }) << "\n"
                  << "  load average: " << benchsupport::loadAverage() << std::endl;
    }

private:
    ui::Window& window_;
    std::vector<double> times_;
    std::vector<double> cpuTimes_;  // the main thread's CPU time in each frame
    Clock::time_point next_;

    static double threadCpuMs() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
    }
};

}  // namespace benchsupport
