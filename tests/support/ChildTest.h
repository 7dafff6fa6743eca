#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace testkit {

// How a child test program ended.
struct ChildEnd {
    // False when it was still running at the deadline (it is then killed).
    bool ended = false;
    // Its exit status when it exited (-1 when killed by a signal).
    int exitStatus = -1;
    // What it wrote on standard output and standard error.
    std::string output;
};

// Runs this test program again with `--gtest_filter=<filter>` and the current environment plus
// `environment` (name, value), for a test that must change what a process cannot change back
// (its hard limits, say). Waits up to `deadline` for it to end and kills it past that.
ChildEnd runChildTest(const std::string& filter, const std::vector<std::pair<std::string, std::string>>& environment,
                      std::chrono::milliseconds deadline);

}  // namespace testkit
