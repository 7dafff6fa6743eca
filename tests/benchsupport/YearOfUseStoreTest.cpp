// The benchmarks' store of a year of use, built small: every title on a catalogue page,
// every episode in its season and every link under its episode, the seen marks counted,
// the lists' titles stored and opened, and the picture cache at its bound with the lists'
// posters in it.
#include "DatabaseTest.h"

#include "model/Capitulo.h"
#include "model/Enlace.h"
#include "model/Media.h"
#include "model/MediaDetails.h"
#include "model/StoredLists.h"
#include "model/Temporada.h"
#include "platform/ui/controls/PictureDiskCache.h"
#include "site/CatalogType.h"
#include "support/YearOfUseStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace {

class YearOfUseStoreTest : public DatabaseTest {
protected:
    static benchsupport::YearOfUseSize smallSize() {
        benchsupport::YearOfUseSize size;
        size.titles = 50;  // 20 series, 30 films
        size.opened = 8;
        size.seasonsPerTitle = 2;
        size.episodesPerSeason = 3;
        size.linksPerEpisode = 4;
        size.longSeriesSeasons = 3;
        size.longSeriesEpisodes = 4;
        size.listTitles = 2;
        size.seenEpisodes = 10;
        size.pictureBytes = 600 * 1024;
        size.pageSize = 12;
        return size;
    }
    std::filesystem::path pictures() const { return std::filesystem::path(path).replace_extension("images"); }
};

TEST_F(YearOfUseStoreTest, BuildsAConsistentStore) {
    const auto size = smallSize();
    const auto store = benchsupport::buildYearOfUseStore(*database, pictures(), size);
    ASSERT_TRUE(store.stored) << store.failure;

    // Catalogue: each title once, on pages of at most the page size, series and films apart.
    std::set<std::string> onPages;
    int pages = 0;
    for (const bool serie : {true, false}) {
        const std::string key = catalogStatusKey(serie ? CatalogType::serie : CatalogType::peli,
                                                       CatalogSection::todo);
        for (std::int64_t page = 0;; ++page) {
            const auto titles = storedCatalogPage(*database, key, page);
            if (titles.empty()) break;
            ++pages;
            EXPECT_LE(titles.size(), 12u);
            for (const auto& title : titles) {
                EXPECT_EQ(title->isSerie(), serie) << title->id();
                EXPECT_TRUE(onPages.insert(title->id()).second) << title->id() << " on two pages";
            }
        }
    }
    EXPECT_EQ(onPages.size(), 50u);
    EXPECT_EQ(pages, 5);  // 20 series in 2 pages, 30 films in 3
    EXPECT_EQ(database->objects<Media>().count(), 50u);

    // Opened series: every episode in its season, every link under its episode.
    std::size_t episodes = 0, links = 0, opened = 0;
    for (const auto& title : database->objects<Media>()) {
        auto details = title->mediaDetails();
        if (!details) continue;
        ++opened;
        EXPECT_TRUE(title->isSerie());
        for (const auto& season : details->temporadas()) {
            EXPECT_GT(season->capitulos().count(), 0u);
            for (const auto& episode : season->capitulos()) {
                ++episodes;
                EXPECT_EQ(episode->temporada(), season->numero()) << episode->id();
                EXPECT_EQ(episode->id().rfind(title->id() + "-" + std::to_string(season->numero()) + "-", 0), 0u);
                EXPECT_EQ(episode->enlaces().count(), 4u) << episode->id();
                EXPECT_EQ(episode->numeroEnlaces(), "4");
                for (const auto& link : episode->enlaces()) {
                    ++links;
                    EXPECT_EQ(link->href().rfind("/aportes/ver/" + episode->id() + "/", 0), 0u) << link->href();
                }
            }
        }
    }
    EXPECT_EQ(opened, 8u);
    // The long series (3 x 4) and seven of 2 x 3; nothing stored outside them.
    EXPECT_EQ(episodes, 12u + 7 * 6);
    EXPECT_EQ(database->objects<Capitulo>().count(), episodes);
    EXPECT_EQ(links, episodes * 4);
    EXPECT_EQ(database->objects<Enlace>().count(), links);
    EXPECT_EQ(database->objects<Capitulo>().filter("visto == true").count(), 10u);
    EXPECT_EQ(store.episodes, static_cast<int>(episodes));
    EXPECT_EQ(store.links, static_cast<int>(links));
    EXPECT_EQ(store.seen, 10);

    // The lists: their titles stored, opened, each in one list only; their posters cached.
    ui::PictureDiskCache cache(pictures(), size.pictureBytes, 16 * 1024 * 1024);
    std::set<std::string> listed;
    for (const char* word : benchsupport::kYearOfUseLists) {
        const auto titles = storedUserList(*database, word, true);
        EXPECT_EQ(titles.size(), 2u) << word;
        for (const auto& title : titles) {
            EXPECT_TRUE(listed.insert(title->id()).second) << title->id();
            EXPECT_TRUE(title->mediaDetails()) << title->id();
            EXPECT_EQ(title->status(), word);
            EXPECT_TRUE(cache.read(title->poster())) << title->poster();
        }
    }

    // The picture cache stands at its bound: within it, short of it by less than a picture.
    ASSERT_GT(store.pictures, 0);
    const std::uint64_t picture = store.pictureBytes / static_cast<std::uint64_t>(store.pictures);
    EXPECT_LE(store.pictureBytes, size.pictureBytes);
    EXPECT_GT(store.pictureBytes + 2 * picture, size.pictureBytes);
    EXPECT_EQ(cache.storedBytes(), store.pictureBytes);
}

}  // namespace
