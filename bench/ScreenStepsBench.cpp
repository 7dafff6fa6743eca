// The steps of the screens that grow with a year of use, each as the frames of a 60 Hz display
// see them (support/FrameTimes.h), in a 1024 x 768 window:
// - LongSeries: the episodes screen of the year-of-use store's long series (20 seasons of 25
//   episodes, 10 links each; support/YearOfUseStore.h), opened from the series' details as the
//   app opens it: its appearance, then every season chosen in the strip in turn; then the seasons table of all 500 episodes scrolled to its end.
// - BusyCalendarMonth: the calendar tab against the demo world of 10,000 titles
//   (`trevanto-demo-world --titles 10000`: about 1,300 series airing, thousands of episodes a
//   month): its appearance with this month's answer, then the next month's.
// - FinishedDownloads: the downloads screen with 500 finished files in the downloads folder,
//   opened from the account tab of the app as its launch against the demo world leaves it, with
//   the downloads' journal an earlier launch left (made by a process of its own): its appearance,
//   then its table scrolled to the end.
// Each prints the median, 99th percentile and worst frame and the frames over 16 and 50 ms
// with the load average. Goal: every frame within 16 ms (a step within one frame). The fonts
// are loaded before the first step, and each screen opens in a window already up (the calendar
// in the app's tabs as the launch shows them), as the app has them before any of these screens.
// In the display of DISPLAY when there is one, else on Qt's offscreen platform.
#include "support/DemoWorldProcess.h"
#include "support/FrameTimes.h"
#include "support/ScreensMain.h"
#include "support/Processes.h"
#include "support/WorkFolder.h"
#include "support/YearOfUseStore.h"

#include "model/CatalogueDatabase.h"
#include "model/Media.h"
#include "platform/db/ObjectDatabase.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/controls/ImageLoader.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/controllers/Window.h"
#include "controls/MonthCalendarView.h"
#include "downloads/DownloadsViewController.h"
#include "downloads/engine/Config.h"
#include "platform/net/downloads/BackgroundSession.h"
#include "screens/MiCuentaTableViewController.h"
#include "screens/BaseTabBarController.h"
#include "screens/CalendarioView.h"
#include "screens/ChapterView.h"
#include "screens/DetailsViewController.h"
#include "screens/MainStoryboard.h"
#include "screens/TemporadasYcapitulos.h"
#include "world/EnvironmentFile.h"

#include <QApplication>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <signal.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path& workFolder() { return benchsupport::workFolder("screensteps"); }

// Frames with nothing asked: what arrives (answers, pictures) and its drawing.
void idle(benchsupport::Frames& frames, int count) {
    for (int i = 0; i < count; ++i) frames.frame([] {});
}

// Scrolls `list` down a window's height less a row at a frame, to its end.
void scrollDown(benchsupport::Frames& frames, ui::ScrollView& list) {
    while (true) {
        const double end = std::max(0.0, list.contentSize().height() - list.bounds().height());
        const double y = std::min(end, list.contentOffset().y() + 96);
        frames.frame([&] { list.setContentOffset(ui::Point(0, y), false); });
        if (y >= end - 0.5) break;
    }
}

void useDataFolder(const std::string& name) {
    const fs::path data = workFolder() / name;
    fs::create_directories(data);
    ::setenv("TREVANTO_DATA_DIR", data.c_str(), 1);
    ::setenv("TREVANTO_DEFAULTS_FILE", (data / "defaults.json").c_str(), 1);
    configureCatalogueDatabase();
    ui::ImageLoader::shared().setDiskCacheDirectory(data / "ImageCache");
}

// The events of `duration`, painted at a display's pace.
void runFor(std::chrono::milliseconds duration) {
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        std::this_thread::sleep_for(16ms);
    }
}

// The window already up, as the app's is when any of these screens opens: shown, exposed by the
// window system and painted, so a case's first frame is its screen's, not a new window's (in a
// display the window manager maps a new window some frames after it is shown; its first paint
// came inside the first step's frame).
void settle(ui::Window& window) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    const auto exposed = [&] { return window.windowHandle() && window.windowHandle()->isExposed(); };
    while (!exposed() && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        std::this_thread::sleep_for(5ms);
    }
    runFor(160ms);
}

// The app's tabs in `window` as its launch shows them, on the first tab, after the launch's
// answers and pictures came and were drawn (a user looks at the first screen before moving on)
// and the site's notice the lists screen shows was closed with "Cancelar", as a user closes it.
BaseTabBarController& launchTabs(ui::Window& window) {
    auto main = makeMainView();
    auto& tabs = *main;
    window.setRootViewController(std::move(main));
    window.makeKeyAndVisible();
    settle(window);
    runFor(2s);
    for (const auto& alert : ui::AlertView::visibleAlerts())
        if (!alert->pressButton("Cancelar")) alert->hideView();
    runFor(1s);
    return tabs;
}

// The demo world of 10,000 titles, one for the whole run (the app reads its addresses once).
std::unique_ptr<benchsupport::DemoWorldProcess>& worldHolder() {
    static std::unique_ptr<benchsupport::DemoWorldProcess> world;
    return world;
}

benchsupport::DemoWorldProcess& sharedWorld() {
    if (!worldHolder()) worldHolder() = std::make_unique<benchsupport::DemoWorldProcess>(workFolder(), 10000);
    return *worldHolder();
}

constexpr const char* kLeaveDownloadJournal = "--leave-download-journal";

// What an earlier launch that downloaded leaves in the data folder `data`: the downloads'
// session opened and closed there, in a process of its own.
bool leaveDownloadJournal(const fs::path& data) {
    const pid_t launch = benchsupport::spawn({"/proc/self/exe", kLeaveDownloadJournal, data.string()},
                                             workFolder() / "earlier-launch.log");
    return launch > 0 && benchsupport::waitFor(launch) == 0 &&
           fs::exists(fs::path(net::BackgroundSessionConfiguration::background(Config::sessionIdentifier).directory));
}

ui::NavigationController& showWindow(ui::Window& window) {
    auto stack = std::make_unique<ui::NavigationController>(std::make_unique<ui::ViewController>());
    auto& shown = *stack;
    window.setRootViewController(std::move(stack));
    window.makeKeyAndVisible();
    settle(window);
    return shown;
}

// The storyboard's scene `name` for the series, pushed onto the stack in one frame, as the app
// opens it.
template <class Screen>
Screen* pushScene(benchsupport::Frames& frames, ui::NavigationController& stack, const char* name,
                  const std::shared_ptr<Media>& series) {
    Screen* shown = nullptr;
    frames.frame([&] {
        auto screen = ui::Storyboard::named("Main").instantiate<Screen>(name);
        shown = screen.get();
        shown->finalMedia = series;
        stack.pushViewController(std::move(screen), false);
        shown->view();
    });
    return shown;
}

void LongSeries(benchmark::State& state) {
    for (auto _ : state) {
        // No site: what the screens show is the store's.
        ::setenv("TREVANTO_SITE_URL", "http://127.0.0.1:9", 1);
        ::setenv("TREVANTO_SITE_BARE_URL", "http://127.0.0.1:9", 1);
        ::setenv("TREVANTO_MEDIA_API_URL", "http://127.0.0.1:9", 1);
        useDataFolder("long-series");
        auto database = db::Database::open();
        const auto store = database ? benchsupport::buildYearOfUseStore(*database, workFolder() / "long-series" / "ImageCache")
                                    : benchsupport::YearOfUseStore{};
        auto series = database ? database->object<Media>("y-0") : nullptr;
        if (!store.stored || !series || !series->mediaDetails()) {
            state.SkipWithError(("the year of use was not built: " + store.failure).c_str());
            break;
        }
        {
            ui::Window window(ui::Rect(0, 0, 1024, 768));
            ui::NavigationController& stack = showWindow(window);
            // The series' details first, from which the app opens its episodes.
            auto details = ui::Storyboard::named("Main").instantiate<DetailsViewController>("DetailsViewController");
            DetailsViewController* shownDetails = details.get();
            shownDetails->finalMedia = series;
            stack.pushViewController(std::move(details), false);
            settle(window);
            benchsupport::Frames frames(window);
            frames.frame([&] { shownDetails->ShowTemporadasOrEnalcesAction(); });
            auto* screen = dynamic_cast<ChapterView*>(stack.topViewController());
            if (!screen) {
                state.SkipWithError("the details did not open the episodes");
                break;
            }
            idle(frames, 30);
            const int seasons = static_cast<int>(series->mediaDetails()->temporadas().count());
            for (int season = 0; season < seasons; ++season) {
                frames.frame([&] { screen->didSelectItemAt(*screen->seasonCollectionView, ui::IndexPath{0, season}); });
                idle(frames, 5);
            }
            frames.report(state, "Episodes of a series of " + std::to_string(seasons) + " seasons (each chosen)",
                          "episodes_");
        }
        {
            ui::Window window(ui::Rect(0, 0, 1024, 768));
            ui::NavigationController& stack = showWindow(window);
            benchsupport::Frames frames(window);
            auto* table = pushScene<TemporadasYcapitulos>(frames, stack, "TemporadasYcapitulos", series);
            idle(frames, 30);
            if (table->tableView) scrollDown(frames, *table->tableView);
            frames.report(state, "Seasons table of the same series, scrolled to its end", "table_");
        }
    }
}
BENCHMARK(LongSeries)->Iterations(1)->Unit(benchmark::kSecond);

void BusyCalendarMonth(benchmark::State& state) {
    for (auto _ : state) {
        if (!sharedWorld().started()) {
            state.SkipWithError("the demo world did not start");
            break;
        }
        useDataFolder("calendar");
        ui::Window window(ui::Rect(0, 0, 1024, 768));
        // The app as its launch shows it, on its first tab; then the calendar's tab.
        BaseTabBarController& tabs = launchTabs(window);
        benchsupport::Frames frames(window);
        CalendarioView* screen = nullptr;
        frames.frame([&] {
            tabs.setSelectedIndex(3);
            auto* stack = dynamic_cast<ui::NavigationController*>(tabs.viewControllers()[3]);
            screen = stack ? dynamic_cast<CalendarioView*>(stack->topViewController()) : nullptr;
            if (screen) screen->view();
        });
        if (!screen) {
            state.SkipWithError("no calendar screen");
            break;
        }
        idle(frames, 180);  // this month's answer and its drawing
        frames.frame([&] { screen->calendar()->scrollByMonths(1); });
        idle(frames, 180);
        frames.report(state, "Calendar: this month and the next, of 10,000 titles", "calendar_");
    }
}
BENCHMARK(BusyCalendarMonth)->Iterations(1)->Unit(benchmark::kSecond);

void FinishedDownloads(benchmark::State& state) {
    for (auto _ : state) {
        if (!sharedWorld().started()) {
            state.SkipWithError("the demo world did not start");
            break;
        }
        useDataFolder("downloads");
        const fs::path folder = workFolder() / "home" / "Documents" / "My Downloads";
        fs::create_directories(folder);
        for (int i = 0; i < 500; ++i) {
            const std::string name = i % 2 ? "Serie " + std::to_string(i) + " T1E" + std::to_string(i % 20 + 1) + ".mp4"
                                           : "Película " + std::to_string(i) + ".mp4";
            std::ofstream(folder / name) << std::string(4096, 'x');
        }
        if (!leaveDownloadJournal(workFolder() / "downloads")) {
            state.SkipWithError("the earlier launch left no downloads journal");
            break;
        }
        ui::Window window(ui::Rect(0, 0, 1024, 768));
        BaseTabBarController& tabs = launchTabs(window);
        // The account tab, then its "Descargas" row, as a user opens the downloads.
        tabs.setSelectedIndex(4);
        auto* stack = dynamic_cast<ui::NavigationController*>(tabs.viewControllers()[4]);
        auto* account = stack ? dynamic_cast<MiCuentaTableViewController*>(stack->topViewController()) : nullptr;
        if (!account || !account->tableView()) {
            state.SkipWithError("no account screen");
            break;
        }
        settle(window);
        benchsupport::Frames frames(window);
        frames.frame([&] { account->didSelectRowAt(*account->tableView(), ui::IndexPath{0, 0}); });
        auto* screen = dynamic_cast<DownloadsViewController*>(stack->topViewController());
        if (!screen) {
            state.SkipWithError("the downloads screen did not open");
            break;
        }
        idle(frames, 30);
        scrollDown(frames, *screen->tableView());
        state.counters["files"] = static_cast<double>(screen->downloadedFilesArray.size());
        frames.report(state, "Downloads screen with " + std::to_string(screen->downloadedFilesArray.size()) +
                                 " finished files, scrolled to its end",
                      "downloads_");
    }
}
BENCHMARK(FinishedDownloads)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == kLeaveDownloadJournal) {
        ::setenv("TREVANTO_DATA_DIR", argv[2], 1);
        net::BackgroundSessionDelegate none;
        net::BackgroundSession session(net::BackgroundSessionConfiguration::background(Config::sessionIdentifier), none);
        return 0;
    }
    // The downloads folder is the home's, read once: a home of the run's own.
    ::setenv("HOME", (workFolder() / "home").c_str(), 1);
    return benchsupport::runScreenBenchmarks(argc, argv, workFolder());
}
