// The app's start as a returning user meets it: the built app launched 10 times (after one
// launch that is not counted, which fills the store as the user's earlier runs did) against
// the demo world, with the session saved by a sign-in, each launch reporting its own figures
// through TREVANTO_STARTUP_TIMING (milliseconds from the process's start as the kernel records
// it: the first frame, the first frame with the lists' titles). Prints the median, the lowest
// and the highest of each, with the machine's load average. Before each counted launch it
// launches a bare window (bare/BareWindow.cpp: a QApplication and one painted QWidget) in the
// same place, and prints the app's medians as ratios to the bare window's first paint, one
// line per case for scripts:
//   startup-ratio: store=<name> bare_ms=<x> first=<ratio> lists=<ratio> load=<1-min load> place=<where>
// (goals: the first frame within 1.25 times the bare window's, the lists within 1.5 times).
// Two stores: the one a session fills (Start), and a year of use (StartYearOfUse: 10,000
// titles, 2,000 opened with about 40,000 episodes and 400,000 links, four lists of 500, a
// picture cache at its bound; support/YearOfUseStore.h), put back before every launch as
// built and then opened and closed once, as the user's last run left it (its record of a clean
// close, db::cleanclose, lets the launch skip reading the whole file), with the database file's
// size printed.
// Goals on an idle machine, in a real display: the first frame within 150 ms of the launch,
// the lists within 300 ms, for either store. With a display (DISPLAY, WAYLAND_DISPLAY) each
// case runs in it and then on Qt's offscreen platform, and prints both; without one, offscreen
// only. A display without a session bus gets a private one for the launches (SessionBus).
// Each launch ends itself after TREVANTO_BENCH_QUIT_MS (2500 by default), when its line is
// written; a launch that has not drawn its lists by then counts as not reaching them.
#include "support/Processes.h"
#include "support/WorkFolder.h"
#include "support/YearOfUseStore.h"

#include "model/CatalogueDatabase.h"
#include "platform/db/ObjectDatabase.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/controllers/Window.h"
#include "screens/BaseTabBarController.h"
#include "screens/CastShell.h"
#include "screens/LoginController.h"
#include "screens/MainStoryboard.h"
#include "world/DemoWorld.h"
#include "world/EnvironmentFile.h"

#include <QApplication>
#include <QGuiApplication>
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

using benchsupport::loadAverage;
using benchsupport::pollUntil;
using benchsupport::spawn;
using benchsupport::waitFor;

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

// The year of use, in a process of its own (this program with --year-of-use): the store
// built into the data folder's database and picture cache the launches use.
int buildYearOfUse(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    configureCatalogueDatabase();
    std::string error;
    auto database = db::Database::open(&error);
    if (!database) {
        std::cerr << "year of use: " << error << "\n";
        return 1;
    }
    const char* data = std::getenv("TREVANTO_DATA_DIR");
    const auto start = std::chrono::steady_clock::now();
    const auto store = benchsupport::buildYearOfUseStore(*database, fs::path(data) / "ImageCache");
    if (!store.stored) {
        std::cerr << "year of use: " << store.failure << "\n";
        return 1;
    }
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout << "Year of use built in " << seconds << " s: " << store.titles << " titles on " << store.pages
              << " pages, " << store.opened << " opened, " << store.episodes << " episodes (" << store.seen
              << " seen), " << store.links << " links, " << store.pictures << " pictures ("
              << store.pictureBytes / (1024 * 1024) << " MiB)" << std::endl;
    return 0;
}

// Opens the data folder's database and closes it, in a process of its own (this program with
// --close-store), as the app does at its end: the store put back is then as a clean close
// leaves it, with its record (db::cleanclose), and the launch's check need not read it whole.
int closeStore(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    configureCatalogueDatabase();
    std::string error;
    if (!db::Database::open(db::Database::defaultConfiguration(), &error)) {
        std::cerr << "close store: " << error << "\n";
        return 1;
    }
    return 0;
}

// The database file with its journal files (-wal, -shm), as a launch finds them.
const std::vector<std::string> kDatabaseFiles = {"default.sqlite", "default.sqlite-wal", "default.sqlite-shm"};

std::uintmax_t databaseBytes(const fs::path& folder) {
    std::uintmax_t bytes = 0;
    std::error_code ec;
    for (const auto& name : kDatabaseFiles)
        if (fs::exists(folder / name, ec)) bytes += fs::file_size(folder / name, ec);
    return bytes;
}

// Copies the database files from one folder to another, leaving none there that `from` lacks.
bool copyDatabase(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::create_directories(to, ec);
    for (const auto& name : kDatabaseFiles) {
        fs::remove(to / name, ec);
        if (fs::exists(from / name) && !fs::copy_file(from / name, to / name, ec)) return false;
    }
    return true;
}

struct Launches {
    std::vector<long long> firstFrames, lists;
    std::vector<long long> bareFirstPaints;  // the bare window's, launched in turn with the app
    int failures = 0;
    int bareFailures = 0;
};

// One run of a program that appends its figures to `timing`: the line it wrote (nullopt when
// none), and whether it ended well.
struct TimedRun {
    std::optional<std::string> line;
    bool ended = false;
};

TimedRun timedRun(const char* program, const fs::path& timing, const fs::path& log) {
    const std::size_t before = linesOf(timing).size();
    const pid_t child = spawn({program}, log);
    TimedRun run;
    run.ended = child >= 0 && waitFor(child) == 0;
    const auto lines = linesOf(timing);
    if (lines.size() == before + 1) run.line = lines.back();
    return run;
}

// kLaunches counted launches after one that is not, each after `beforeLaunch` and each with a
// launch of the bare window just before it, so that both meet the machine as it is then.
Launches launch(const fs::path& timing, const fs::path& log, const std::function<bool()>& beforeLaunch) {
    Launches result;
    for (int launch = 0; launch <= kLaunches; ++launch) {
        if (launch > 0) {
            const auto bare = timedRun(TREVANTO_BARE_WINDOW, timing, log);
            const auto painted = bare.ended && bare.line ? figure(*bare.line, "first_frame_ms") : std::nullopt;
            if (painted) result.bareFirstPaints.push_back(*painted);
            else ++result.bareFailures;
        }
        if (beforeLaunch && !beforeLaunch()) {
            ++result.failures;
            continue;
        }
        const auto app = timedRun(TREVANTO_APP, timing, log);
        if (!app.ended) ++result.failures;
        if (!app.line) {
            ++result.failures;
            continue;
        }
        if (launch == 0) continue;  // fills the store and the caches; not counted
        if (auto value = figure(*app.line, "first_frame_ms")) result.firstFrames.push_back(*value);
        if (auto value = figure(*app.line, "lists_drawn_ms")) result.lists.push_back(*value);
    }
    return result;
}

std::string oneMinuteLoad() {
    const std::string load = loadAverage();
    return load.substr(0, load.find(' '));
}

void report(benchmark::State& state, const std::string& where, const std::string& store, const std::string& storeName,
            const Launches& launches) {
    const Summary first = summarise(launches.firstFrames);
    const Summary drawn = summarise(launches.lists);
    const Summary bare = summarise(launches.bareFirstPaints);
    const auto ratio = [&](const Summary& app) { return bare.median > 0 && app.count ? app.median / bare.median : 0.0; };
    state.counters["first_frame_ms_" + where] = first.median;
    state.counters["lists_drawn_ms_" + where] = drawn.median;
    state.counters["bare_window_ms_" + where] = bare.median;
    state.counters["first_frame_x_" + where] = ratio(first);
    state.counters["lists_drawn_x_" + where] = ratio(drawn);
    state.counters["failures_" + where] = launches.failures;
    std::cout << "Start with a saved session and " << store << ", " << kLaunches << " launches (" << where
              << "), milliseconds from the process's start:\n"
              << "  bare window's first paint (a QApplication and one painted 375 x 667 QWidget, launched before each"
                 " launch of the app): median "
              << bare.median << " (" << bare.lowest << " .. " << bare.highest << "); failures: " << launches.bareFailures
              << "\n"
              << "  first frame:  median " << first.median << " (" << first.lowest << " .. " << first.highest
              << "), " << ratio(first) << "x the bare window's (goal 1.25x); goal 150 in a display\n"
              << "  lists drawn:  median " << drawn.median << " (" << drawn.lowest << " .. " << drawn.highest
              << "), " << ratio(drawn) << "x the bare window's (goal 1.5x); goal 300 in a display; reached in "
              << drawn.count << " of " << kLaunches << "\n"
              << "  failures: " << launches.failures << "; load average: " << loadAverage() << "\n"
              << "startup-ratio: store=" << storeName << " bare_ms=" << bare.median << " first=" << ratio(first)
              << " lists=" << ratio(drawn) << " load=" << oneMinuteLoad() << " place=" << where << std::endl;
}

// The demo world and the settings of the launches; stops the world when it ends.
class LaunchSetting {
public:
    explicit LaunchSetting(const fs::path& folder) : folder_(folder) {
        const fs::path envFile = folder / "services.env";
        std::error_code ec;
        fs::remove_all(folder / "data", ec);
        fs::remove(envFile, ec);
        fs::remove(folder / "defaults.json", ec);
        world_ = spawn({TREVANTO_DEMO_WORLD, "--env-file", envFile.string()}, log());
        if (world_ < 0 || !pollUntil([&] { return fs::exists(envFile); }, 60s)) return;
        demo::loadEnvironmentFile(envFile);
        ::setenv("TREVANTO_DATA_DIR", (folder / "data").c_str(), 1);
        ::setenv("TREVANTO_DEFAULTS_FILE", (folder / "defaults.json").c_str(), 1);
        ::setenv("HOME", (folder / "home").c_str(), 1);
        fs::create_directories(folder / "home");
        const char* quit = std::getenv("TREVANTO_BENCH_QUIT_MS");
        ::setenv("TREVANTO_QUIT_AFTER_MS", quit && *quit ? quit : "2500", 1);
        ::setenv("TREVANTO_STARTUP_TIMING", timing().c_str(), 1);
        started_ = true;
    }
    ~LaunchSetting() {
        if (world_ > 0) {
            ::kill(world_, SIGTERM);
            waitFor(world_);
        }
    }
    LaunchSetting(const LaunchSetting&) = delete;
    LaunchSetting& operator=(const LaunchSetting&) = delete;

    bool started() const { return started_; }
    fs::path log() const { return folder_ / "output.log"; }
    fs::path timing() const { return folder_ / "timing.jsonl"; }
    fs::path data() const { return folder_ / "data"; }
    bool signIn() const {
        const pid_t signer = spawn({"/proc/self/exe", "--sign-in"}, log());
        return signer >= 0 && waitFor(signer) == 0;
    }

private:
    fs::path folder_;
    pid_t world_ = -1;
    bool started_ = false;
};

// A desktop session has a session bus, and the toolkit's screen-reader bridge asks it at the first
// accessible name: without one, the bus library starts dbus-launch from inside the launch, which
// no desktop user waits for. In a display without DBUS_SESSION_BUS_ADDRESS the benchmark runs a
// private session bus of its own (dbus-daemon) for its launches, and says which it used.
class SessionBus {
public:
    SessionBus() {
        if (std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
            std::cout << "Session bus: the desktop's" << std::endl;
            return;
        }
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return;
        const fs::path address = workFolder() / "session-bus";
        std::error_code ec;
        fs::remove(address, ec);
        daemon_ = spawn({"/usr/bin/dbus-daemon", "--session", "--nofork", "--print-address=1"}, address);
        const auto written = [&] {
            const auto lines = linesOf(address);
            return !lines.empty() && lines.front().find("unix:") == 0;
        };
        if (daemon_ < 0 || !pollUntil(written, 10s)) {
            std::cout << "Session bus: none (dbus-daemon did not start); each launch starts dbus-launch" << std::endl;
            return;
        }
        ::setenv("DBUS_SESSION_BUS_ADDRESS", linesOf(address).front().c_str(), 1);
        std::cout << "Session bus: a private dbus-daemon, as a desktop session has one" << std::endl;
    }
    ~SessionBus() {
        if (daemon_ <= 0) return;
        ::kill(daemon_, SIGTERM);
        waitFor(daemon_);
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

private:
    pid_t daemon_ = -1;
};

// Where the launches run: in the display when there is one, then offscreen.
std::vector<std::string> placesToRun() {
    const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    if (display) return {"display", "offscreen"};
    return {"offscreen"};
}

void setPlace(const std::string& where) {
    if (where == "offscreen") ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    else ::unsetenv("QT_QPA_PLATFORM");
}

// The demo world started, the offscreen platform set for the preparing steps and the demo
// account signed in, as both cases begin; false (the case skipped) when one of them failed.
bool prepareSignedIn(benchmark::State& state, const LaunchSetting& setting) {
    if (!setting.started()) {
        state.SkipWithError("the demo world did not start");
        return false;
    }
    setPlace("offscreen");
    if (!setting.signIn()) {
        state.SkipWithError(("the sign-in failed; see " + setting.log().string()).c_str());
        return false;
    }
    return true;
}

void BM_Start(benchmark::State& state) {
    const fs::path folder = workFolder();
    for (auto _ : state) {
        LaunchSetting setting(folder);
        if (!prepareSignedIn(state, setting)) break;
        for (const auto& where : placesToRun()) {
            setPlace(where);
            report(state, where, "the store a session fills", "session", launch(setting.timing(), setting.log(), {}));
        }
    }
}

BENCHMARK(BM_Start)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_StartYearOfUse(benchmark::State& state) {
    const fs::path folder = workFolder();
    for (auto _ : state) {
        LaunchSetting setting(folder);
        if (!prepareSignedIn(state, setting)) break;
        const pid_t builder = spawn({"/proc/self/exe", "--year-of-use"}, setting.log());
        if (builder < 0 || waitFor(builder) != 0) {
            state.SkipWithError(("the year of use was not built; see " + setting.log().string()).c_str());
            break;
        }
        const fs::path built = folder / "year-of-use";
        if (!copyDatabase(setting.data(), built)) {
            state.SkipWithError("the year of use could not be copied");
            break;
        }
        const auto bytes = databaseBytes(built);
        state.counters["database_MiB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
        std::cout << "Year of use: database file " << bytes << " bytes (" << bytes / (1024 * 1024)
                  << " MiB, with its -wal and -shm files)" << std::endl;
        // Every launch finds the store as built: a launch's list syncs put the demo world's
        // shorter lists in it.
        // Then opened and closed, as the user's last run left it.
        const auto restore = [&] {
            if (!copyDatabase(built, setting.data())) return false;
            const pid_t closer = spawn({"/proc/self/exe", "--close-store"}, setting.log());
            return closer >= 0 && waitFor(closer) == 0;
        };
        for (const auto& where : placesToRun()) {
            setPlace(where);
            report(state, where, "a year of use", "year-of-use", launch(setting.timing(), setting.log(), restore));
        }
    }
}

BENCHMARK(BM_StartYearOfUse)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--sign-in") return signIn(argc, argv);
    if (argc > 1 && std::string(argv[1]) == "--year-of-use") return buildYearOfUse(argc, argv);
    if (argc > 1 && std::string(argv[1]) == "--close-store") return closeStore(argc, argv);
    const SessionBus bus;
    return benchsupport::runAndRemove(argc, argv, workFolder());
}
