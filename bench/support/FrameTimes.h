#pragma once
// Frames of the app's window as a display asks for them (60 Hz unless another rate is given),
// each one's main-thread time: the step the benchmark takes (a scroll, a tap), the events that
// came since the last frame (answers, pictures), what changed in the window painted. A frame
// starts every period (16.7 ms at 60 Hz, 8.3 ms at 120 Hz); what the main thread does between
// frames is in the next one. Prints the median, 99th percentile and worst frame, the frames
// over the period and over the rate's limit (50 ms at 60 Hz, 33 ms at 120 Hz) and the resident
// memory, with the load average, and the same figures of the main thread's CPU time in each
// frame, which a busy machine leaves as they are (its wall-clock frames include the time the
// thread waited for a core). At 120 Hz it also prints one line for scripts:
//   scroll-120: case=<name> frames=<n> p99_ms=<x> worst_ms=<x> cpu_p99_ms=<x> rss_mib=<x> load=<1-min load>
//
// To look into single frames:
// - TREVANTO_BENCH_FRAME_DETAIL=<ms>: every frame longer than that is printed on the error
//   output as it ends: its number, its start on CLOCK_MONOTONIC (the clock of
//   `perf record -k CLOCK_MONOTONIC`), its wall, user and system time, the page faults and the
//   voluntary and involuntary switches of the main thread.
// - TREVANTO_BENCH_CALLGRIND_FRAMES=<n,m,...>: under `valgrind --tool=callgrind
//   --collect-atstart=no`, only these frames (numbered as the report numbers them) are counted.

#include "support/Processes.h"

#include "platform/ui/core/AnimationClock.h"
#include "platform/ui/controllers/Window.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include <sys/resource.h>
#include <time.h>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define TREVANTO_TOGGLE_CALLGRIND() CALLGRIND_TOGGLE_COLLECT
#else
#define TREVANTO_TOGGLE_CALLGRIND() ((void)0)
#endif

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

public:
    explicit Frames(ui::Window& window, int hertz = 60)
        : window_(window), hertz_(hertz), period_(std::chrono::microseconds(1000000 / hertz)) {
        next_ = Clock::now();
    }
    ui::Window& window() const { return window_; }
    int hertz() const { return hertz_; }

    // One frame: `step` (the scroll), the events that came, what changed painted.
    template <class Step> void frame(Step&& step) {
        const bool counted = countedByCallgrind(times_.size() + 1);
        if (counted) TREVANTO_TOGGLE_CALLGRIND();
        rusage usageStart{};
        if (detailOver_ >= 0) getrusage(RUSAGE_THREAD, &usageStart);
        timespec monotonicStart{};
        clock_gettime(CLOCK_MONOTONIC, &monotonicStart);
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
        if (counted) TREVANTO_TOGGLE_CALLGRIND();
        times_.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        cpuTimes_.push_back(threadCpuMs() - cpuStart);
        if (detailOver_ >= 0 && times_.back() > detailOver_) printDetail(usageStart, monotonicStart);
        next_ += period_;
        if (next_ > end) std::this_thread::sleep_until(next_);
        else next_ = end;
    }

    std::size_t count() const { return times_.size(); }
    double worst() const { return times_.empty() ? 0 : *std::max_element(times_.begin(), times_.end()); }

    // Prints the figures under `what` and sets them as the benchmark's counters (prefixed with
    // `prefix` when one benchmark reports several kinds of frames); at 120 Hz also the line for
    // scripts, of the case `name`.
    void report(benchmark::State& state, const std::string& what, const std::string& prefix = "",
                const std::string& name = "") const {
        std::vector<double> sorted = times_;
        std::sort(sorted.begin(), sorted.end());
        std::vector<double> cpu = cpuTimes_;
        std::sort(cpu.begin(), cpu.end());
        const auto percentile = [](const std::vector<double>& values, double share) {
            if (values.empty()) return 0.0;
            const auto index = static_cast<std::size_t>(std::ceil(share * static_cast<double>(values.size()))) - 1;
            return values[std::min(index, values.size() - 1)];
        };
        const auto at = [&](double share) { return percentile(sorted, share); };
        const auto cpuAt = [&](double share) { return percentile(cpu, share); };
        const auto over = [&](double ms) { return std::count_if(sorted.begin(), sorted.end(), [&](double t) { return t > ms; }); };
        const double budget = 1000.0 / hertz_;
        const double limit = hertz_ >= 120 ? 33 : 50;
        const double rss = residentMiB();
        const double worst = sorted.empty() ? 0 : sorted.back();
        const auto worstAt = static_cast<std::size_t>(std::max_element(times_.begin(), times_.end()) - times_.begin());
        state.counters[prefix + "frames"] = static_cast<double>(sorted.size());
        state.counters[prefix + "median_ms"] = at(0.5);
        state.counters[prefix + "p99_ms"] = at(0.99);
        state.counters[prefix + "worst_ms"] = worst;
        state.counters[prefix + "rss_MiB"] = rss;
        state.counters[prefix + "cpu_p99_ms"] = cpuAt(0.99);
        std::cout << what << " at " << hertz_ << " Hz: " << sorted.size() << " frames; median " << at(0.5)
                  << " ms, 99th percentile " << at(0.99) << " ms, worst " << worst << " ms (frame " << worstAt + 1
                  << "); over " << budget << " ms: " << over(budget) << ", over " << limit << " ms: " << over(limit)
                  << "; resident " << rss << " MiB (goals: 99 % within " << budget << " ms, none over " << limit
                  << " ms, at most 300 MB); animations running: " << ui::AnimationClock::shared().runningCount() << "\n"
                  << "  main thread's CPU time per frame (what a loaded machine does not inflate): median "
                  << cpuAt(0.5) << " ms, 99th percentile " << cpuAt(0.99) << " ms, worst "
                  << (cpu.empty() ? 0 : cpu.back()) << " ms; over " << budget << " ms: "
                  << std::count_if(cpu.begin(), cpu.end(), [&](double t) { return t > budget; }) << "\n"
                  << "  load average: " << benchsupport::loadAverage() << std::endl;
        if (hertz_ == 120) {
            const std::string load = benchsupport::loadAverage();
            std::cout << "scroll-120: case=" << (name.empty() ? prefix : name) << " frames=" << sorted.size()
                      << " p99_ms=" << at(0.99) << " worst_ms=" << worst << " cpu_p99_ms=" << cpuAt(0.99)
                      << " rss_mib=" << rss << " load=" << load.substr(0, load.find(' ')) << std::endl;
        }
    }

private:
    static double milliseconds(const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; }

    static bool countedByCallgrind(std::size_t number) {
        // ",n,m," holds ",n," for each number listed.
        static const std::string frames = [] {
            const char* listed = std::getenv("TREVANTO_BENCH_CALLGRIND_FRAMES");
            std::string all;
            if (listed) all.append(",").append(listed).append(",");
            return all;
        }();
        if (frames.empty()) return false;
        std::string key(",");
        key.append(std::to_string(number)).append(",");
        return frames.find(key) != std::string::npos;
    }

    void printDetail(const rusage& start, const timespec& monotonicStart) const {
        rusage end{};
        getrusage(RUSAGE_THREAD, &end);
        char started[32];
        std::snprintf(started, sizeof started, "%lld.%09ld", static_cast<long long>(monotonicStart.tv_sec), monotonicStart.tv_nsec);
        std::cerr << "frame " << times_.size() << " at " << started << ": " << times_.back() << " ms, user "
                  << milliseconds(end.ru_utime) - milliseconds(start.ru_utime) << " ms, system "
                  << milliseconds(end.ru_stime) - milliseconds(start.ru_stime) << " ms, page faults "
                  << end.ru_minflt - start.ru_minflt << " (+" << end.ru_majflt - start.ru_majflt << " major), switches "
                  << end.ru_nvcsw - start.ru_nvcsw << " waiting / " << end.ru_nivcsw - start.ru_nivcsw << " pre-empted\n";
    }

    ui::Window& window_;
    int hertz_;
    std::chrono::microseconds period_;
    const double detailOver_ = std::getenv("TREVANTO_BENCH_FRAME_DETAIL") ? std::atof(std::getenv("TREVANTO_BENCH_FRAME_DETAIL")) : -1;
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
