// Store and query times of the catalogue model: a catalogue page of 60 titles, a series of
// 10 seasons x 25 episodes x 20 links, and the catalogue-page and title-search queries.
// Targets on the development machine: a page under 5 ms, a whole series under 50 ms.
//
// A list page of 60 titles that are all stored already, with new texts: ListPageStoredByKeyQuery
// stores it as the catalogue pages do (one query finds the page's titles, one statement updates
// each changed title), ListPageStoredByFieldSetters the way it was done before (a lookup per
// title and a statement per field). Here the first takes about 0.55 ms and the second about
// twice that, against 5 to 8 ms for parsing and reading a catalogue page of the site's size
// (bench_HtmlCatalogPage), so storing is under a tenth of a page's work. The user's list pages
// store by fields in batches (bench_DatabaseWriteBench).
#include "model/CatalogueDatabase.h"
#include "model/Media.h"
#include "support/BigSeries.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace {

std::shared_ptr<db::Database> freshDatabase() {
    static int counter = 0;
    auto folder = std::filesystem::temp_directory_path() / ("trevanto-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    auto configuration = catalogueDatabaseConfiguration();
    configuration.path = (folder / ("bench-" + std::to_string(++counter) + ".sqlite")).string();
    db::Database::setDefaultConfiguration(configuration);
    return db::Database::open();
}

std::vector<std::shared_ptr<Media>> cataloguePage(int page) {
    std::vector<std::shared_ptr<Media>> titles;
    for (int i = 0; i < 60; ++i) {
        auto id = std::to_string(page * 100 + i);
        auto media = Media::initFromScrape(id, "Título número " + id + " de la Señora", "2019",
                                           "https://img.example/p/" + id + ".jpg", "7.1", "/serie/" + id);
        media->setIsSerie(true);
        media->setStatus("CatalogoSeriesTodo");
        media->setCatalogPage(page);
        titles.push_back(media);
    }
    return titles;
}

void StoreCataloguePage(benchmark::State& state) {
    auto database = freshDatabase();
    int page = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto titles = cataloguePage(page++ % 20);  // later rounds replace stored titles
        state.ResumeTiming();
        if (!database->write([&] { database->add(titles); })) state.SkipWithError("write failed");
    }
}
BENCHMARK(StoreCataloguePage)->Unit(benchmark::kMillisecond);

void StoreWholeSeries(benchmark::State& state) {
    auto database = freshDatabase();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto series = bench::bigSeries("serie" + std::to_string(round++ % 3));
        state.ResumeTiming();
        if (!database->write([&] { database->add(series); })) state.SkipWithError("write failed");
    }
}
BENCHMARK(StoreWholeSeries)->Unit(benchmark::kMillisecond);

// The page's titles as the list page reads them: stored ones, with new texts on every round.
std::vector<std::shared_ptr<Media>> scrapedListPage(int round) {
    std::vector<std::shared_ptr<Media>> titles;
    for (int i = 0; i < 60; ++i) {
        auto id = std::to_string(i);
        auto media = Media::initFromScrape(id, "Título " + id + " v" + std::to_string(round), "2019",
                                           "https://img.example/p/" + id + ".jpg", std::to_string(round % 10),
                                           "/serie/" + id);
        media->setStatus(round % 2 ? "Pending" : "Seen");
        media->setIsSerie(true);
        titles.push_back(media);
    }
    return titles;
}

class ListPageFixture : public benchmark::Fixture {
public:
    void SetUp(const benchmark::State&) override {
        database = freshDatabase();
        auto first = cataloguePage(0);  // ids 0..59 stored, and 60 more titles besides
        auto second = cataloguePage(1);
        if (!database->write([&] {
                database->add(first);
                database->add(second);
            }))
            std::abort();
    }
    void TearDown(const benchmark::State&) override { database.reset(); }
    std::shared_ptr<db::Database> database;
};

BENCHMARK_DEFINE_F(ListPageFixture, ListPageStoredByFieldSetters)(benchmark::State& state) {
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto titles = scrapedListPage(++round);
        state.ResumeTiming();
        bool stored = database->write([&] {
            for (const auto& title : titles) {
                auto found = database->objects<Media>().filter("id == %@", title->id()).first();
                found->setStatus(title->status());
                found->setIsSerie(title->isSerie());
                found->setTitle(title->title());
                found->setYear(title->year());
                found->setPoster(title->poster());
                found->setRating(title->rating());
                found->setHref(title->href());
            }
        });
        if (!stored) state.SkipWithError("write failed");
    }
}
BENCHMARK_REGISTER_F(ListPageFixture, ListPageStoredByFieldSetters)->Unit(benchmark::kMillisecond);

BENCHMARK_DEFINE_F(ListPageFixture, ListPageStoredByKeyQuery)(benchmark::State& state) {
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto titles = scrapedListPage(++round);
        state.ResumeTiming();
        bool stored = database->write([&] {
            std::vector<std::string> keys;
            for (const auto& title : titles) keys.push_back(title->id());
            auto found = database->objectsByKey<Media>(keys);
            for (const auto& title : titles) {
                found.at(title->id())->setValues({{"status", title->status()},
                                                  {"isSerie", title->isSerie()},
                                                  {"title", title->title()},
                                                  {"year", title->year()},
                                                  {"poster", title->poster()},
                                                  {"rating", title->rating()},
                                                  {"href", title->href()}});
            }
        });
        if (!stored) state.SkipWithError("write failed");
    }
}
BENCHMARK_REGISTER_F(ListPageFixture, ListPageStoredByKeyQuery)->Unit(benchmark::kMillisecond);

class QueryFixture : public benchmark::Fixture {
public:
    void SetUp(const benchmark::State&) override {
        database = freshDatabase();
        for (int page = 0; page < 20; ++page) {
            auto titles = cataloguePage(page);
            if (!database->write([&] { database->add(titles); })) std::abort();
        }
    }
    void TearDown(const benchmark::State&) override { database.reset(); }
    std::shared_ptr<db::Database> database;
};

BENCHMARK_DEFINE_F(QueryFixture, CataloguePageQuery)(benchmark::State& state) {
    for (auto _ : state) {
        auto page = database->objects<Media>().filter("status == %@ AND isSerie == %@ AND catalogPage == %@",
                                                      "CatalogoSeriesTodo", true, 7);
        std::size_t seen = 0;
        for (const auto& media : page) seen += media->title().size();
        benchmark::DoNotOptimize(seen);
    }
}
BENCHMARK_REGISTER_F(QueryFixture, CataloguePageQuery)->Unit(benchmark::kMicrosecond);

BENCHMARK_DEFINE_F(QueryFixture, TitleContainsQuery)(benchmark::State& state) {
    for (auto _ : state) {
        auto found = database->objects<Media>().filter("title CONTAINS[nc] %@", "NÚMERO 7");
        benchmark::DoNotOptimize(found.count());
    }
}
BENCHMARK_REGISTER_F(QueryFixture, TitleContainsQuery)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::temp_directory_path() / ("trevanto-bench-" + std::to_string(::getpid())), ec);
    return 0;
}
