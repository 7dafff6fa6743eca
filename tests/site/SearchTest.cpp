#include "SiteTest.h"

#include "FakeMediaApi.h"
#include "site/SearchMedia.h"
#include "site/SearchResultsHandler.h"

#include <set>
#include <string>

namespace {

using Ids = std::vector<std::string>;

// Records every report as the ids it showed.
class RecordingScreen : public SearchResultsHandler {
public:
    void showSearchResults(const std::vector<std::shared_ptr<Media>>& results) override {
        Ids ids;
        for (const auto& title : results) ids.push_back(title->id());
        reports.push_back(std::move(ids));
    }
    std::vector<Ids> reports;
};

nlohmann::json apiTitle(const std::string& id, const std::string& title) {
    return {{"id", id}, {"title", title}, {"year", "2010"}, {"poster", ""}, {"rating", "5"}, {"href", ""}, {"isSerie", false}};
}

}  // namespace

class Search : public SiteTest {
protected:
    void SetUp() override {
        SiteTest::SetUp();
        api = &testkit::FakeMediaApi::shared();
        api->reset();
    }
    void TearDown() override {
        site->pages().open();
        api->answers().open();
    }

    testkit::FakeMediaApi* api = nullptr;
};

TEST_F(Search, ReportsStoredMatchesThenTheApiThenThePage) {
    storeTitle("m-1", "Mi CASA es tu casa");
    auto known = storeTitle("s-301", "La casa de papel (guardada)", "Following", true);
    storeTitle("m-2", "Otra cosa");
    api->putTitle(apiTitle("api-1", "Casa api"));

    RecordingScreen screen;
    site->pages().close();
    searchMedia("casa", Scrapper::shared(), screen);
    ASSERT_EQ(screen.reports.size(), 1u);  // the stored matches, before the call returns
    EXPECT_EQ(screen.reports[0], (Ids{"m-1", "s-301"}));

    ASSERT_TRUE(testkit::waitUntil([&] { return screen.reports.size() == 2; }));
    EXPECT_EQ(screen.reports[1], Ids{"api-1"});
    site->pages().open();
    ASSERT_TRUE(testkit::waitUntil([&] { return screen.reports.size() == 3; }));
    // The page's s-301 is the stored title and is listed once; "Serie" is not "serie".
    EXPECT_EQ(screen.reports[2], (Ids{"m-1", "s-301", "p-302", "s-303"}));
    EXPECT_EQ(known->title(), "La casa de papel (guardada)");
    EXPECT_EQ(known->status(), "Following");
    ASSERT_TRUE(database->object<Media>("p-302"));
    EXPECT_EQ(database->object<Media>("p-302")->title(), "El laberinto del fauno");
    EXPECT_FALSE(database->object<Media>("p-302")->isSerie());
    EXPECT_FALSE(database->object<Media>("s-303")->isSerie());
    testkit::pumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(screen.reports.size(), 3u);
}

TEST_F(Search, PageFirstThenApiLeavesTheApiTitles) {
    api->putTitle(apiTitle("api-2", "Fauno api"));
    RecordingScreen screen;
    api->answers().close();
    searchMedia("fauno", Scrapper::shared(), screen);
    EXPECT_TRUE(screen.reports.empty());  // nothing stored matches
    ASSERT_TRUE(testkit::waitUntil([&] { return screen.reports.size() == 1; }));
    EXPECT_EQ(screen.reports[0], (Ids{"s-301", "p-302", "s-303"}));
    api->answers().open();
    ASSERT_TRUE(testkit::waitUntil([&] { return screen.reports.size() == 2; }));
    EXPECT_EQ(screen.reports[1], Ids{"api-2"});
}

TEST_F(Search, AFailedPageDoesNotWipeWhatIsShown) {
    site->serveText("/search/.*", "error", 500);
    api->putTitle(apiTitle("api-3", "Zorro"));
    RecordingScreen screen;
    site->pages().close();
    searchMedia("zorro", Scrapper::shared(), screen);
    ASSERT_TRUE(testkit::waitUntil([&] { return screen.reports.size() == 1; }));
    site->pages().open();
    ASSERT_TRUE(testkit::waitUntil([&] { return !site->requestsTo("/search/zorro").empty(); }));
    testkit::pumpFor(std::chrono::milliseconds(200));
    ASSERT_EQ(screen.reports.size(), 1u);
    EXPECT_EQ(screen.reports[0], Ids{"api-3"});

    // With nothing found anywhere, the failed page still ends the search with an empty list.
    RecordingScreen empty;
    searchMedia("nada", Scrapper::shared(), empty);
    ASSERT_TRUE(testkit::waitUntil([&] { return empty.reports.size() == 1; }));
    EXPECT_TRUE(empty.reports[0].empty());
    testkit::pumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(empty.reports.size(), 1u);
}

TEST_F(Search, ANewerSearchDropsTheReportsOfTheOlderOne) {
    storeTitle("m-1", "Mi casa");
    api->putTitle(apiTitle("api-4", "Casa vieja"));
    site->serveText("/search/fauno", "<html><body>" +
                                         std::string("<div class='media-container'><div class='media-dropdown' "
                                                     "data-id='p-302'></div><a href='/p'><span class='media-title'>"
                                                     "El laberinto del fauno</span></a></div>") +
                                         "</body></html>");
    RecordingScreen screen;
    site->pages().close();
    api->answers().close();
    searchMedia("casa", Scrapper::shared(), screen);
    searchMedia("fauno", Scrapper::shared(), screen);
    ASSERT_EQ(screen.reports.size(), 1u);  // the first search's stored match, shown before the second began
    site->pages().open();
    api->answers().open();
    ASSERT_TRUE(testkit::waitUntil([&] { return screen.reports.size() == 2; }));
    EXPECT_EQ(screen.reports[1], Ids{"p-302"});
    // The older page has been handled (its titles are stored), but not shown.
    ASSERT_TRUE(testkit::waitUntil([&] { return database->object<Media>("s-303") != nullptr; }));
    testkit::pumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(screen.reports.size(), 2u);
}

TEST_F(Search, TextTravelsAsTypedAndEncoded) {
    storeTitle("m-5", "LA CASA DE papel");
    storeTitle("m-6", "Mi película");
    RecordingScreen screen;
    searchMedia("casa%20de", Scrapper::shared(), screen);
    ASSERT_FALSE(screen.reports.empty());
    EXPECT_EQ(screen.reports[0], Ids{"m-5"});
    searchMedia("PELÍCULA", Scrapper::shared(), screen);
    EXPECT_EQ(screen.reports.back(), Ids{"m-6"});
    ASSERT_TRUE(testkit::waitUntil([&] { return site->requests().size() == 2 && api->server().requests().size() == 2; }));
    // Both searches are in flight at once: the servers may see them in either order.
    auto targets = [](const auto& requests) {
        std::set<std::string> list;
        for (const auto& r : requests) list.insert(r.target);
        return list;
    };
    EXPECT_EQ(targets(site->requests()), (std::set<std::string>{"/search/casa%20de", "/search/PEL%C3%8DCULA"}));
    EXPECT_EQ(targets(api->server().requests()),
              (std::set<std::string>{"/media/find/casa%20de", "/media/find/PEL%C3%8DCULA"}));
}

TEST_F(Search, DotSegmentTextsAreRefusedBeforeAnyRequest) {
    for (const char* text : {"..", ".", "%2E%2E"}) {
        SCOPED_TRACE(text);
        site->server().clearRequests();
        api->server().clearRequests();
        RecordingScreen screen;
        searchMedia(text, Scrapper::shared(), screen);
        if (std::string(text) == "%2E%2E") {
            // Typed as written: its "%" is encoded, so it stays a segment of its own.
            ASSERT_TRUE(testkit::waitUntil([&] { return site->requests().size() == 1; }));
            EXPECT_EQ(site->requests()[0].target, "/search/%252E%252E");
            continue;
        }
        ASSERT_TRUE(testkit::waitUntil([&] { return !screen.reports.empty(); }));
        EXPECT_EQ(screen.reports, std::vector<Ids>{Ids{}});  // the failed page ends the search
        testkit::pumpFor(std::chrono::milliseconds(50));
        EXPECT_TRUE(site->requests().empty());
        EXPECT_TRUE(api->server().requests().empty());
    }
}

TEST_F(Search, AScreenThatIsGoneGetsNoReport) {
    site->pages().close();
    {
        RecordingScreen screen;
        searchMedia("casa", Scrapper::shared(), screen);
    }
    site->pages().open();
    ASSERT_TRUE(testkit::waitUntil([&] { return database->object<Media>("s-303") != nullptr; }));
    testkit::pumpFor(std::chrono::milliseconds(100));
}
