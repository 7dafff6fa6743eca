#pragma once
// A scratch folder per benchmark program (under the system's temporary folder, named after the
// program and its process), and a main that runs the benchmarks and then removes it.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace benchsupport {

// Made on first use; the same folder for the whole run.
inline const std::filesystem::path& workFolder(const std::string& name) {
    static const std::filesystem::path folder = [&] {
        auto path = std::filesystem::temp_directory_path() /
                    ("trevanto-bench-" + name + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

// Runs the benchmarks named on the command line, then removes `folder` and all it holds.
inline int runAndRemove(int argc, char** argv, const std::filesystem::path& folder) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}

}  // namespace benchsupport
