#pragma once
// The demo world in a process of its own, its service addresses set in this process's
// environment while it runs, stopped when this goes. The app reads the addresses once, so a
// benchmark keeps one for its whole run.

#include "support/Processes.h"

#include "world/EnvironmentFile.h"

#include <chrono>
#include <filesystem>
#include <string>

#include <signal.h>

namespace benchsupport {

class DemoWorldProcess {
public:
    // `titles` titles; its settings file and output go into `folder`.
    DemoWorldProcess(const std::filesystem::path& folder, int titles) {
        using namespace std::chrono_literals;
        const std::filesystem::path envFile = folder / "services.env";
        pid_ = spawn({TREVANTO_DEMO_WORLD, "--titles", std::to_string(titles), "--env-file", envFile.string()},
                     folder / "world.log");
        if (pid_ < 0 || !pollUntil([&] { return std::filesystem::exists(envFile); }, 300s)) return;
        started_ = demo::loadEnvironmentFile(envFile) > 0;
    }
    ~DemoWorldProcess() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        waitFor(pid_);
    }
    DemoWorldProcess(const DemoWorldProcess&) = delete;
    DemoWorldProcess& operator=(const DemoWorldProcess&) = delete;
    bool started() const { return started_; }

private:
    pid_t pid_ = -1;
    bool started_ = false;
};

}  // namespace benchsupport
