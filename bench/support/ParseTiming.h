#pragma once

// What the page benchmarks measure against: libxml2's bare parse of the same bytes, and this
// thread's CPU clock for jobs timed in turn within one iteration.

#include <benchmark/benchmark.h>
#include <libxml/HTMLparser.h>

#include <ctime>
#include <string>

namespace bench {

inline constexpr int kBareParseOptions =
    HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET;

// Parses `html` into a libxml2 tree and frees it, nothing more.
inline void bareParse(const std::string& html) {
    htmlDocPtr doc = htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, "UTF-8", kBareParseOptions);
    benchmark::DoNotOptimize(doc);
    xmlFreeDoc(doc);
}

inline double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace bench
