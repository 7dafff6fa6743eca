// Storing a title page's values: the first load, and a reload merged into what is stored.

#include "StoreFixture.h"
#include "model/Artistas.h"
#include "model/Capitulo.h"
#include "model/Enlace.h"
#include "model/MediaDetails.h"
#include "model/Temporada.h"
#include "site/TitleDetailsStore.h"

namespace {

site::ScrapedEpisode episode(const std::string& id, std::int64_t number, bool seen, const std::string& name = "Nombre") {
    site::ScrapedEpisode e;
    e.id = id;
    e.capitulo = number;
    e.nombre = "\n\t" + name + "  ";
    e.fecha = " 01/01/2020 ";
    e.href = "https://www.sitio.test/aportes/capitulo/" + id;
    e.numeroEnlaces = "3";
    e.visto = seen;
    return e;
}

site::ScrapedTitle series(std::vector<site::ScrapedSeason> seasons) {
    site::ScrapedTitle title;
    title.sinopsis = "  Primera línea\nsegunda línea  ";
    title.fecha = "2019";
    title.duracion = "\n\t45  min";
    title.imdb = " tt1/ ";
    title.thetvdb = "351234";
    title.genero = {"Drama", "Comedia"};
    title.artistas = {{" Ana ", "https://img.test/ana.jpg", "Carmen", "https://www.sitio.test/star/ana"}};
    title.temporadas = std::move(seasons);
    return title;
}

std::vector<std::string> episodeIds(const std::shared_ptr<Temporada>& season) {
    std::vector<std::string> ids;
    for (const auto& e : season->capitulos()) ids.push_back(e->id());
    return ids;
}

}  // namespace

using TitleDetailsStore = StoreTest;

TEST_F(TitleDetailsStore, FirstLoadStoresDetailsSeasonsAndCast) {
    auto media = storeTitle("s1", "https://www.sitio.test/serie/s1", true);
    ASSERT_TRUE(site::storeNewTitleDetails(
        *database, media,
        series({{1, {episode("e2", 2, false), episode("e1", 1, true)}}, {0, {episode("x1", 1, false)}}})));

    auto details = media->mediaDetails();
    ASSERT_TRUE(details);
    EXPECT_EQ(details->id(), "s1");
    EXPECT_EQ(details->cover(), "https://img.test/big/p.jpg");
    EXPECT_EQ(details->sinopsis(), "Primera línea\nsegunda línea");  // trimmed only
    EXPECT_EQ(details->duracion(), "45min");
    EXPECT_EQ(details->imdb(), "tt1/");
    EXPECT_TRUE(details->isSerie());
    EXPECT_EQ(details->genero().toVector(), (std::vector<std::string>{"Drama", "Comedia"}));
    ASSERT_EQ(details->artistas().count(), 1u);
    EXPECT_EQ(details->artistas()[0]->nombre(), "Ana");

    // Seasons and episodes in their numbers' order, whatever the page's order.
    ASSERT_EQ(details->temporadas().count(), 2u);
    auto first = details->temporadas()[1];
    EXPECT_EQ(first->id(), "s1T1");
    EXPECT_EQ(first->nombre(), "Temporada 1");
    EXPECT_EQ(details->temporadas()[0]->nombre(), "Extra");
    EXPECT_EQ(episodeIds(first), (std::vector<std::string>{"e1", "e2"}));
    EXPECT_TRUE(first->capitulos()[0]->visto());
    EXPECT_FALSE(first->capitulos()[1]->visto());
    EXPECT_EQ(first->capitulos()[0]->nombre(), "Nombre");
    EXPECT_EQ(first->capitulos()[0]->temporada(), 1);
}

TEST_F(TitleDetailsStore, EpisodesWithoutIdAndCastWithoutLinkShareNothingAcrossTitles) {
    // Two titles whose pages have an episode without "data-id" and a cast entry without a
    // link: neither is stored under the empty key, and what has a key is stored as usual.
    for (const std::string id : {"s1", "s2"}) {
        auto media = storeTitle(id, "https://www.sitio.test/serie/" + id, true);
        auto title = series({{1, {episode("", 1, false, "Sin id " + id), episode(id + "-e2", 2, false)}}});
        title.artistas.push_back({"Sin enlace " + id, "https://img.test/x.jpg", "Extra", "  "});
        ASSERT_TRUE(site::storeNewTitleDetails(*database, media, title));
        auto details = media->mediaDetails();
        ASSERT_TRUE(details);
        EXPECT_EQ(episodeIds(details->temporadas()[0]), std::vector<std::string>{id + "-e2"});
        ASSERT_EQ(details->artistas().count(), 1u);
        EXPECT_EQ(details->artistas()[0]->nombre(), "Ana");
    }
    EXPECT_FALSE(database->object<Capitulo>(""));
    EXPECT_FALSE(database->object<Artistas>(""));
    EXPECT_EQ(database->objects<Capitulo>().count(), 2u);

    // A reload of s1 with the same page adds no keyless episode either.
    auto media = database->object<Media>("s1");
    auto again = series({{1, {episode("", 3, false), episode("s1-e2", 2, true)}}});
    ASSERT_TRUE(database->write([&] { site::updateTitleDetails(media, again, *database); }));
    EXPECT_EQ(episodeIds(media->mediaDetails()->temporadas()[0]), std::vector<std::string>{"s1-e2"});
    EXPECT_FALSE(database->object<Capitulo>(""));
}

TEST_F(TitleDetailsStore, ReloadMergesIntoStoredSeasons) {
    auto media = storeTitle("s2", "https://www.sitio.test/serie/s2", true);
    ASSERT_TRUE(site::storeNewTitleDetails(
        *database, media,
        series({{1, {episode("a1", 1, true), episode("a2", 2, false), episode("a3", 3, false)}},
                {0, {episode("z1", 1, false)}}})));
    auto details = media->mediaDetails();
    auto season = details->temporadas()[1];
    auto kept = season->capitulos()[1];  // a2
    auto link = Enlace::initFromScrape("openload", "ana", "HD", "Buena", "spanish", "", "https://www.sitio.test/l/1");
    write([&] {
        kept->setImage("https://banners.test/a2.jpg");
        kept->setSinopsis("De TheTVDB");
        kept->enlaces().append(link);
        season->setImagen("https://banners.test/t1.jpg");
        season->capitulos()[2]->setVisto(true);  // seen on the device, unseen on the page
    });

    // The page drops a1 and the extras, renames a2, lists season 1 twice, adds a4 (listed
    // first) and a season 2 (listed first).
    auto reload = series({{2, {episode("b1", 1, false)}},
                          {1, {episode("a4", 4, false), episode("a2", 2, true, "Nuevo nombre"), episode("a3", 3, false)}},
                          {1, {episode("dup", 9, false)}}});
    reload.genero = {"Suspense"};
    reload.artistas = {{"Luis", "", "Tomás", "https://www.sitio.test/star/luis"}};
    write([&] { site::updateTitleDetails(media, reload, *database); });

    ASSERT_EQ(details->temporadas().count(), 3u);
    // Kept and new seasons and episodes alike in their numbers' order.
    EXPECT_EQ(details->temporadas()[0]->id(), "s2T0");
    EXPECT_EQ(details->temporadas()[1]->id(), "s2T1");
    EXPECT_EQ(details->temporadas()[2]->id(), "s2T2");
    EXPECT_EQ(episodeIds(season), (std::vector<std::string>{"a1", "a2", "a3", "a4"}));
    EXPECT_EQ(season->imagen(), "https://banners.test/t1.jpg");

    EXPECT_TRUE(season->capitulos()[0]->visto());  // a1 is no longer on the page: unchanged
    EXPECT_EQ(kept->nombre(), "Nuevo nombre");
    EXPECT_TRUE(kept->visto());
    EXPECT_EQ(kept->image(), "https://banners.test/a2.jpg");
    EXPECT_EQ(kept->sinopsis(), "De TheTVDB");
    ASSERT_EQ(kept->enlaces().count(), 1u);
    EXPECT_FALSE(season->capitulos()[2]->visto());  // the page's mark wins
    EXPECT_FALSE(database->object<Capitulo>("dup"));  // the second list of season 1 is never appended

    EXPECT_EQ(details->genero().toVector(), (std::vector<std::string>{"Suspense"}));
    ASSERT_EQ(details->artistas().count(), 1u);
    EXPECT_EQ(details->artistas()[0]->nombre(), "Luis");
    // Texts come out as on the first load.
    EXPECT_EQ(details->sinopsis(), "Primera línea\nsegunda línea");
    EXPECT_EQ(details->duracion(), "45min");
}

TEST(TitleDetailsCover, PosterSizeWords) {
    EXPECT_EQ(site::coverFromPoster("https://img.test/medium/x-medium.jpg"), "https://img.test/big/x-big.jpg");
    EXPECT_EQ(site::coverFromPoster(""), "");
}
