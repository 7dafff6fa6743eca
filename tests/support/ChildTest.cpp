/*
 * Runs this test executable again as a child process limited to one gtest filter, with extra
 * environment entries and its stdout and stderr sent to a temporary file. It polls the child until
 * it exits or the deadline passes, then reads the file into the result and deletes it.
 */
#include "ChildTest.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testkit {

ChildEnd runChildTest(const std::string& filter, const std::vector<std::pair<std::string, std::string>>& environment,
                      std::chrono::milliseconds deadline) {
    ChildEnd end;
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) entries.emplace_back(*entry);
    for (const auto& [name, value] : environment) entries.push_back(name + "=" + value);
    std::vector<char*> envp;
    // envp points into the strings held by entries, so entries must outlive posix_spawn.
    for (auto& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filterArgument = "--gtest_filter=" + filter;
    char* argv[] = {program.data(), filterArgument.data(), nullptr};
    std::string log = (std::filesystem::temp_directory_path() / "trevanto-child-XXXXXX").string();
    // mkstemp rewrites the XXXXXX in log in place, so log then names the created file.
    const int logFile = ::mkstemp(log.data());
    if (logFile < 0) return end;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, logFile, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, logFile, STDERR_FILENO);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(logFile);
    if (spawned == 0) {
        int status = 0;
        const auto until = std::chrono::steady_clock::now() + deadline;
        pid_t waited = 0;
        // Polls every 20 ms, so a 1000 ms deadline allows about 50 checks.
        while ((waited = ::waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // The child is still running here, so it is killed and reaped, and ended stays false.
        if (waited == 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
        } else {
            end.ended = true;
            end.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
    }
    std::ostringstream text;
    text << std::ifstream(log).rdbuf();
    end.output = text.str();
    std::filesystem::remove(log);
    return end;
}

}  // namespace testkit
