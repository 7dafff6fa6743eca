// Store and query times of the catalogue model: a catalogue page of 60 titles, a series of
// 10 seasons x 25 episodes x 20 links, and the catalogue-page and title-search queries.
// Targets on the development machine: a page under 5 ms, a whole series under 50 ms.
#include "model/CatalogueDatabase.h"
#include "model/Media.h"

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

std::shared_ptr<Media> bigSeries(const std::string& id) {
    auto media = Media::initFromScrape(id, "Serie grande", "2010", "", "", "/serie/" + id);
    auto details = MediaDetails::initFromScrape("Sinopsis", "", "", "", "", "", "", true, "");
    details->setId(id);
    for (int s = 1; s <= 10; ++s) {
        auto season = Temporada::initFromScrape(s);
        season->setId(id + "T" + std::to_string(s));
        for (int e = 1; e <= 25; ++e) {
            auto episodeId = id + "-" + std::to_string(s) + "x" + std::to_string(e);
            auto episode = Capitulo::initFromScrape(episodeId, s, e, "Episodio", "", "", "/e/" + episodeId, "20");
            for (int l = 0; l < 20; ++l)
                episode->enlaces().append(Enlace::initFromScrape("host" + std::to_string(l % 4), "uploader", "HD",
                                                                 "Buena", "Español", "", "/l/" + episodeId + "/" +
                                                                 std::to_string(l)));
            season->capitulos().append(episode);
        }
        details->temporadas().append(season);
    }
    media->setMediaDetails(details);
    return media;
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
        auto series = bigSeries("serie" + std::to_string(round++ % 3));
        state.ResumeTiming();
        if (!database->write([&] { database->add(series); })) state.SkipWithError("write failed");
    }
}
BENCHMARK(StoreWholeSeries)->Unit(benchmark::kMillisecond);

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
