// The media-API client against the fake API: titles read back and stored, refused answers,
// addresses, and the records it posts.

#include "ClientFixture.h"

#include <nlohmann/json.hpp>

namespace {

// A title record as the API keeps it: a series with one season of one episode.
nlohmann::json titleRecord(const std::string& id, const std::string& title = "Marea alta") {
    // Builds every title from one template so that only the ids differ between tests. The
    // template's year is the number 2019, while the stored title's year is the string "2019". The
    // episode is unseen and the catalogue page is 0, which lets the tests below see which values
    // win over what the device stored.
    auto record = R"({
      "title": "", "year": 2019, "poster": "https://img.test/medium/m.jpg", "rating": "8.1",
      "href": "", "status": "Pending", "isSerie": true, "catalogPage": 0,
      "mediaDetails": {
        "sinopsis": "Desde la API", "cover": "", "fecha": "2019", "duracion": "45 min", "isSerie": true,
        "href": "", "genero": ["Drama"], "artistas": [], "imdb": "tt7770202", "thetvdb": "351234",
        "themoviedb": "", "enlaces": [],
        "temporadas": [{"nombre": "Temporada 1", "numero": 1, "imagen": "", "capitulos": [
          {"temporada": 1, "capitulo": 1, "nombre": "Uno", "image": "", "sinopsis": "", "fecha": "",
           "poster": "", "href": "", "visto": false, "enlaces": [], "numeroEnlaces": "0"}]}]
      }})"_json;
    // The ids are written after parsing, so "m1" gives season "m1T1" and episode "m1-1-1". The
    // "another title" case below relies on this top-level id differing from the requested one.
    record["id"] = id;
    record["title"] = title;
    record["mediaDetails"]["id"] = id;
    record["mediaDetails"]["temporadas"][0]["id"] = id + "T1";
    record["mediaDetails"]["temporadas"][0]["capitulos"][0]["id"] = id + "-1-1";
    return record;
}

// Collects what one callback reported. calls counts the runs, so a test can require exactly one
// answer. media holds the getMedia result, and list holds the findMedia or getCatalog result.
struct Answer {
    int calls = 0;
    bool failed = false;
    std::shared_ptr<Media> media;
    std::vector<std::shared_ptr<Media>> list;
};

}  // namespace

using MediaApiClient = ClientTest;

TEST_F(MediaApiClient, GetMediaStoresTheTitleThenReportsItOnce) {
    // The user's list, catalogue page and seen mark stay on the device.
    auto stored = storeTitle("m1", "https://www.sitio.test/serie/m1", true);
    // This seen episode shares the record's episode id "m1-1-1". The record marks it unseen, so
    // the check on visto below shows that the device's mark survives the API's copy.
    auto seen = Capitulo::initFromScrape("m1-1-1", 1, 1, "Uno", "", "", "", "0");
    write([&] {
        stored->setStatus("Pending");
        stored->setCatalogPage(3);
        seen->setVisto(true);
        database->add(seen);
    });
    // Registers the record that getMedia fetches. The single request counted at the end is made to
    // /media/get/m1.
    api->putTitle(titleRecord("m1"));

    Answer answer;
    Scrapper::shared().getMedia("m1", [&](bool failed, std::shared_ptr<Media> media) {
        ++answer.calls;
        answer.failed = failed;
        answer.media = media;
        // Reported after the commit: another handle already sees the title.
        EXPECT_FALSE(database->isInWriteTransaction());
    });
    // waitUntil returns once the first report arrives. The extra 50 ms of pumping then gives a
    // duplicate report time to show up before calls is checked for 1.
    ASSERT_TRUE(testkit::waitUntil([&] { return answer.calls > 0; }));
    testkit::pumpFor(50ms);
    EXPECT_EQ(answer.calls, 1);
    EXPECT_FALSE(answer.failed);
    ASSERT_TRUE(answer.media);
    EXPECT_EQ(answer.media->id(), "m1");

    // A separate read through the fixture's database handle confirms that the title was committed,
    // not just handed to the callback.
    auto media = database->object<Media>("m1");
    EXPECT_EQ(media->status(), "Pending");
    // The stored catalogue page 3 beats the record's 0, and the stored status is still "Pending".
    EXPECT_EQ(media->catalogPage(), 3);
    // The record's numeric year 2019 is stored as the string "2019".
    EXPECT_EQ(media->year(), "2019");
    ASSERT_TRUE(media->mediaDetails());
    EXPECT_EQ(media->mediaDetails()->sinopsis(), "Desde la API");
    EXPECT_TRUE(database->object<Capitulo>("m1-1-1")->visto());
    EXPECT_EQ(api->server().requestsTo("/media/get/m1").size(), 1u);
}

TEST_F(MediaApiClient, GetMediaRefusesAnswersThatAreNotTheTitle) {
    struct Case {
        const char* what;
        int status;
        std::string body;
    };
    // Every case answers the same path, and every one must fail. A 500 carrying a valid record
    // shows that the status is checked as well as the body. A 200 whose record has id "otro" shows
    // that the id must match. An array or a number fails because the answer is not an object. The
    // two deep nestings, one unterminated and one balanced, must end in a failure report.
    const std::vector<Case> cases{
        {"unknown title", 404, "{}"},
        {"server error with the record", 500, titleRecord("r1").dump()},
        {"another title", 200, titleRecord("otro").dump()},
        {"an array", 200, nlohmann::json::array({titleRecord("r1")}).dump()},
        {"a number", 200, "7"},
        {"not JSON", 200, "<html>mantenimiento</html>"},
        {"nested 100,000 deep", 200, R"({"id":"r1","mediaDetails":)" + std::string(100000, '[')},
        {"nested 1,000,000 deep", 200, std::string(1000000, '[') + std::string(1000000, ']')},
    };
    for (const auto& c : cases) {
        // Each iteration replaces the route's body and status before the next request goes out.
        api->server().text("GET", "/media/get/r1", c.body, "application/json", c.status);
        Answer answer;
        Scrapper::shared().getMedia("r1", [&](bool failed, std::shared_ptr<Media> media) {
            ++answer.calls;
            answer.failed = failed;
            answer.media = media;
        });
        ASSERT_TRUE(testkit::waitUntil([&] { return answer.calls > 0; })) << c.what;
        testkit::pumpFor(20ms);
        EXPECT_EQ(answer.calls, 1) << c.what;
        EXPECT_TRUE(answer.failed) << c.what;
        EXPECT_FALSE(answer.media) << c.what;
        // Nothing may be stored for any refused answer, not even part of a record.
        EXPECT_EQ(database->objects<Media>().count(), 0u) << c.what;
    }
}

TEST_F(MediaApiClient, IdsSearchTextsAndKeysAreEncodedInPaths) {
    int answers = 0;
    // The space, the slash, the two UTF-8 bytes of ñ and the question mark are each
    // percent-encoded, so "a b/ñ?" becomes "a%20b%2F%C3%B1%3F".
    Scrapper::shared().getMedia("a b/ñ?", [&](bool, std::shared_ptr<Media>) { ++answers; });
    // The "%20" already in the text arrives unchanged in the expected target, while ñ becomes
    // %C3%B1.
    Scrapper::shared().findMedia("el%20niño", [&](bool, std::vector<std::shared_ptr<Media>>) { ++answers; });
    Scrapper::shared().getCatalog("CatalogoSeriesTodo", 3, [&](bool, std::vector<std::shared_ptr<Media>>) { ++answers; });
    ASSERT_TRUE(testkit::waitUntil([&] { return answers == 3; }));

    std::vector<std::string> targets;
    for (const auto& request : api->server().requests()) targets.push_back(request.target);
    // The three requests run concurrently and may reach the server in any order, so the targets
    // are sorted before comparing.
    std::sort(targets.begin(), targets.end());
    EXPECT_EQ(targets, (std::vector<std::string>{"/media/catalog/CatalogoSeriesTodo/3", "/media/find/el%20ni%C3%B1o",
                                                 "/media/get/a%20b%2F%C3%B1%3F"}));
}

TEST_F(MediaApiClient, DotSegmentsAreRefusedBeforeAnyRequest) {
    std::vector<bool> failures;
    // ".." and "." would act as dot segments in the path, so all three calls fail.
    Scrapper::shared().getMedia("..", [&](bool failed, std::shared_ptr<Media>) { failures.push_back(failed); });
    Scrapper::shared().findMedia(".", [&](bool failed, std::vector<std::shared_ptr<Media>>) { failures.push_back(failed); });
    Scrapper::shared().getCatalog("..", 1, [&](bool failed, std::vector<std::shared_ptr<Media>>) { failures.push_back(failed); });
    // Failures are reported asynchronously, so nothing has been reported when the calls return.
    EXPECT_TRUE(failures.empty());  // reported later, on the main queue
    ASSERT_TRUE(testkit::waitUntil([&] { return failures.size() == 3; }));
    EXPECT_EQ(failures, (std::vector<bool>{true, true, true}));
    // The 50 ms pump gives any late request time to arrive before the check that none was made.
    testkit::pumpFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(api->server().requests().empty());
}

TEST_F(MediaApiClient, FindAndCatalogueStoreEveryTitleInOrder) {
    api->putTitle(titleRecord("f1", "Niño del mar"));
    api->putTitle(titleRecord("f2", "El niño"));
    api->putTitle(titleRecord("f3", "Otra cosa"));

    Answer found;
    // Only f1 and f2 are returned, in that order, and only returned titles are stored, so f3 stays
    // absent.
    Scrapper::shared().findMedia("niño", [&](bool failed, std::vector<std::shared_ptr<Media>> list) {
        ++found.calls;
        found.failed = failed;
        found.list = std::move(list);
    });
    ASSERT_TRUE(testkit::waitUntil([&] { return found.calls > 0; }));
    EXPECT_FALSE(found.failed);
    ASSERT_EQ(found.list.size(), 2u);
    EXPECT_EQ(found.list[0]->id(), "f1");
    EXPECT_EQ(found.list[1]->id(), "f2");
    EXPECT_TRUE(database->object<Media>("f2"));
    EXPECT_FALSE(database->object<Media>("f3"));

    struct Case {
        const char* what;
        std::string body;
        bool failed;
        std::size_t count;
    };
    // An empty array is a success with no titles. A single object where a page array is expected
    // is a failure. An array of one record gives one title.
    for (const auto& c : std::vector<Case>{{"empty page", "[]", false, 0},
                                           {"an object", titleRecord("c9").dump(), true, 0},
                                           {"a page", nlohmann::json::array({titleRecord("c1")}).dump(), false, 1}}) {
        // The same catalogue path is re-served for each case, so each answer replaces the last.
        api->server().text("GET", "/media/catalog/CatalogoPelisNovedades/2", c.body, "application/json");
        Answer page;
        Scrapper::shared().getCatalog("CatalogoPelisNovedades", 2,
                                      [&](bool failed, std::vector<std::shared_ptr<Media>> list) {
                                          ++page.calls;
                                          page.failed = failed;
                                          page.list = std::move(list);
                                      });
        ASSERT_TRUE(testkit::waitUntil([&] { return page.calls > 0; })) << c.what;
        EXPECT_EQ(page.failed, c.failed) << c.what;
        EXPECT_EQ(page.list.size(), c.count) << c.what;
    }
    // c1 came from the accepted page. c9 came only from the refused object answer, so it was never
    // stored.
    EXPECT_TRUE(database->object<Media>("c1"));
    EXPECT_FALSE(database->object<Media>("c9"));
}

TEST_F(MediaApiClient, TitlesWithoutDetailsShareNoDetailsAndKeylessEntriesAreSkipped) {
    // A catalogue answer for A and B without "mediaDetails", among entries that are no
    // titles. Neither title gets details, so neither can show the other's.
    auto page = nlohmann::json::array({
        {{"id", "A"}, {"title", "Alfa"}, {"year", 2001}, {"isSerie", true}},
        "no soy un título",
        {{"title", "Sin id"}, {"mediaDetails", {{"id", ""}, {"sinopsis", "de nadie"}}}},
        nullptr,
        {{"id", "B"}, {"title", "Beta"}, {"year", 2002}, {"isSerie", true}},
    });
    // The string, the entry without an id and the null are skipped, leaving A and B in page order.
    api->putCatalogPage("CatalogoSeriesTodo", 1, page);
    Answer answer;
    Scrapper::shared().getCatalog("CatalogoSeriesTodo", 1, [&](bool failed, std::vector<std::shared_ptr<Media>> list) {
        ++answer.calls;
        answer.failed = failed;
        answer.list = std::move(list);
    });
    ASSERT_TRUE(testkit::waitUntil([&] { return answer.calls > 0; }));
    EXPECT_FALSE(answer.failed);
    ASSERT_EQ(answer.list.size(), 2u);
    EXPECT_EQ(answer.list[0]->id(), "A");
    EXPECT_EQ(answer.list[1]->id(), "B");
    EXPECT_EQ(database->objects<Media>().count(), 2u);
    // No MediaDetails object exists, not even the one carried by the keyless entry.
    EXPECT_EQ(database->objects<MediaDetails>().count(), 0u);
    EXPECT_FALSE(database->object<Media>("B")->mediaDetails());

    // A gets its details (as a page load would store them); B still has none.
    auto a = database->object<Media>("A");
    auto details = MediaDetails::initFromScrape("Sinopsis de A", "", "", "", "", "", "", true, "");
    details->setId("A");
    write([&] {
        database->add(details);
        a->setMediaDetails(details);
    });
    // The same page is loaded again. It must neither drop A's details nor attach them to B,
    // because the page brings no details for either title.
    Answer again;
    Scrapper::shared().getCatalog("CatalogoSeriesTodo", 1, [&](bool failed, std::vector<std::shared_ptr<Media>> list) {
        ++again.calls;
        again.failed = failed;
        again.list = std::move(list);
    });
    ASSERT_TRUE(testkit::waitUntil([&] { return again.calls > 0; }));
    EXPECT_FALSE(database->object<Media>("B")->mediaDetails());
    ASSERT_TRUE(database->object<Media>("A")->mediaDetails());
    EXPECT_EQ(database->object<Media>("A")->mediaDetails()->sinopsis(), "Sinopsis de A");
}

TEST_F(MediaApiClient, AnsweredEmptyValuesKeepWhatThePageStored) {
    // A film as its title page stored it, then the API's record of it with empty values.
    auto film = storeTitle("f7", site->url() + "/peli/f7", false);
    auto details = MediaDetails::initFromScrape("Sinopsis", "https://img.test/big/p.jpg", "2017", "1 h", "tt7", "",
                                                "77", false, site->url() + "/aportes/peli/77");
    details->setId("f7");
    write([&] {
        details->genero().append(std::vector<std::string>{"Drama"});
        details->artistas().append(Artistas::initFromScrape("Ana", "", "Ella", "/actor/ana"));
        database->add(details);
        film->setMediaDetails(details);
    });
    // Every string and array in this record is empty, and only the title carries a value.
    api->putTitle(R"j({"id": "f7", "title": "Título f7 (API)", "year": 2017, "poster": "", "rating": "", "href": "",
      "isSerie": false, "catalogPage": 0,
      "mediaDetails": {"id": "f7", "sinopsis": "", "cover": "", "fecha": "", "duracion": "", "isSerie": false,
        "href": "", "genero": [], "artistas": [], "imdb": "", "thetvdb": "", "themoviedb": "", "enlaces": [],
        "temporadas": []}})j"_json);
    Answer answer;
    Scrapper::shared().getMedia("f7", [&](bool failed, std::shared_ptr<Media> media) {
        ++answer.calls;
        answer.failed = failed;
        answer.media = media;
    });
    ASSERT_TRUE(testkit::waitUntil([&] { return answer.calls > 0; }));
    ASSERT_FALSE(answer.failed);
    // The record's non-empty title replaces the stored one.
    EXPECT_EQ(film->title(), "Título f7 (API)");  // what the record gives wins
    // The empty href and poster in the record leave the stored href and poster untouched, as do
    // the empty synopsis, ids, genres and cast in the details.
    EXPECT_EQ(film->href(), site->url() + "/peli/f7");
    EXPECT_EQ(film->poster(), "https://img.test/medium/p.jpg");
    auto stored = film->mediaDetails();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->href(), site->url() + "/aportes/peli/77");
    EXPECT_EQ(stored->sinopsis(), "Sinopsis");
    EXPECT_EQ(stored->themoviedb(), "77");
    EXPECT_EQ(stored->genero().toVector(), std::vector<std::string>{"Drama"});
    ASSERT_EQ(stored->artistas().count(), 1u);
    EXPECT_EQ(stored->artistas()[0]->nombre(), "Ana");
}
