// Hostile JSON under the answer cap: 8 MiB of unclosed "[" and a million-deep closed nesting
// are refused before any tree is built, so the peak memory stays flat; a real-sized answer
// nested within the limit parses as before. `peak_growth_MiB` is how far the process's peak
// resident size grew while the benchmark ran (the input itself is made before).
#include "platform/json/Json.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <string>

namespace {

double peakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void parseAll(benchmark::State& state, const std::string& text, bool parses) {
    const double before = peakMiB();
    for (auto _ : state) {
        auto parsed = Json::parse(text);
        if (parsed.has_value() != parses) state.SkipWithError(parses ? "refused" : "parsed");
        benchmark::DoNotOptimize(parsed);
    }
    state.counters["peak_growth_MiB"] = peakMiB() - before;
}

void UnclosedArrays8MiB(benchmark::State& state) {
    parseAll(state, std::string(8u << 20, '['), false);
}
BENCHMARK(UnclosedArrays8MiB)->Unit(benchmark::kMillisecond);

void ClosedNestingMillionDeep(benchmark::State& state) {
    parseAll(state, std::string(1000000, '[') + std::string(1000000, ']'), false);
}
BENCHMARK(ClosedNestingMillionDeep)->Unit(benchmark::kMillisecond);

void CalendarAnswerAtTheLimit(benchmark::State& state) {
    std::string entries;
    for (int i = 0; i < 2000; ++i) {
        entries += std::string(entries.empty() ? "" : ",") + R"({"title":"Serie )" + std::to_string(i) +
                   R"(","url":"/serie/x","start":1700000000,"tags":[[[["a"]]]]})";
    }
    const std::string deep = std::string(Json::kMaxDepth - 2, '[') + std::string(Json::kMaxDepth - 2, ']');
    parseAll(state, R"({"result":[)" + entries + "," + deep + "]}", true);
}
BENCHMARK(CalendarAnswerAtTheLimit)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
