#include "SiteTest.h"

#include "FakeMediaApi.h"
#include "SessionLapses.h"
#include "TitleStores.h"
#include "site/ListPages.h"
#include "site/SearchMedia.h"
#include "site/SearchResultsHandler.h"

#include <algorithm>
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

// Reports into a log that outlives the screen.
class LoggingScreen : public SearchResultsHandler {
public:
    explicit LoggingScreen(std::vector<Ids>& log) : log_(log) {}
    void showSearchResults(const std::vector<std::shared_ptr<Media>>& results) override {
        Ids ids;
        for (const auto& title : results) ids.push_back(title->id());
        log_.push_back(std::move(ids));
    }

private:
    std::vector<Ids>& log_;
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
    // The site decides: the page's titles in its order, s-301 once, as the stored title;
    // "Serie" is not "serie".
    EXPECT_EQ(screen.reports[2], (Ids{"s-301", "p-302", "s-303"}));
    EXPECT_EQ(known->title(), "La casa de papel (guardada)");
    EXPECT_EQ(known->status(), "Following");
    ASSERT_TRUE(database->object<Media>("p-302"));
    EXPECT_EQ(database->object<Media>("p-302")->title(), "El laberinto del fauno");
    EXPECT_FALSE(database->object<Media>("p-302")->isSerie());
    EXPECT_FALSE(database->object<Media>("s-303")->isSerie());
    testkit::pumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(screen.reports.size(), 3u);
}

TEST_F(Search, AMediaApiAnswerNeverReplacesThePage) {
    // The API knows one of the page's titles under the same id, and one of its own.
    api->putTitle(apiTitle("p-302", "El laberinto del fauno"));
    api->putTitle(apiTitle("api-2", "Fauno api"));
    const Ids page{"s-301", "p-302", "s-303"};
    for (bool apiFirst : {false, true}) {
        SCOPED_TRACE(apiFirst ? "the media API first" : "the page first");
        RecordingScreen screen;
        (apiFirst ? site->pages() : api->answers()).close();
        searchMedia("fauno", Scrapper::shared(), screen);
        // Titles the first case stored match at once in the second.
        const std::size_t atOnce = screen.reports.size();
        EXPECT_EQ(atOnce, apiFirst ? 1u : 0u);
        ASSERT_TRUE(testkit::waitUntil([&] { return screen.reports.size() == atOnce + 1; }));
        site->pages().open();
        api->answers().open();
        if (apiFirst) {
            EXPECT_EQ(screen.reports.back(), (Ids{"p-302", "api-2"}));
            ASSERT_TRUE(testkit::waitUntil([&] { return screen.reports.size() == atOnce + 2; }));
        } else {
            ASSERT_TRUE(testkit::waitUntil([&] { return api->server().answering() == 0; }));
            testkit::pumpFor(std::chrono::milliseconds(200));
            EXPECT_EQ(screen.reports.size(), atOnce + 1);
        }
        // The page's three titles stay, each once, in the page's order.
        EXPECT_EQ(screen.reports.back(), page);
    }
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

TEST_F(Search, APageThatIsNotASearchPageFailsAndKeepsWhatIsShown) {
    auto stored = storeTitle("m-1", "Mi casa");
    testkit::SessionLapses lapses;
    struct Case {
        const char* what;
        std::string body;
        bool failed;
        Ids results;  // what the page handler leaves in the search's list
        int lapses;
    };
    const Case cases[] = {
        {"the login form: the session has lapsed", site->page("login.html"), true, {"m-1"}, 1},
        {"a maintenance notice", site->page("notice.html"), true, {"m-1"}, 0},
        {"an error page", site->page("error-page.html"), true, {"m-1"}, 0},
        {"a search page that found nothing", "<html><body><div class='media-list'></div></body></html>", false, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        lapses.rearm();
        const int before = lapses.count();
        site->serveText("/search/.*", c.body);
        // The page handler reports the failure and leaves the list as it was.
        auto results = std::make_shared<MediaList>(MediaList{stored});
        std::optional<bool> failed;
        Ids listed;
        parseMediaListPage(fetch(site->url() + "/search/casa"), results, site::Account::shared().session(), [&](bool f, const MediaList& list) {
            failed = f;
            for (const auto& title : list) listed.push_back(title->id());
        });
        ASSERT_TRUE(failed.has_value());
        EXPECT_EQ(*failed, c.failed);
        EXPECT_EQ(listed, c.results);
        EXPECT_EQ(lapses.count() - before, c.lapses);
        // The search keeps its stored match as its only report. Its page is the same: its lapse,
        // told again after a sign-in, shows when the search has read it (a page read later would
        // count in the next case).
        lapses.rearm();
        RecordingScreen screen;
        searchMedia("casa", Scrapper::shared(), screen);
        ASSERT_TRUE(testkit::waitUntil([&] { return site->server().answering() == 0 && site->requestsTo("/search/casa").size() >= 2; }));
        if (c.lapses > 0) {
            ASSERT_TRUE(testkit::waitUntil([&] { return lapses.count() - before == 2 * c.lapses; }));
        }
        testkit::pumpFor(std::chrono::milliseconds(100));
        EXPECT_EQ(screen.reports, std::vector<Ids>{Ids{"m-1"}});
        EXPECT_EQ(database->objects<Media>().count(), 1u);
        EXPECT_EQ(lapses.count() - before, 2 * c.lapses);
        site->server().clearRequests();
    }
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
    storeTitle("m-1", "Mi casa");
    api->putTitle(apiTitle("api-1", "Casa api"));
    site->pages().close();
    api->answers().close();
    std::vector<Ids> goneReports;
    {
        LoggingScreen gone(goneReports);
        searchMedia("casa", Scrapper::shared(), gone);
    }
    // The same search from a screen that stays shows what the gone one would have got.
    RecordingScreen live;
    searchMedia("casa", Scrapper::shared(), live);
    api->answers().open();
    ASSERT_TRUE(testkit::waitUntil([&] { return live.reports.size() == 2; }));
    site->pages().open();
    ASSERT_TRUE(testkit::waitUntil([&] { return live.reports.size() == 3; }));
    ASSERT_TRUE(testkit::waitUntil([&] {
        return site->requestsTo("/search/casa").size() == 2 && api->server().requestsTo("/media/find/casa").size() == 2;
    }));
    testkit::pumpFor(std::chrono::milliseconds(200));
    EXPECT_NE(std::find(live.reports.begin(), live.reports.end(), Ids{"api-1"}), live.reports.end());
    // Only the stored match, shown before the screen went; neither the API nor the page after.
    EXPECT_EQ(goneReports, std::vector<Ids>{Ids{"m-1"}});
    EXPECT_TRUE(database->object<Media>("s-303"));  // the gone search's page was still stored
}

TEST_F(Search, AnswersWaitingToBeStoredReachOnlyAScreenThatIsStillThere) {
    storeTitle("m-1", "Mi casa");
    api->putTitle(apiTitle("api-1", "Casa api"));
    for (const bool stays : {true, false}) {
        SCOPED_TRACE(stays ? "the screen stays" : "the screen goes");
        site->server().clearRequests();
        api->server().clearRequests();
        std::vector<Ids> reports;
        {
            testkit::TitleStoresHeld held;
            auto screen = std::make_unique<LoggingScreen>(reports);
            searchMedia("casa", Scrapper::shared(), *screen);
            // Both answers came; their titles wait on the held store queue.
            ASSERT_TRUE(testkit::waitUntil([&] {
                return site->requestsTo("/search/casa").size() == 1 &&
                       api->server().requestsTo("/media/find/casa").size() == 1 && site->server().answering() == 0 &&
                       api->server().answering() == 0;
            }));
            ASSERT_TRUE(testkit::mainQueuePassed());
            // Only the stored matches (the second round finds the first round's titles too).
            ASSERT_EQ(reports.size(), 1u);
            EXPECT_EQ(reports[0].front(), "m-1");
            if (!stays) screen.reset();
            held.release();
            // The titles are stored whether or not the screen is there.
            ASSERT_TRUE(testkit::waitUntil([&] { return database->object<Media>("api-1") && database->object<Media>("s-303"); }));
            ASSERT_TRUE(testkit::titleStoresPassed());
            // The screen that stayed ends on the site's page; the gone one kept its stored
            // match only.
            if (stays) {
                ASSERT_TRUE(testkit::waitUntil([&] {
                    const Ids& last = reports.back();
                    return std::find(last.begin(), last.end(), "s-303") != last.end();
                }));
            } else {
                EXPECT_EQ(reports.size(), 1u);
            }
        }
    }
}

TEST_F(Search, OnlyTheExactWordSerieMakesASeries) {
    struct Case {
        const char* id;
        const char* sub;  // nullptr: no ".media-sub" at all
        bool isSerie;
    };
    const std::vector<Case> cases{{"k-1", "serie", true},   {"k-2", "Serie", false}, {"k-3", " serie", false},
                                  {"k-4", "serie ", false}, {"k-5", "", false},      {"k-6", nullptr, false},
                                  {"k-7", "peli", false},   {"k-8", "serie", true}};
    std::string page = "<html><body>";
    for (const auto& c : cases) {
        page += std::string("<div class='media-container'><div class='media-dropdown' data-id='") + c.id +
                "'></div><a href='/t/" + c.id + "'><span class='media-title'>Titulo " + c.id + "</span></a>";
        if (c.sub) page += std::string("<span class='media-sub'>") + c.sub + "</span>";
        page += "</div>";
    }
    site->serveText("/search/titulo", page + "</body></html>");
    RecordingScreen screen;
    searchMedia("titulo", Scrapper::shared(), screen);
    ASSERT_TRUE(testkit::waitUntil([&] { return !screen.reports.empty() && screen.reports.back().size() == cases.size(); }));
    for (const auto& c : cases) {
        auto stored = database->object<Media>(c.id);
        ASSERT_TRUE(stored) << c.id;
        EXPECT_EQ(stored->isSerie(), c.isSerie) << c.id << " sub " << (c.sub ? c.sub : "(none)");
    }
}
