// The regular-expression time limit at its two ends: a runaway pattern on a short text must
// stop within about a second, and the descriptor's lazy scan over a page of 16 MiB must
// finish (well inside its larger allowance).
#include "support/regex/Regex.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string bigPage() {
    const std::string row = "<div class=\"row\"><a href=\"/x/123\">Enlace de prueba número</a> <span>texto</span></div>\n";
    std::string page;
    page.reserve(16u << 20);
    while (page.size() + row.size() < (16u << 20) - 64) page += row;
    page += "sources: [{file:\"https://cdn.example/v.mp4\"}]";
    return page;
}

void RunawayPatternStops(benchmark::State& state) {
    const re::RegexObject regex("(x+x+)+y");
    const std::string text = std::string(32, 'x') + "!";
    for (auto _ : state) benchmark::DoNotOptimize(regex.firstMatch(text));
}
BENCHMARK(RunawayPatternStops)->Unit(benchmark::kMillisecond)->Iterations(3);

void LazyScanOver16MiB(benchmark::State& state) {
    const re::RegexObject regex("[\\s\\S]*?file:\"([^\"]+)\"");
    const std::string page = bigPage();
    for (auto _ : state) {
        auto match = regex.anchoredMatch(page);
        if (!match) state.SkipWithError("the scan timed out");
        benchmark::DoNotOptimize(match);
    }
}
BENCHMARK(LazyScanOver16MiB)->Unit(benchmark::kMillisecond)->Iterations(3);

void AllAnchorsOf16MiB(benchmark::State& state) {
    const re::RegexObject regex("(?s)<a .*?</a>");
    const std::string page = bigPage();
    for (auto _ : state) {
        auto matches = regex.allMatches(page);
        if (matches.empty()) state.SkipWithError("the walk timed out");
        benchmark::DoNotOptimize(matches);
    }
}
BENCHMARK(AllAnchorsOf16MiB)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
