// The catalogue tab's grid over 10,000 stored titles (phone profile, 375 x 667 points):
// - FirstFrame: reloadData, then the first frame: the visible cells made and filled from the
//   stored titles, and the grid drawn into an image.
// - ScrollStep: one step of the grid's own height (every visible cell comes anew and is filled
//   from the database).
// Counters: cells (cells ever made: only the visible ones exist) and peak_rss_MiB.
//
// Targets: first frame under 50 ms, a scroll step under 2 ms, peak RSS under 200 MB.
// Paging is locked (`searching`), so reaching the end asks no server for a next page.

#include "model/CatalogueDatabase.h"
#include "model/Media.h"
#include "platform/db/ObjectDatabase.h"
#include "platform/ui/controllers/Render.h"
#include "screens/MediaBaseViewController.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int kTitles = 10000;

double peakRssMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The stored catalogue and a catalogue screen showing all of it.
struct Catalogue {
    Catalogue() {
        auto configuration = catalogueDatabaseConfiguration();
        configuration.path = (std::filesystem::path(std::getenv("TREVANTO_DATA_DIR")) / "bench.sqlite").string();
        db::Database::setDefaultConfiguration(configuration);
        database = db::Database::open();
        if (database->objects<Media>().count() < kTitles) {
            const bool stored = database->write([&] {
                for (int i = 0; i < kTitles; ++i) {
                    const std::string number = std::to_string(i);
                    std::string id = "s";
                    id += number;
                    std::string rating = std::to_string(i % 10);
                    rating += ".5";
                    auto media = Media::initFromScrape(id, "Serie número " + number, std::to_string(1950 + i % 70), "",
                                                       rating, "http://127.0.0.1:1/t/" + id);
                    media->setStatus("CatalogoSeriesTodo");
                    media->setIsSerie(true);
                    database->add(media);
                }
            });
            if (!stored) std::abort();
        }
        screen = std::make_unique<MediaBaseViewController>();
        screen->view()->setFrame(ui::Rect(0, 0, 375, 667 - 44 - 49));
        screen->view()->layoutIfNeeded();
        screen->searching = true;
        screen->dataSource = database->objects<Media>().toVector();
    }
    std::shared_ptr<db::Database> database;
    std::unique_ptr<MediaBaseViewController> screen;
};

Catalogue& catalogue() {
    static Catalogue shared;
    return shared;
}

void FirstFrame(benchmark::State& state) {
    Catalogue& c = catalogue();
    ui::CollectionView& grid = *c.screen->collectionView;
    for (auto _ : state) {
        grid.setContentOffset(ui::Point(0, 0));
        grid.reloadData();
        QImage frame = ui::renderToImage(grid);
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.counters["items"] = static_cast<double>(c.screen->dataSource.size());
    state.counters["cells"] = static_cast<double>(grid.createdCellCount());
    state.counters["peak_rss_MiB"] = peakRssMiB();
}
BENCHMARK(FirstFrame)->Unit(benchmark::kMillisecond);

void ScrollStep(benchmark::State& state) {
    Catalogue& c = catalogue();
    ui::CollectionView& grid = *c.screen->collectionView;
    grid.reloadData();
    grid.visibleCells();
    const double step = grid.frame().height();
    const double end = grid.contentSize().height() - step;
    double y = 0;
    for (auto _ : state) {
        y += step;
        if (y > end) y = 0;
        grid.setContentOffset(ui::Point(0, y));
    }
    state.counters["cells"] = static_cast<double>(grid.createdCellCount());
    state.counters["peak_rss_MiB"] = peakRssMiB();
}
BENCHMARK(ScrollStep)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::string folder = (std::filesystem::temp_directory_path() / "trevanto-bench-XXXXXX").string();
    if (!mkdtemp(folder.data())) return 1;
    setenv("TREVANTO_DATA_DIR", folder.c_str(), 1);
    setenv("TREVANTO_DEFAULTS_FILE", (folder + "/defaults.json").c_str(), 1);
    int result = 0;
    {
        QApplication app(argc, argv);
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return result;
}
