/*
 * Tests the enrichment that fills a stored series with TheTVDB season images, episode names,
 * stills and synopses, then posts the title to the shared media API. Each test stores a scraped
 * series in the test database and programs a fake TheTVDB server. start then runs the registered
 * enrichment on a global dispatch queue, as the title page does. The tests wait for the posted
 * title or the completion, and check stored objects, the posted JSON and the recorded requests.
 * answered and completions are shared with the queued work through shared_ptr, so tests can read
 * them while it runs and reset them between cases.
 */
#include "DatabaseTest.h"

#include "EventLoop.h"
#include "FakeMediaApi.h"
#include "FakeTheTVDB.h"
#include "metadata/TheTVDBEnrichment.h"
#include "model/Media.h"
#include "platform/dispatch/Dispatch.h"
#include "site/Scrapper.h"
#include "site/TitleDetailsFetch.h"

using testkit::waitUntil;

namespace {

// A series as the title page leaves it: seasons `first`..`last`, two episodes each, with the
// site's names and no images or synopses.
std::shared_ptr<Media> storeSeries(db::Database& database, const std::string& thetvdb, int first, int last) {
    // "s1" keys everything: the details, the seasons ("s1T<n>") and the episodes
    // ("s1-<season>x<episode>"), which storedSeason and storedEpisode rebuild. The TheTVDB id is
    // passed into the details.
    auto media = Media::initFromScrape("s1", "Serie", "2008", "poster.jpg", "9", "/serie/s1");
    media->setIsSerie(true);
    auto details = MediaDetails::initFromScrape("sinopsis", "poster.jpg", "2008", "", "tt0903747", thetvdb, "", true, "");
    details->setId("s1");
    for (int number = first; number <= last; ++number) {
        auto season = Temporada::initFromScrape(number);
        season->setId("s1T" + std::to_string(number));
        for (int episode = 1; episode <= 2; ++episode) {
            std::string id = "s1-" + std::to_string(number) + "x" + std::to_string(episode);
            // Each episode starts with the site name "Sitio <id>" and an empty image and synopsis,
            // so tests can see which fields TheTVDB left alone.
            season->capitulos().append(Capitulo::initFromScrape(id, number, episode, "Sitio " + id, "", "", "", "3"));
        }
        details->temporadas().append(season);
    }
    media->setMediaDetails(details);
    // The series is read back after the write, so the test works with the stored object.
    EXPECT_TRUE(database.write([&] { database.add(media); }));
    return database.object<Media>("s1");
}

// The id is season*100+number, so 5x2 gets 502. A field passed as absent (a discarded json) is
// left out, while null is written as null, so tests can tell a missing key from a null one.
nlohmann::json episode(int season, int number, nlohmann::json name, nlohmann::json file, nlohmann::json overview) {
    nlohmann::json entry = {{"id", season * 100 + number}, {"airedSeason", season}, {"airedEpisodeNumber", number}};
    if (!name.is_discarded()) entry["episodeName"] = name;
    if (!file.is_discarded()) entry["filename"] = file;
    if (!overview.is_discarded()) entry["overview"] = overview;
    return entry;
}

const nlohmann::json absent = nlohmann::json::value_t::discarded;

class TheTVDBEnrichment : public DatabaseTest {
protected:
    // FakeMediaApi is shared by the whole process, so it is reset to drop titles posted by earlier
    // tests.
    void SetUp() override {
        DatabaseTest::SetUp();
        testkit::FakeMediaApi::shared().reset();
    }

    // Starts the enrichment as the title page does: the registered one, on a global queue.
    void start(const std::shared_ptr<Media>& media) {
        // The media goes to the queue as a ThreadSafeReference rather than the object itself. The
        // lambda copies the shared_ptrs, so the queued work and the fixture see the same flag and
        // list.
        registerTheTVDBEnrichment();
        db::ThreadSafeReference<Media> reference(media);
        dispatch::global().async([reference, answered = answered, completions = completions] {
            // Each value the completion receives is appended, so tests can check both how often it
            // ran and with what.
            site::runTheTVDBEnrichment(reference, Scrapper::shared(), answered, [completions](bool value) {
                completions->push_back(value);
            });
        });
    }

    std::shared_ptr<Capitulo> storedEpisode(const std::string& id) { return database->object<Capitulo>(id); }
    std::shared_ptr<Temporada> storedSeason(int number) {
        return database->object<Temporada>("s1T" + std::to_string(number));
    }

    testkit::FakeTheTVDB tvdb;
    // Tests set answered to true to model the title page having answered the details before the
    // chain ends.
    std::shared_ptr<bool> answered = std::make_shared<bool>(false);
    std::shared_ptr<std::vector<bool>> completions = std::make_shared<std::vector<bool>>();
};

}  // namespace

TEST_F(TheTVDBEnrichment, EnrichesSeasonsAndEpisodesThenPostsTheTitle) {
    // Seasons 1 and 5 get banners plus fileName. Season 2 has no file and keeps "site-2.jpg".
    // Season 3 has no entry and stays "". The "x" subKey and season 9 change nothing.
    auto media = storeSeries(*database, "81189", 1, 5);  // no season 0
    tvdb.setSeasonImages("81189", {{{"subKey", "1"}, {"fileName", "seasons/81189-1.jpg"}},
                                   {{"subKey", "5"}, {"fileName", "seasons/81189-5.jpg"}},
                                   {{"subKey", "2"}},                                  // no file: keeps the image
                                   {{"subKey", "x"}, {"fileName", "seasons/bad.jpg"}},  // not a number
                                   {{"subKey", "9"}, {"fileName", "seasons/81189-9.jpg"}}});
    tvdb.setEpisodePages("81189", {
        nlohmann::json::array({episode(1, 1, "Pilot", "episodes/1.jpg", "Walter se entera."),
                               episode(1, 2, nullptr, "episodes/2.jpg", "")}),  // null name, empty synopsis: kept
        nlohmann::json::array({episode(5, 1, "Live Free or Die", absent, "Walt y Jesse."),  // the last season too
                               episode(7, 1, "No such season", "x.jpg", "x"),
                               nlohmann::json{{"airedSeason", 5}}}),
        nlohmann::json::array({episode(5, 2, "Madrigal", "episodes/52.jpg", absent)}),
    });
    {
        std::string error;
        // These site values and the user's status and seen marks are set first: the site values
        // show which fields TheTVDB may overwrite, and the user values must stay out of the post.
        ASSERT_TRUE(database->write([&] {
            storedSeason(2)->setImagen("site-2.jpg");
            storedEpisode("s1-5x1")->setImage("site-51.jpg");
            storedEpisode("s1-1x2")->setSinopsis("sinopsis del sitio");
            // The user's: followed, with episodes seen.
            media->setStatus("Following");
            storedEpisode("s1-1x1")->setVisto(true);
            storedEpisode("s1-5x2")->setVisto(true);
        }, &error)) << error;
    }

    start(media);
    auto& api = testkit::FakeMediaApi::shared();
    // Waiting on the post is enough, because posting comes after the last page is written.
    ASSERT_TRUE(waitUntil([&] { return !api.postedMedia().empty(); }));

    const std::string banners = tvdb.bannersUrl();
    EXPECT_EQ(storedSeason(1)->imagen(), banners + "seasons/81189-1.jpg");
    EXPECT_EQ(storedSeason(5)->imagen(), banners + "seasons/81189-5.jpg");
    EXPECT_EQ(storedSeason(2)->imagen(), "site-2.jpg");
    EXPECT_EQ(storedSeason(3)->imagen(), "");

    // A name or synopsis is replaced only by non-empty text, and an image only when the entry has
    // a filename. 1x2 keeps its site name and synopsis, 5x1 its site image, and 2x1 has no entry,
    // so it is untouched. The season 7 entry and the entry with only airedSeason are ignored.
    struct Expected {
        const char* id;
        const char* nombre;
        std::string image;
        const char* sinopsis;
    } expected[] = {
        {"s1-1x1", "Pilot", banners + "episodes/1.jpg", "Walter se entera."},
        {"s1-1x2", "Sitio s1-1x2", banners + "episodes/2.jpg", "sinopsis del sitio"},
        {"s1-5x1", "Live Free or Die", "site-51.jpg", "Walt y Jesse."},
        {"s1-5x2", "Madrigal", banners + "episodes/52.jpg", ""},
        {"s1-2x1", "Sitio s1-2x1", "", ""},
    };
    for (const auto& e : expected) {
        auto stored = storedEpisode(e.id);
        ASSERT_TRUE(stored) << e.id;
        EXPECT_EQ(stored->nombre(), e.nombre) << e.id;
        EXPECT_EQ(stored->image(), e.image) << e.id;
        EXPECT_EQ(stored->sinopsis(), e.sinopsis) << e.id;
    }

    // The enriched title went to the media API, once, after the last page.
    auto posted = api.postedMedia();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0]["id"], "s1");
    // "Madrigal" comes from page 3, so the post followed the last page.
    EXPECT_NE(posted[0].dump().find("Madrigal"), std::string::npos);
    // The media API is shared by every user: nothing of the account goes with the title.
    EXPECT_EQ(posted[0]["status"], "");
    // 1x1 is stored as seen, yet the posted copy says false.
    EXPECT_EQ(posted[0]["mediaDetails"]["temporadas"][0]["capitulos"][0]["visto"], false);
    EXPECT_TRUE(testkit::FakeMediaApi::accountData(posted[0]).empty()) << posted[0].dump();
    EXPECT_TRUE(storedEpisode("s1-1x1")->visto());  // the user's mark stays on the device

    // One login with the keys of the settings, the season images once, then pages 1 to 3.
    auto requests = tvdb.server.requests();
    // Five requests: login, the season image query, then episode pages 1 to 3. Season images are
    // asked in "en" and episodes in "es". The pages carry the fake's token as a Bearer header.
    ASSERT_EQ(requests.size(), 5u);
    auto login = nlohmann::json::parse(requests[0].body);
    EXPECT_EQ(requests[0].path, "/login");
    EXPECT_EQ(login, (nlohmann::json{{"apikey", "TVDBTESTAPIKEY"}, {"userkey", "TVDBTESTUSERKEY"}, {"username", "tester"}}));
    EXPECT_EQ(requests[1].target, "/series/81189/images/query?keyType=season");
    EXPECT_EQ(requests[1].header("Accept-Language"), "en");
    for (int page = 1; page <= 3; ++page) {
        const auto& request = requests[1 + page];
        EXPECT_EQ(request.target, "/series/81189/episodes?page=" + std::to_string(page));
        EXPECT_EQ(request.header("Authorization"), std::string("Bearer ") + testkit::FakeTheTVDB::token);
        EXPECT_EQ(request.header("Accept-Language"), "es");
    }

    // The details had not been answered, so the end of the chain answered them, once.
    EXPECT_TRUE(waitUntil([&] { return !completions->empty(); }));
    // The chain passes false to the completion and sets answered.
    EXPECT_EQ(*completions, std::vector<bool>{false});
    EXPECT_TRUE(*answered);
}

TEST_F(TheTVDBEnrichment, SeriesWithoutSeasonImagesStillGetsItsEpisodes) {
    // There are no season images for "42", yet the image query is still made once and episode 0x1
    // is still named.
    auto media = storeSeries(*database, "42", 0, 1);
    tvdb.setEpisodePages("42", {nlohmann::json::array({episode(0, 1, "Especial", "e01.jpg", "Uno")})});
    *answered = true;  // the title page answered first, as it normally does

    start(media);
    auto& api = testkit::FakeMediaApi::shared();
    ASSERT_TRUE(waitUntil([&] { return !api.postedMedia().empty(); }));
    EXPECT_EQ(storedEpisode("s1-0x1")->nombre(), "Especial");
    EXPECT_EQ(tvdb.server.requestsTo("/series/42/images/query").size(), 1u);
    // After pumping, the completion has not run, because answered was already true.
    testkit::pumpFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(completions->empty());
}

// Every failure ends the chain quietly: nothing is posted and the details are answered once.
TEST_F(TheTVDBEnrichment, FailuresEndTheChain) {
    // requests is the count the fake must record. deepMethod, deepPath and deepBody replace one
    // route's answer with a deeply nested body.
    struct Case {
        const char* name;
        const char* thetvdb;
        bool refuseLogin;
        bool episodes;
        size_t requests;
        // An answer nested far too deep instead of the normal one.
        const char* deepMethod = nullptr;
        const char* deepPath = nullptr;
        std::string deepBody = {};
    } cases[] = {
        {"refused login", "81189", true, true, 1},
        {"no episode pages", "81189", false, false, 3},
        {"empty id", "", false, true, 0},
        {"id that is no number", "81189/../1", false, true, 0},
        {"login nested 100,000 deep", "81189", false, true, 1, "POST", "/login",
         R"({"token":)" + std::string(100000, '[')},
        {"episodes nested 1,000,000 deep", "81189", false, true, 3, "GET", "/series/81189/episodes",
         R"({"data":)" + std::string(1000000, '[') + std::string(1000000, ']') + "}"},
    };
    // Each case builds its own fake, so request counts start at zero. answered and completions are
    // reset so each case expects exactly one false.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::FakeTheTVDB fake;
        if (c.deepPath) fake.server.text(c.deepMethod, c.deepPath, c.deepBody, "application/json");
        if (c.refuseLogin) fake.apiKey = "another";
        if (c.episodes) fake.setEpisodePages(c.thetvdb, {nlohmann::json::array({episode(1, 1, "Pilot", "e.jpg", "x")})});
        auto media = storeSeries(*database, c.thetvdb, 1, 1);
        *answered = false;
        completions->clear();

        start(media);
        ASSERT_TRUE(waitUntil([&] { return !completions->empty(); }));
        // Pumping after the first completion gives a second completion or a late post time to show
        // up.
        testkit::pumpFor(std::chrono::milliseconds(50));
        EXPECT_EQ(*completions, std::vector<bool>{false});
        EXPECT_EQ(fake.server.requests().size(), c.requests);
        EXPECT_TRUE(testkit::FakeMediaApi::shared().postedMedia().empty());
        // The unchanged site name shows that no partial result was written.
        EXPECT_EQ(storedEpisode("s1-1x1")->nombre(), "Sitio s1-1x1");
    }
}
