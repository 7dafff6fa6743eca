// The records the client posts to the fake media API.

#include "ClientFixture.h"

#include <nlohmann/json.hpp>

using MediaApiPosts = ClientTest;

TEST_F(MediaApiPosts, TitleEpisodeAndLinkRecords) {
    // A title without details travels as an empty record.
    auto bare = storeTitle("p0", "https://www.sitio.test/peli/p0", false);
    // A title without details is still posted, as an empty JSON object.
    Scrapper::shared().updateMedia(bare);
    ASSERT_TRUE(testkit::waitUntil([&] { return api->postedMedia().size() == 1; }));
    EXPECT_EQ(api->postedMedia()[0], nlohmann::json::object());
    // The post carries JSON Content-Type and Accept headers.
    auto request = api->server().requestsTo("/media/update").at(0);
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.header("Accept"), "application/json");

    // A film whose links are resolved already: the record, and no request for its links. The
    // film is in the user's pending list and the episode below is seen: the API is shared by
    // every user, so neither the list word nor the mark goes with them.
    auto film = storeTitle("p1", "https://www.sitio.test/peli/p1", false);
    // The link already holds its host address, so posting it needs no request to the site. The
    // last check confirms that none is made.
    auto link = storeLink(site->url() + "/aportes/ver/1", "/ir/1", "https://trevanto.host.test/e/1");
    auto details = MediaDetails::initFromScrape("Sinopsis", "https://img.test/big/p.jpg", "2017", "1 h", "tt1", "",
                                                "55", false, site->url() + "/aportes/peli/55");
    details->setId("p1");
    write([&] {
        // The catalogue page 2 is posted, but the "Pending" list word is not: the record's status
        // is "".
        film->setStatus("Pending");
        film->setCatalogPage(2);
        details->genero().append(std::vector<std::string>{"Drama", "Misterio"});
        details->artistas().append(Artistas::initFromScrape("Ana", "https://img.test/ana.jpg", "Ella", "/actor/ana"));
        details->enlaces().append(link);
        database->add(details);
        film->setMediaDetails(details);
    });
    Scrapper::shared().updateMedia(film);
    ASSERT_TRUE(testkit::waitUntil([&] { return api->postedMedia().size() == 2; }));
    const std::string siteUrl = site->url();
    // The href, finalLink and hostLink values are the three addresses given to storeLink. The same
    // record is nested in the film, in the episode, and posted alone.
    const auto linkRecord = nlohmann::json{{"host", "openload"},    {"uploader", "ana"},
                                           {"calidad", "HD"},        {"sonido", "Buena"},
                                           {"idioma", "spanish"},    {"subtitulos", ""},
                                           {"href", siteUrl + "/aportes/ver/1"}, {"finalLink", "/ir/1"},
                                           {"hostLink", "https://trevanto.host.test/e/1"}};
    // The year is posted as the string "2019". The cast member's image and the link appear inside
    // the details.
    const auto filmRecord = nlohmann::json{
        {"id", "p1"}, {"title", "Título p1"}, {"year", "2019"}, {"poster", "https://img.test/medium/p.jpg"},
        {"rating", "7.5"}, {"href", "https://www.sitio.test/peli/p1"}, {"status", ""}, {"isSerie", false},
        {"catalogPage", 2},
        {"mediaDetails",
         {{"id", "p1"}, {"sinopsis", "Sinopsis"}, {"cover", "https://img.test/big/p.jpg"}, {"fecha", "2017"},
          {"duracion", "1 h"}, {"isSerie", false}, {"href", siteUrl + "/aportes/peli/55"},
          {"genero", {"Drama", "Misterio"}},
          {"artistas", nlohmann::json::array({{{"nombre", "Ana"}, {"interpreta", "Ella"},
                                               {"imagen", "https://img.test/ana.jpg"}, {"href", "/actor/ana"}}})},
          {"imdb", "tt1"}, {"thetvdb", ""}, {"themoviedb", "55"}, {"enlaces", nlohmann::json::array({linkRecord})},
          {"temporadas", nlohmann::json::array()}}}};
    EXPECT_EQ(api->postedMedia()[1], filmRecord);

    // The image argument becomes the episode's poster. setImage then sets the separate image
    // field, so the record carries both addresses.
    auto episode = Capitulo::initFromScrape("c1", 1, 2, "Dos", "10/02/2019", "https://img.test/c1.jpg",
                                            site->url() + "/aportes/capitulo/c1", "1");
    write([&] {
        episode->setImage("https://img.test/c1-grande.jpg");
        episode->setSinopsis("Pasa algo");
        // The episode is seen on the device, yet the posted record has visto false.
        episode->setVisto(true);
        episode->enlaces().append(link);
        database->add(episode);
    });
    // The episode and link posts run concurrently, so the test waits for both.
    Scrapper::shared().updateChapter(episode);
    Scrapper::shared().updateLink(link);
    ASSERT_TRUE(testkit::waitUntil([&] { return api->postedChapters().size() == 1 && api->postedLinks().size() == 1; }));
    const auto episodeRecord = nlohmann::json{{"id", "c1"},
                                              {"temporada", 1},
                                              {"capitulo", 2},
                                              {"nombre", "Dos"},
                                              {"image", "https://img.test/c1-grande.jpg"},
                                              {"sinopsis", "Pasa algo"},
                                              {"fecha", "10/02/2019"},
                                              {"poster", "https://img.test/c1.jpg"},
                                              {"href", siteUrl + "/aportes/capitulo/c1"},
                                              {"visto", false},
                                              {"enlaces", nlohmann::json::array({linkRecord})},
                                              {"numeroEnlaces", "1"}};
    EXPECT_EQ(api->postedChapters()[0], episodeRecord);
    EXPECT_EQ(api->postedLinks()[0], linkRecord);
    // Each post is an object with its one key around the record.
    auto body = nlohmann::json::parse(api->server().requestsTo("/media/updateChapter").at(0).body);
    EXPECT_EQ(body, (nlohmann::json{{"chapter", episodeRecord}}));

    // After the pause, no site request has been made, and the film and episode posts have added no
    // separate link post: the one posted link is still the only one.
    testkit::pumpFor(100ms);
    EXPECT_TRUE(site->requests().empty());
    EXPECT_EQ(api->postedLinks().size(), 1u);
}
