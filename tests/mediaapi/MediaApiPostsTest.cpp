// The records the client posts to the fake media API.

#include "ClientFixture.h"

#include <nlohmann/json.hpp>

using MediaApiPosts = ClientTest;

TEST_F(MediaApiPosts, TitleEpisodeAndLinkRecords) {
    // A title without details travels as an empty record.
    auto bare = storeTitle("p0", "https://www.sitio.test/peli/p0", false);
    Scrapper::shared().updateMedia(bare);
    ASSERT_TRUE(testkit::waitUntil([&] { return api->postedMedia().size() == 1; }));
    EXPECT_EQ(api->postedMedia()[0], nlohmann::json::object());
    auto request = api->server().requestsTo("/media/update").at(0);
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.header("Accept"), "application/json");

    // A film whose links are resolved already: the record, and no request for its links.
    auto film = storeTitle("p1", "https://www.sitio.test/peli/p1", false);
    auto link = storeLink(site->url() + "/aportes/ver/1", "/ir/1", "https://trevanto.host.test/e/1");
    auto details = MediaDetails::initFromScrape("Sinopsis", "", "2017", "1 h", "tt1", "", "55", false, "");
    details->setId("p1");
    write([&] {
        details->enlaces().append(link);
        database->add(details);
        film->setMediaDetails(details);
    });
    Scrapper::shared().updateMedia(film);
    ASSERT_TRUE(testkit::waitUntil([&] { return api->postedMedia().size() == 2; }));
    EXPECT_EQ(api->postedMedia()[1], film->toDictionary());
    EXPECT_EQ(api->postedMedia()[1]["mediaDetails"]["enlaces"][0]["hostLink"], "https://trevanto.host.test/e/1");

    auto episode = Capitulo::initFromScrape("c1", 1, 2, "Dos", "", "", site->url() + "/aportes/capitulo/c1", "1");
    write([&] { database->add(episode); });
    Scrapper::shared().updateChapter(episode);
    Scrapper::shared().updateLink(link);
    ASSERT_TRUE(testkit::waitUntil([&] { return api->postedChapters().size() == 1 && api->postedLinks().size() == 1; }));
    EXPECT_EQ(api->postedChapters()[0], episode->toDictionary());
    EXPECT_EQ(api->postedLinks()[0], link->toDictionary());

    testkit::pumpFor(100ms);
    EXPECT_TRUE(site->requests().empty());
    EXPECT_EQ(api->postedLinks().size(), 1u);
}
