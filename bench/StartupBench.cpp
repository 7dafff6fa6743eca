// The app's start as a returning user meets it: the built app launched 10 times (after one
// launch that is not counted, which fills the store as the user's earlier runs did) against
// the demo world, with the session saved by a sign-in, each launch reporting its own figures
// through TREVANTO_STARTUP_TIMING (milliseconds from the process's start as the kernel records
// it: the first frame, the first frame with the lists' titles). Prints the median, the lowest
// and the highest of each, with the machine's load average.
// Goals on an idle machine: the first frame within 150 ms of the launch, the lists within 300 ms.
// Each launch ends itself after TREVANTO_BENCH_QUIT_MS (2500 by default), when its line is
// written; a launch that has not drawn its lists by then counts as not reaching them.
// Without a display (DISPLAY, WAYLAND_DISPLAY) the app runs on Qt's offscreen platform.
#include "support/WorkFolder.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "screens/BaseTabBarController.h"
#include "screens/CastShell.h"
#include "screens/LoginController.h"
#include "screens/MainStoryboard.h"
#include "world/DemoWorld.h"

#include <QApplication>
#include <QPointer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kLaunches = 10;

const fs::path& workFolder() { return benchsupport::workFolder("startup"); }

pid_t spawn(const std::vector<std::string>& arguments, const fs::path& output) {
    std::vector<char*> argv;
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

int waitFor(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Polls for a condition of another process (a file it writes), up to `limit`.
bool pollUntil(const std::function<bool()>& condition, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// Sets the `export NAME='value'` lines the demo world writes in this process's environment,
// which the app's launches inherit.
int loadEnvironment(const fs::path& path) {
    std::ifstream in(path);
    const std::regex line("export ([A-Z_]+)='([^']*)'");
    int count = 0;
    for (std::string text; std::getline(in, text);) {
        std::smatch match;
        if (!std::regex_match(text, match, line)) continue;
        ::setenv(match[1].str().c_str(), match[2].str().c_str(), 1);
        ++count;
    }
    return count;
}

std::vector<std::string> linesOf(const fs::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::optional<long long> figure(const std::string& line, const std::string& name) {
    std::smatch match;
    if (!std::regex_search(line, match, std::regex("\"" + name + "\": (\\d+)"))) return std::nullopt;
    return std::stoll(match[1].str());
}

struct Summary {
    double median = 0, lowest = 0, highest = 0;
    std::size_t count = 0;
};

Summary summarise(std::vector<long long> values) {
    Summary summary;
    summary.count = values.size();
    if (values.empty()) return summary;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    summary.median = n % 2 ? static_cast<double>(values[n / 2]) : (values[n / 2 - 1] + values[n / 2]) / 2.0;
    summary.lowest = static_cast<double>(values.front());
    summary.highest = static_cast<double>(values.back());
    return summary;
}

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// The signing in, in a process of its own (this program with --sign-in): the login screen
// signs the demo account in against the world, which leaves the session (its cookies and
// "logged") in the user defaults and the cookie file the launches then find. Its own process,
// so nothing of it stays open while the app runs.
int signIn(int argc, char** argv) {
    QApplication app(argc, argv);
    registerMainStoryboard();
    const auto waitUntil = [](const std::function<bool()>& condition, std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    };
    UserDefaults::standard().clear();
    ui::Window window;
    window.makeKeyAndVisible();
    window.setRootViewController(ui::Storyboard::named("Main").instantiateInitialViewController());
    QPointer<LoginController> login = dynamic_cast<LoginController*>(window.rootViewController());
    if (!login || !waitUntil([&] { return !login->captchaImage->image().isNull(); }, 30s)) return 1;
    login->user->setText(demo::DemoWorld::userName());
    login->password->setText(demo::DemoWorld::password());
    login->captcha->setText(demo::DemoWorld::captchaAnswer());
    login->login();
    if (!waitUntil([&] { return dynamic_cast<BaseTabBarController*>(castshell::unwrapped(window.rootViewController())); }, 30s))
        return 1;
    waitUntil([] { return false; }, 1s);  // the lists' first answers, as a user's first run stores them
    return UserDefaults::standard().boolean("logged") ? 0 : 1;
}

void BM_Start(benchmark::State& state) {
    const fs::path folder = workFolder();
    const fs::path envFile = folder / "services.env";
    const fs::path log = folder / "output.log";
    const pid_t world = spawn({TREVANTO_DEMO_WORLD, "--env-file", envFile.string()}, log);
    if (world < 0 || !pollUntil([&] { return fs::exists(envFile); }, 60s)) {
        state.SkipWithError("the demo world did not start");
        if (world > 0) {
            ::kill(world, SIGTERM);
            waitFor(world);
        }
        return;
    }
    loadEnvironment(envFile);
    ::setenv("TREVANTO_DATA_DIR", (folder / "data").c_str(), 1);
    ::setenv("TREVANTO_DEFAULTS_FILE", (folder / "defaults.json").c_str(), 1);
    ::setenv("HOME", (folder / "home").c_str(), 1);
    fs::create_directories(folder / "home");
    const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    if (!display) ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const char* quit = std::getenv("TREVANTO_BENCH_QUIT_MS");
    ::setenv("TREVANTO_QUIT_AFTER_MS", quit && *quit ? quit : "2500", 1);
    const fs::path timing = folder / "timing.jsonl";
    ::setenv("TREVANTO_STARTUP_TIMING", timing.c_str(), 1);

    std::vector<long long> firstFrames, lists;
    int failures = 0;
    for (auto _ : state) {
        const pid_t signer = spawn({"/proc/self/exe", "--sign-in"}, log);
        if (signer < 0 || waitFor(signer) != 0) {
            state.SkipWithError(("the sign-in failed; see " + log.string()).c_str());
            break;
        }
        for (int launch = 0; launch <= kLaunches; ++launch) {
            const std::size_t before = linesOf(timing).size();
            const pid_t app = spawn({TREVANTO_APP}, log);
            if (app < 0 || waitFor(app) != 0) ++failures;
            const auto lines = linesOf(timing);
            if (lines.size() != before + 1) {
                ++failures;
                continue;
            }
            if (launch == 0) continue;  // fills the store and the caches; not counted
            if (auto value = figure(lines.back(), "first_frame_ms")) firstFrames.push_back(*value);
            if (auto value = figure(lines.back(), "lists_drawn_ms")) lists.push_back(*value);
        }
    }
    ::kill(world, SIGTERM);
    waitFor(world);

    const Summary first = summarise(firstFrames);
    const Summary drawn = summarise(lists);
    state.counters["first_frame_ms"] = first.median;
    state.counters["lists_drawn_ms"] = drawn.median;
    state.counters["launches"] = kLaunches;
    state.counters["lists_reached"] = static_cast<double>(drawn.count);
    state.counters["failures"] = failures;
    std::cout << "Start with a saved session, " << kLaunches << " launches (" << (display ? "display" : "offscreen")
              << "), milliseconds from the process's start:\n"
              << "  first frame:  median " << first.median << " (" << first.lowest << " .. " << first.highest
              << "), goal 150\n"
              << "  lists drawn:  median " << drawn.median << " (" << drawn.lowest << " .. " << drawn.highest
              << "), goal 300; reached in " << drawn.count << " of " << kLaunches << "\n"
              << "  load average: " << loadAverage() << "\n";
}

BENCHMARK(BM_Start)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--sign-in") return signIn(argc, argv);
    return benchsupport::runAndRemove(argc, argv, workFolder());
}
