// Scrolling as a user with a year of use does, in a 1024 x 768 window of the real screens:
// - CatalogueSection: the films of a catalogue of 10,000 titles ("Pelis", "Todo": 6,000 titles
//   in pages of 60), from the top to the end, page after page as the demo world's site
//   serves them (`trevanto-demo-world --titles 10000`, a process of its own).
// - SeriesSection: the same for its series ("Series", "Todo": 4,000 titles).
// - SearchResults: a search with about 1,000 results (a word the catalogue's names share),
//   from the search to the end of its results.
// - ListOf500: the first row of the lists screen (the pending series) of the year-of-use store
//   (support/YearOfUseStore.h: four lists of 500) from its first title to its last, with the
//   site out of reach, so the stored list stays what is shown.
// Each case runs at 60 Hz and at 120 Hz (the argument). Each frame: the scroll step
// (TREVANTO_BENCH_SCROLL_STEP points at 60 Hz, 96 by default; half of it at 120 Hz, the same
// speed), the events that arrived (pages, pictures), then the window painted; frames start
// every period (16.7 or 8.3 ms), and what the main thread does between them is in the next
// frame. Prints the frame times (median, 99th percentile, worst, frames over the period and
// over the limit) and the resident memory at the end, with the machine's load average, and at
// 120 Hz a "scroll-120:" line per case for scripts (support/FrameTimes.h).
// Goals at 60 Hz: 99 % of the frames within 16 ms, none over 50 ms; at 120 Hz: 99 % within
// 8.3 ms, none over 33 ms, the main thread's CPU per frame within 6 ms at its 99th percentile;
// at most 300 MB resident at the end.
// The fonts are loaded before the first case, and each case starts from the window as the app's
// launch shows it (its first tab: what the start-up benchmark measures), as the app has them.
// Alerts shown (the maker's notice that the first launch gets) are closed before the
// scrolling, as a user answers them: an alert lies over the grid and takes every press; one that
// shows during the scrolling (a list of the lists tab that did not come) is answered in the next
// frame (the counter alerts_answered).
// In the display of DISPLAY when there is one, else on Qt's offscreen platform.
#include "support/DemoWorldProcess.h"
#include "support/FrameTimes.h"
#include "support/ScreensMain.h"
#include "support/Processes.h"
#include "support/WorkFolder.h"
#include "support/YearOfUseStore.h"

#include "model/CatalogueDatabase.h"
#include "platform/db/ObjectDatabase.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controls/ImageLoader.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controllers/Window.h"
#include "screens/BaseTabBarController.h"
#include "screens/MainStoryboard.h"
#include "screens/MediaBaseViewController.h"
#include "screens/SeriesViewController.h"
#include "site/Account.h"
#include "world/Catalogue.h"
#include "world/EnvironmentFile.h"

#include <QApplication>
#include <QDate>
#include <QPointer>

#include <benchmark/benchmark.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kTitles = 10000;
// A catalogue or search that stops growing for this long has reached its end.
constexpr auto kStall = 20s;

const fs::path& workFolder() { return benchsupport::workFolder("scroll"); }

// The step of one frame at `hertz`: the same speed at every rate.
double scrollStep(int hertz) {
    const char* step = std::getenv("TREVANTO_BENCH_SCROLL_STEP");
    const double value = step ? std::atof(step) : 0;
    return (value > 0 ? value : 96) * 60.0 / hertz;
}

// The demo world of kTitles titles, one for the whole run.
std::unique_ptr<benchsupport::DemoWorldProcess>& worldHolder() {
    static std::unique_ptr<benchsupport::DemoWorldProcess> world;
    return world;
}

benchsupport::DemoWorldProcess& sharedWorld() {
    if (!worldHolder()) worldHolder() = std::make_unique<benchsupport::DemoWorldProcess>(workFolder(), kTitles);
    return *worldHolder();
}

// An alert over the window (the maker's notice the first lists screen asks for, a list that did
// not come) is answered by a user before scrolling, since it takes every press: the notice is
// waited for a few seconds after the launch (later cases get none), and every alert shown is
// closed before the scrolling starts.
void closeAlerts(std::chrono::milliseconds waitForNotice) {
    const auto until = Clock::now() + waitForNotice;
    while (Clock::now() < until) {
        bool notice = false;
        for (const auto& alert : ui::AlertView::visibleAlerts()) notice = notice || alert->title() == "IMPORTANTE";
        if (notice) break;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    if (ui::AlertView::visibleAlerts().empty()) return;
    for (const auto& alert : ui::AlertView::visibleAlerts()) alert->hideView();
    const auto closed = Clock::now() + 1s;
    while (Clock::now() < closed) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Answers every alert shown over the screens of `tabs` (a load that did not come: "Cancelar")
// and every alert of the alert kit, as a user does; returns how many there were. An alert
// answered before (in `answered`, still going away) is not answered again.
int answerAlerts(ui::TabBarController& tabs, std::vector<QPointer<ui::AlertController>>& answeredBefore) {
    int answered = 0;
    for (const auto& alert : ui::AlertView::visibleAlerts()) {
        alert->hideView();
        ++answered;
    }
    std::vector<ui::ViewController*> screens{&tabs};
    for (ui::ViewController* tab : tabs.viewControllers()) {
        screens.push_back(tab);
        if (auto* stack = dynamic_cast<ui::NavigationController*>(tab)) screens.push_back(stack->topViewController());
    }
    for (ui::ViewController* screen : screens) {
        auto* alert = screen ? dynamic_cast<ui::AlertController*>(screen->presentedViewController()) : nullptr;
        if (!alert || std::find(answeredBefore.begin(), answeredBefore.end(), alert) != answeredBefore.end()) continue;
        answeredBefore.emplace_back(alert);
        const auto& actions = alert->actions();
        for (std::size_t i = 0; i < actions.size(); ++i) {
            if (actions[i].style != ui::AlertActionStyle::cancel) continue;
            alert->pressAction(i);
            ++answered;
            break;
        }
    }
    return answered;
}

// The app's tab bar in a 1024 x 768 window: launch() shows it as the app's launch does, on its
// first tab (what the start-up benchmark measures), and show() then goes to the tab asked for.
struct Shell {
    explicit Shell(int tab) : window(ui::Rect(0, 0, 1024, 768)), tab(tab) {}
    void launch() {
        auto main = makeMainView();
        tabs = main.get();
        window.setRootViewController(std::move(main));
        window.makeKeyAndVisible();
        QCoreApplication::processEvents();
        closeAlerts(3s);
    }
    void show() {
        tabs->setSelectedIndex(tab);
        auto* stack = dynamic_cast<ui::NavigationController*>(tabs->viewControllers()[static_cast<std::size_t>(tab)]);
        screen = stack ? stack->topViewController() : nullptr;
        if (screen) screen->view();
    }
    ui::Window window;
    int tab;
    BaseTabBarController* tabs = nullptr;
    ui::ViewController* screen = nullptr;
};

// A fresh data folder and database for a case.
void freshStore(const std::string& name) {
    const fs::path data = workFolder() / name;
    std::error_code ec;
    fs::remove_all(data, ec);
    fs::create_directories(data);
    ::setenv("TREVANTO_DATA_DIR", data.c_str(), 1);
    ::setenv("TREVANTO_DEFAULTS_FILE", (data / "defaults.json").c_str(), 1);
    configureCatalogueDatabase();
    ui::ImageLoader::shared().setDiskCacheDirectory(data / "ImageCache");
    ui::ImageLoader::shared().clearMemoryCache();
}

// Scrolls `grid` down (or along, for a row) to its end, frame after frame; the end is where
// the grid stops growing for kStall, or holds `expected` items with the offset at its end.
// An alert that shows on the way (a list of another tab that did not come) is answered in the
// next frame, as a user does before scrolling on: it covers the window and takes every press.
// Returns how many were.
int scrollToEnd(benchsupport::Frames& frames, ui::TabBarController& tabs, ui::CollectionView& grid, bool across,
                int expected) {
    closeAlerts(0s);
    const double step = scrollStep(frames.hertz());
    auto grown = Clock::now();
    int count = grid.numberOfItemsInSection(0);
    int answered = 0;
    std::vector<QPointer<ui::AlertController>> answeredBefore;
    while (true) {
        const ui::Point offset = grid.contentOffset();
        const double position = across ? offset.x() : offset.y();
        const double end = across ? grid.contentSize().width() - grid.bounds().width()
                                  : grid.contentSize().height() - grid.bounds().height();
        const double target = std::min(position + step, std::max(0.0, end));
        frames.frame([&] {
            answered += answerAlerts(tabs, answeredBefore);
            grid.setContentOffset(across ? ui::Point(target, 0) : ui::Point(0, target), false);
        });
        const int now = grid.numberOfItemsInSection(0);
        if (now != count) {
            count = now;
            grown = Clock::now();
        }
        const bool atEnd = target >= end - 0.5;
        if (atEnd && count >= expected) break;
        if (atEnd && Clock::now() - grown > kStall) break;
    }
    return answered;
}

// A section of the catalogue ("Todo") of the films (segment 1) or the series (segment 0),
// from its first page down to its end.
void scrollSection(benchmark::State& state, int segment) {
    const int hertz = static_cast<int>(state.range(0));
    const bool films = segment == 1;
    for (auto _ : state) {
        benchsupport::DemoWorldProcess& world = sharedWorld();
        if (!world.started()) {
            state.SkipWithError("the demo world did not start");
            break;
        }
        freshStore(films ? "catalogue" : "series");
        Shell shell(2);
        shell.launch();
        benchsupport::Frames frames(shell.window, hertz);
        frames.frame([&] { shell.show(); });
        auto* screen = dynamic_cast<MediaBaseViewController*>(shell.screen);
        if (!screen) {
            state.SkipWithError("no catalogue screen");
            break;
        }
        // Every title of the type: the first page of the section, then down to the end.
        frames.frame([&] {
            screen->segmentedControlSeries_o_pelis->setSelectedSegmentIndex(segment);
            screen->segmentedControlVisto_novedades_todo->setSelectedSegmentIndex(2);
            screen->didChangeVisto_novedades_todo();
        });
        const int expected = films ? kTitles - kTitles * 2 / 5 : kTitles * 2 / 5;
        state.counters["alerts_answered"] = scrollToEnd(frames, *shell.tabs, *screen->collectionView, false, expected);
        state.counters["titles"] = static_cast<double>(screen->dataSource.size());
        frames.report(state,
                      "Catalogue section of " + std::to_string(screen->dataSource.size()) + (films ? " films" : " series"),
                      "", films ? "catalogue-films" : "catalogue-series");
    }
}

void CatalogueSection(benchmark::State& state) { scrollSection(state, 1); }
BENCHMARK(CatalogueSection)->Arg(60)->Arg(120)->Iterations(1)->Unit(benchmark::kSecond);

void SeriesSection(benchmark::State& state) { scrollSection(state, 0); }
BENCHMARK(SeriesSection)->Arg(60)->Arg(120)->Iterations(1)->Unit(benchmark::kSecond);

// The word of the catalogue's names whose search finds closest to 1,000 titles, and how many,
// written to `file` by this program run with --search-word (the catalogue is generated in a
// process of its own, so its memory is not counted here).
int writeSearchWord(const std::string& file) {
    const auto catalogue = demo::Catalogue::generate(2017, kTitles - kTitles * 2 / 5, kTitles * 2 / 5, QDate::currentDate());
    std::pair<std::string, int> best{"", 0};
    // Words without accents: the search field's text goes to the site as typed. The site finds
    // a title by any part of its name, so a syllable a user starts typing is a search too.
    for (const char* word : {"casa", "noche", "sombra", "camino", "isla", "luna", "faro", "Sevilla", "Madrid",
                             "Lima", "costa", "perdida", "oscuro", "eterna", "Los", "La", "El", "de", "ba", "ma", "ta"}) {
        const int found = static_cast<int>(catalogue.search(word).size());
        if (std::abs(found - 1000) < std::abs(best.second - 1000)) best = {word, found};
    }
    std::ofstream(file) << best.first << "\n" << best.second << "\n";
    return best.first.empty() ? 1 : 0;
}

std::pair<std::string, int> searchWord() {
    const fs::path file = workFolder() / "search-word";
    const pid_t child = benchsupport::spawn({"/proc/self/exe", "--search-word", file.string()}, workFolder() / "world.log");
    if (child < 0 || benchsupport::waitFor(child) != 0) return {"", 0};
    std::ifstream in(file);
    std::string word;
    int count = 0;
    std::getline(in, word);
    in >> count;
    return {word, count};
}

void SearchResults(benchmark::State& state) {
    const auto [word, expected] = searchWord();
    for (auto _ : state) {
        if (word.empty()) {
            state.SkipWithError("no search word");
            break;
        }
        benchsupport::DemoWorldProcess& world = sharedWorld();
        if (!world.started()) {
            state.SkipWithError("the demo world did not start");
            break;
        }
        freshStore("search");
        Shell shell(2);
        shell.launch();
        shell.show();
        auto* screen = dynamic_cast<MediaBaseViewController*>(shell.screen);
        if (!screen) {
            state.SkipWithError("no catalogue screen");
            break;
        }
        // The catalogue's first page first, as the tab shows it.
        const auto shown = Clock::now();
        while (screen->dataSource.empty() && Clock::now() - shown < 60s) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        benchsupport::Frames frames(shell.window, static_cast<int>(state.range(0)));
        frames.frame([&] {
            screen->searchBar->setText(word);
            screen->searchBarSearchButtonClicked(*screen->searchBar);
        });
        // Until the site's results are shown (the stored matches may come first) and the grid
        // has taken them.
        const auto asked = Clock::now();
        while (static_cast<int>(screen->dataSource.size()) < expected && Clock::now() - asked < 60s)
            frames.frame([] {});
        for (int i = 0; i < 10; ++i) frames.frame([] {});
        if (static_cast<int>(screen->dataSource.size()) < expected) {
            state.SkipWithError(("the search showed " + std::to_string(screen->dataSource.size()) + " of the site's " +
                                 std::to_string(expected) + " results")
                                    .c_str());
            break;
        }
        state.counters["alerts_answered"] = scrollToEnd(frames, *shell.tabs, *screen->collectionView, false, expected);
        state.counters["results"] = static_cast<double>(screen->dataSource.size());
        frames.report(state, "Search \"" + word + "\" with " + std::to_string(screen->dataSource.size()) + " results",
                      "", "search");
    }
}
BENCHMARK(SearchResults)->Arg(60)->Arg(120)->Iterations(1)->Unit(benchmark::kSecond);

void ListOf500(benchmark::State& state) {
    for (auto _ : state) {
        // No site: the lists' syncs fail, and the stored lists stay shown (the app keeps the
        // world's address it read first; the world ends, so nothing answers there).
        worldHolder().reset();
        ::setenv("TREVANTO_SITE_URL", "http://127.0.0.1:9", 1);
        ::setenv("TREVANTO_SITE_BARE_URL", "http://127.0.0.1:9", 1);
        ::setenv("TREVANTO_MEDIA_API_URL", "http://127.0.0.1:9", 1);
        freshStore("lists");
        // The earlier cases' lists tab synced the world's lists for this session: read the
        // stored ones again, as a launch does.
        site::Account::shared().readListsAgain();
        {
            auto database = db::Database::open();
            const auto store =
                database ? benchsupport::buildYearOfUseStore(*database, workFolder() / "lists" / "ImageCache")
                         : benchsupport::YearOfUseStore{};
            if (!store.stored) {
                state.SkipWithError(("the year of use was not built: " + store.failure).c_str());
                break;
            }
        }
        // From the tab's appearance: the four lists read from the store and drawn, then the
        // first row scrolled.
        Shell shell(0);
        shell.launch();
        benchsupport::Frames frames(shell.window, static_cast<int>(state.range(0)));
        frames.frame([&] { shell.show(); });
        auto* screen = dynamic_cast<SeriesViewController*>(shell.screen);
        if (!screen) {
            state.SkipWithError("no lists screen");
            break;
        }
        ui::CollectionView& row = *screen->pendientesCollectionView;
        const auto shown = Clock::now();
        const auto allShown = [&] {
            for (auto* grid : {screen->pendientesCollectionView, screen->siguiendoCollectionView,
                               screen->favoritasCollectionview, screen->vistasCollectionView})
                if (grid->numberOfItemsInSection(0) < 500) return false;
            return true;
        };
        while (!allShown() && Clock::now() - shown < 60s) frames.frame([] {});
        // A second more, for the syncs' failures and the pictures from the disk cache.
        for (int i = 0; i < frames.hertz(); ++i) frames.frame([] {});
        state.counters["alerts_answered"] = scrollToEnd(frames, *shell.tabs, row, true, 500);
        state.counters["titles"] = row.numberOfItemsInSection(0);
        frames.report(state, "List of " + std::to_string(row.numberOfItemsInSection(0)) + " titles (pending series)",
                      "", "list-500");
    }
}
BENCHMARK(ListOf500)->Arg(60)->Arg(120)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::string(argv[1]) == "--search-word") return writeSearchWord(argv[2]);
    return benchsupport::runScreenBenchmarks(argc, argv, workFolder());
}
