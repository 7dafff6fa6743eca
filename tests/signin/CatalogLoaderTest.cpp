#include "EventLoop.h"
#include "FakeMediaApi.h"
#include "FakeSite.h"
#include "SessionLapses.h"

#include "model/Media.h"
#include "model/StoredLists.h"
#include "platform/db/ObjectDatabase.h"
#include "platform/dispatch/Dispatch.h"
#include "site/Account.h"
#include "site/CatalogLoader.h"
#include "site/Scrapper.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using testkit::FakeMediaApi;
using testkit::FakeSite;

// The catalogue screen's stand-in: records every answer it gets.
class RecordingCatalogScreen : public CatalogPageHandler {
public:
    struct Answer {
        bool append;
        bool failed;
        std::vector<std::string> ids;
        bool last;
        // The read queries of the main thread's handle once the answer's titles were read.
        std::uint64_t mainReads = 0;
    };
    void showCatalogPage(bool failed, std::vector<std::shared_ptr<Media>> titles, bool last) override {
        record(false, failed, titles, last);
    }
    void appendCatalogPage(bool failed, std::vector<std::shared_ptr<Media>> titles, bool last) override {
        record(true, failed, titles, last);
    }
    std::vector<Answer> answers;

private:
    void record(bool append, bool failed, const std::vector<std::shared_ptr<Media>>& titles, bool last) {
        // Every answer comes on the main queue, its titles read in the main thread's handle
        // (a title of another thread's handle throws when read here).
        EXPECT_TRUE(dispatch::isMainThread());
        Answer answer{append, failed, {}, last};
        for (const auto& title : titles) {
            EXPECT_NO_THROW(title->title());
            answer.ids.push_back(title->id());
        }
        if (auto database = db::Database::open()) answer.mainReads = database->readQueries();
        answers.push_back(std::move(answer));
    }
};

using Ids = std::vector<std::string>;

nlohmann::json apiRecord(const std::string& id, bool serie = false) {
    return {{"id", id}, {"title", "Desde la API " + id}, {"year", 2010}, {"isSerie", serie}};
}

class CatalogLoader : public ::testing::Test {
protected:
    void SetUp() override {
        FakeSite::shared().reset();
        FakeMediaApi::shared().reset();
        screen = std::make_shared<RecordingCatalogScreen>();
    }
    void TearDown() override {
        FakeMediaApi::shared().answers().open();
        siteGate.open();
    }

    // Starts a load; true once both its requests have answered (the loader lets go of the screen).
    void load(CatalogType type, CatalogSection section, int page, bool next = false) {
        if (next) {
            loadNextCatalogPage(type, section, page, Scrapper::shared(), screen);
        } else {
            loadCatalogPage(type, section, page, Scrapper::shared(), screen);
        }
    }
    bool finished() {
        return testkit::waitUntil([&] { return screen.use_count() == 1; });
    }

    // Holds the site's answers for `path` until the gate opens.
    void holdSitePage(const std::string& path, const std::string& fixture) {
        siteGate.close();
        std::string body = FakeSite::shared().page(fixture);
        FakeSite::shared().server().route("GET", path, [this, body](const httplib::Request&, httplib::Response& res) {
            siteGate.wait();
            res.set_content(body, "text/html; charset=utf-8");
        });
    }

    std::shared_ptr<Media> stored(const std::string& id) {
        auto database = db::Database::open();
        return database ? database->object<Media>(id) : nullptr;
    }

    // The ids of a stored catalogue page, in its order.
    Ids storedPage(const std::string& key, int page) {
        Ids ids;
        auto database = db::Database::open();
        if (!database) return ids;
        for (const auto& title : storedCatalogPage(*database, key, page)) ids.push_back(title->id());
        return ids;
    }

    std::shared_ptr<RecordingCatalogScreen> screen;
    testkit::Gate siteGate;
};

TEST_F(CatalogLoader, FirstPageFromTheSiteIsStoredThenAnsweredFromStorage) {
    load(CatalogType::peli, CatalogSection::todo, 0);
    ASSERT_TRUE(finished());
    ASSERT_EQ(screen->answers.size(), 1u);
    EXPECT_FALSE(screen->answers[0].append);
    EXPECT_FALSE(screen->answers[0].failed);
    EXPECT_EQ(screen->answers[0].ids, (Ids{"p-301", "p-302"}));
    auto title = stored("p-301");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->status(), "CatalogoPelisTodo");
    EXPECT_EQ(title->catalogPage(), 0);
    EXPECT_FALSE(title->isSerie());
    EXPECT_EQ(title->title(), "Mar adentro");
    EXPECT_EQ(title->poster(), FakeSite::shared().url() + "/img/posters/301.jpg");
    EXPECT_EQ(title->href(), FakeSite::shared().url() + "/peli/mar-adentro");

    EXPECT_TRUE(screen->answers[0].last);

    // The next load answers from storage before it returns; the site's page, still asked,
    // then answers as the page and ends the load.
    screen->answers.clear();
    load(CatalogType::peli, CatalogSection::todo, 0);
    ASSERT_EQ(screen->answers.size(), 1u);
    EXPECT_EQ(screen->answers[0].ids, (Ids{"p-301", "p-302"}));
    EXPECT_FALSE(screen->answers[0].last);
    ASSERT_TRUE(finished());
    ASSERT_EQ(screen->answers.size(), 2u);
    EXPECT_EQ(screen->answers[1].ids, (Ids{"p-301", "p-302"}));
    EXPECT_TRUE(screen->answers[1].last);
    EXPECT_EQ(FakeSite::shared().requestsTo("/pelis/all/0").size(), 2u);
}

// A site page is read and stored off the GUI thread, and its titles reach the main thread
// with their stored values: from the load's start to its titles read there, the main thread's
// handle runs no query.
TEST_F(CatalogLoader, ThePagesTitlesReachTheMainThreadWithTheirValuesAndNoReadThere) {
    Ids site60;
    for (int i = 1; i <= 60; ++i) site60.push_back(std::string("r").append(std::to_string(i)));
    FakeSite::shared().serveTitles("/pelis/index/3", site60);
    FakeMediaApi::shared().answers().close();
    auto database = db::Database::open();
    ASSERT_TRUE(database);
    load(CatalogType::peli, CatalogSection::novedades, 3, true);
    const auto readsAtStart = database->readQueries();
    ASSERT_TRUE(testkit::waitUntil([&] { return !screen->answers.empty(); }));
    ASSERT_EQ(screen->answers.size(), 1u);
    EXPECT_EQ(screen->answers[0].ids, site60);
    EXPECT_EQ(screen->answers[0].mainReads, readsAtStart);
    FakeMediaApi::shared().answers().open();
    ASSERT_TRUE(finished());
}

TEST_F(CatalogLoader, AsksTheSectionsAddressAndKey) {
    struct Case {
        CatalogType type;
        CatalogSection section;
        std::string path;
        std::string key;
        bool serie;
    };
    for (const Case& c : {Case{CatalogType::peli, CatalogSection::todo, "/pelis/all/2", "CatalogoPelisTodo", false},
                          Case{CatalogType::peli, CatalogSection::masVistos, "/pelis/top/2", "CatalogoPelisMasVistas", false},
                          Case{CatalogType::peli, CatalogSection::novedades, "/pelis/index/2", "CatalogoPelisNovedades", false},
                          Case{CatalogType::serie, CatalogSection::todo, "/series/all/2", "CatalogoSeriesTodo", true},
                          Case{CatalogType::serie, CatalogSection::masVistos, "/series/top/2", "CatalogoSeriesMasVistas", true},
                          Case{CatalogType::serie, CatalogSection::novedades, "/series/index/2", "CatalogoSeriesNovedades", true}}) {
        SCOPED_TRACE(c.key);
        FakeSite::shared().server().clearRequests();
        FakeMediaApi::shared().server().clearRequests();
        load(c.type, c.section, 2);
        ASSERT_TRUE(finished());
        EXPECT_EQ(FakeSite::shared().requestsTo(c.path).size(), 1u);
        EXPECT_EQ(FakeMediaApi::shared().server().requestsTo("/media/catalog/" + c.key + "/2").size(), 1u);
        auto first = stored(c.serie ? "s-401" : "p-301");
        ASSERT_TRUE(first);
        EXPECT_EQ(first->status(), c.key);
        EXPECT_EQ(first->isSerie(), c.serie);
    }
}

TEST_F(CatalogLoader, TheSitesPageTakesThePlaceOfAMediaApiPageAndNothingFollowsIt) {
    // The media API mirrors 40 of the site's 60 titles (pages 5 and 6, one per case).
    Ids site60, api40;
    nlohmann::json records = nlohmann::json::array();
    for (int i = 1; i <= 60; ++i) site60.push_back(std::string("n").append(std::to_string(i)));
    for (int i = 1; i <= 40; ++i) {
        api40.push_back(std::string("n").append(std::to_string(i)));
        records.push_back(apiRecord(std::string("n").append(std::to_string(i))));
    }
    struct Case {
        bool apiFirst;
        int page;
        std::vector<Ids> answers;
    };
    for (const Case& c : {Case{true, 5, {api40, site60}}, Case{false, 6, {site60}}}) {
        SCOPED_TRACE(c.apiFirst ? "the media API first" : "the site first");
        FakeMediaApi::shared().putCatalogPage("CatalogoPelisNovedades", c.page, records);
        const std::string path = "/pelis/index/" + std::to_string(c.page);
        screen->answers.clear();
        if (c.apiFirst) {
            FakeSite::shared().serveTitles(path, site60, std::chrono::milliseconds(300));
        } else {
            FakeSite::shared().serveTitles(path, site60);
            FakeMediaApi::shared().answers().close();
        }
        load(CatalogType::peli, CatalogSection::novedades, c.page, true);
        if (!c.apiFirst) {
            ASSERT_TRUE(testkit::waitUntil([&] { return !screen->answers.empty(); }));
            FakeMediaApi::shared().answers().open();
        }
        ASSERT_TRUE(finished());
        ASSERT_EQ(screen->answers.size(), c.answers.size());
        for (std::size_t i = 0; i < c.answers.size(); ++i) {
            EXPECT_TRUE(screen->answers[i].append);
            EXPECT_EQ(screen->answers[i].ids, c.answers[i]);
            EXPECT_EQ(screen->answers[i].last, i + 1 == c.answers.size());
        }
        // The stored page is the site's, in its order.
        load(CatalogType::peli, CatalogSection::novedades, c.page, true);
        EXPECT_EQ(screen->answers.back().ids, site60);
        ASSERT_TRUE(finished());
    }
}

TEST_F(CatalogLoader, AStoreThatFailsFailsThePageAndTheMediaApiAnswerAndStoresNothing) {
    // The pages are stored off the GUI thread; another connection holds the write lock and
    // no handle waits for it.
    const Ids site3{"w1", "w2", "w3"};
    FakeMediaApi::shared().putCatalogPage("CatalogoPelisNovedades", 8, nlohmann::json::array({apiRecord("w1"), apiRecord("w9")}));
    FakeSite::shared().serveTitles("/pelis/index/8", site3);
    const auto previous = db::Database::defaultConfiguration();
    auto configuration = previous;
    configuration.busyTimeout = std::chrono::milliseconds(0);
    configuration.mainThreadBusyTimeout = std::chrono::milliseconds(0);
    db::Database::setDefaultConfiguration(configuration);
    auto holder = db::Database::open(configuration);
    ASSERT_TRUE(holder);
    bool loaded = false;
    ASSERT_TRUE(holder->write([&] {
        load(CatalogType::peli, CatalogSection::novedades, 8, true);
        loaded = finished();
    }));
    holder.reset();
    db::Database::setDefaultConfiguration(previous);
    ASSERT_TRUE(loaded);
    // Neither source could store: the page failed, and showed nothing.
    ASSERT_EQ(screen->answers.size(), 1u);
    EXPECT_TRUE(screen->answers[0].failed);
    EXPECT_TRUE(screen->answers[0].ids.empty());
    EXPECT_TRUE(screen->answers[0].last);
    EXPECT_TRUE(storedPage("CatalogoPelisNovedades", 8).empty());
    EXPECT_FALSE(stored("w1"));
    EXPECT_FALSE(stored("w9"));

    // Without the lock the same load stores and shows the site's page.
    screen->answers.clear();
    load(CatalogType::peli, CatalogSection::novedades, 8, true);
    ASSERT_TRUE(finished());
    ASSERT_FALSE(screen->answers.empty());
    EXPECT_FALSE(screen->answers.back().failed);
    EXPECT_EQ(screen->answers.back().ids, site3);
    EXPECT_EQ(storedPage("CatalogoPelisNovedades", 8), site3);
    EXPECT_TRUE(stored("w9"));
}

TEST_F(CatalogLoader, AStoredPageComesBackInTheSitesOrder) {
    // Stored first in one order by another section, then served by this one in another.
    FakeSite::shared().serveTitles("/series/index/0", {"o1", "o2", "o3", "o4"});
    load(CatalogType::serie, CatalogSection::novedades, 0);
    ASSERT_TRUE(finished());
    const Ids ranking{"o3", "o1", "o4", "o2"};
    FakeSite::shared().serveTitles("/series/top/0", ranking);
    load(CatalogType::serie, CatalogSection::masVistos, 0);
    ASSERT_TRUE(finished());

    screen->answers.clear();
    load(CatalogType::serie, CatalogSection::masVistos, 0);
    ASSERT_FALSE(screen->answers.empty());
    EXPECT_EQ(screen->answers[0].ids, ranking);
    ASSERT_TRUE(finished());
    // The other section keeps its own page and order.
    screen->answers.clear();
    load(CatalogType::serie, CatalogSection::novedades, 0);
    ASSERT_FALSE(screen->answers.empty());
    EXPECT_EQ(screen->answers[0].ids, (Ids{"o1", "o2", "o3", "o4"}));
    ASSERT_TRUE(finished());
}

TEST_F(CatalogLoader, SectionsThatShareTitlesKeepTheirWholePages) {
    // Most viewed: a1..a60; new: a31..a60 and b1..b30. Back on the most viewed, its stored page
    // is its 60 titles in its order.
    Ids top, news;
    for (int i = 1; i <= 60; ++i) top.push_back(std::string("a").append(std::to_string(i)));
    for (int i = 31; i <= 60; ++i) news.push_back(std::string("a").append(std::to_string(i)));
    for (int i = 1; i <= 30; ++i) news.push_back(std::string("b").append(std::to_string(i)));
    FakeSite::shared().serveTitles("/series/top/0", top);
    FakeSite::shared().serveTitles("/series/index/0", news);
    for (auto section : {CatalogSection::masVistos, CatalogSection::novedades, CatalogSection::masVistos}) {
        screen->answers.clear();
        load(CatalogType::serie, section, 0);
        ASSERT_TRUE(finished());
        EXPECT_EQ(screen->answers.back().ids, section == CatalogSection::masVistos ? top : news);
    }
    // Stored pages answer whole.
    for (auto section : {CatalogSection::masVistos, CatalogSection::novedades}) {
        screen->answers.clear();
        load(CatalogType::serie, section, 0);
        ASSERT_FALSE(screen->answers.empty());
        EXPECT_EQ(screen->answers[0].ids, section == CatalogSection::masVistos ? top : news);
        ASSERT_TRUE(finished());
    }
    // The status follows the last page stored (the new titles here), as the media API's
    // records carry it.
    EXPECT_EQ(stored("a1")->status(), "CatalogoSeriesMasVistas");
    EXPECT_EQ(stored("a40")->status(), "CatalogoSeriesNovedades");
}

TEST_F(CatalogLoader, SiteFailureIsShownOnlyWhenNoSourceHasTitles) {
    // The site fails first; the media API's titles are what the screen gets.
    FakeSite::shared().serveText("/series/top/3", "error", 500);
    FakeMediaApi::shared().answers().close();
    FakeMediaApi::shared().putCatalogPage("CatalogoSeriesMasVistas", 3, nlohmann::json::array({apiRecord("api-s1", true)}));
    load(CatalogType::serie, CatalogSection::masVistos, 3);
    ASSERT_TRUE(testkit::waitUntil([&] { return !FakeSite::shared().requestsTo("/series/top/3").empty(); }));
    testkit::pumpFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(screen->answers.empty());
    FakeMediaApi::shared().answers().open();
    ASSERT_TRUE(finished());
    ASSERT_EQ(screen->answers.size(), 1u);
    EXPECT_FALSE(screen->answers[0].failed);
    EXPECT_EQ(screen->answers[0].ids, (Ids{"api-s1"}));
    EXPECT_TRUE(screen->answers[0].last);

    // A stored page shown first stays: the failure only ends the load.
    FakeSite::shared().serveTitles("/series/top/6", {"k1", "k2"});
    load(CatalogType::serie, CatalogSection::masVistos, 6);
    ASSERT_TRUE(finished());
    screen->answers.clear();
    FakeSite::shared().serveText("/series/top/6", "error", 500);
    load(CatalogType::serie, CatalogSection::masVistos, 6);
    ASSERT_TRUE(finished());
    ASSERT_EQ(screen->answers.size(), 2u);
    EXPECT_EQ(screen->answers[0].ids, (Ids{"k1", "k2"}));
    EXPECT_FALSE(screen->answers[0].last);
    EXPECT_TRUE(screen->answers[1].ids.empty());
    EXPECT_TRUE(screen->answers[1].last);

    // Nobody has titles: one failure.
    screen->answers.clear();
    FakeSite::shared().serveText("/series/top/4", "error", 500);
    load(CatalogType::serie, CatalogSection::masVistos, 4);
    ASSERT_TRUE(finished());
    ASSERT_EQ(screen->answers.size(), 1u);
    EXPECT_TRUE(screen->answers[0].failed);
    EXPECT_TRUE(screen->answers[0].ids.empty());
}

TEST_F(CatalogLoader, AMediaApiThatStallsHoldsAFailedPageOnlyForItsTimeOut) {
    // A stalled media API gives up after its time-out (a setting, 1 s here), and the site's
    // failure reaches the screen then, not after the transfer's minute.
    ::setenv("TREVANTO_MEDIA_API_TIMEOUT", "1", 1);
    FakeSite::shared().serveText("/series/top/5", "error", 500);
    FakeMediaApi::shared().answers().close();
    load(CatalogType::serie, CatalogSection::masVistos, 5);
    ASSERT_TRUE(testkit::waitUntil([&] { return !FakeSite::shared().requestsTo("/series/top/5").empty(); }));
    testkit::pumpFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(screen->answers.empty());  // still waiting for the API
    const bool answered = testkit::waitUntil([&] { return !screen->answers.empty(); }, std::chrono::seconds(5));
    ::unsetenv("TREVANTO_MEDIA_API_TIMEOUT");
    ASSERT_TRUE(answered);
    ASSERT_EQ(screen->answers.size(), 1u);
    EXPECT_TRUE(screen->answers[0].failed);
    FakeMediaApi::shared().answers().open();
}

TEST_F(CatalogLoader, AnEmptySitePageIsTheSitesAnswerAndEmptiesThePage) {
    // 60 titles stored for the page, or mirrored by the media API; the site's page is now a
    // real list page without titles, answering before or after the API.
    Ids sixty;
    nlohmann::json records = nlohmann::json::array();
    for (int i = 1; i <= 60; ++i) {
        sixty.push_back(std::string("e").append(std::to_string(i)));
        records.push_back(apiRecord(sixty.back(), true));
    }
    struct Case {
        const char* what;
        int page;
        bool next;
        bool storedFirst;  // the page stored with 60 titles before the load, else the API has them
        bool apiFirst;     // the API answers before the site's page
        std::vector<Ids> answers;
    };
    const Case cases[] = {
        {"a stored first page the site emptied", 40, false, true, false, {sixty, {}}},
        {"a stored next page the site emptied", 41, true, true, false, {sixty, {}}},
        {"the media API's titles, then the site's empty page", 42, true, false, true, {sixty, {}}},
        {"the site's empty page, then the media API's titles", 43, true, false, false, {{}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = "/series/all/" + std::to_string(c.page);
        if (c.storedFirst) {
            FakeSite::shared().serveTitles(path, sixty);
            load(CatalogType::serie, CatalogSection::todo, c.page, c.next);
            ASSERT_TRUE(finished());
            ASSERT_EQ(storedPage("CatalogoSeriesTodo", c.page), sixty);
        } else {
            FakeMediaApi::shared().putCatalogPage("CatalogoSeriesTodo", c.page, records);
        }
        screen->answers.clear();
        FakeSite::shared().serveTitles(path, {});
        // The source that answers second is held back until the first has answered.
        testkit::Gate& second = c.apiFirst ? FakeSite::shared().pages() : FakeMediaApi::shared().answers();
        second.close();
        load(CatalogType::serie, CatalogSection::todo, c.page, c.next);
        const std::size_t firstAnswers = c.storedFirst ? 1 : c.apiFirst ? 1 : c.answers.size();
        ASSERT_TRUE(testkit::waitUntil([&] { return screen->answers.size() == firstAnswers; }));
        second.open();
        ASSERT_TRUE(finished());
        ASSERT_EQ(screen->answers.size(), c.answers.size());
        for (std::size_t i = 0; i < c.answers.size(); ++i) {
            EXPECT_EQ(screen->answers[i].append, c.next);
            EXPECT_EQ(screen->answers[i].ids, c.answers[i]);
            EXPECT_EQ(screen->answers[i].last, i + 1 == c.answers.size());
        }
        // The last answer is the site's: empty, not failed; the stored page is empty too.
        EXPECT_FALSE(screen->answers.back().failed);
        EXPECT_TRUE(storedPage("CatalogoSeriesTodo", c.page).empty());
        if (c.storedFirst) {
            EXPECT_EQ(stored("e1")->status(), "");
        }
    }
}

TEST_F(CatalogLoader, APageThatIsNotTheCataloguePageStoresNothingAndFails) {
    const Ids page{"k1", "k2"};
    testkit::SessionLapses lapses;
    auto& site = FakeSite::shared();
    // What the site serves for a catalogue page's path.
    using Serve = std::function<void(const std::string& path)>;
    const auto fixture = [&](const std::string& name) { return [&site, name](const std::string& path) { site.servePage(path, name); }; };
    const auto redirect = [&](const std::string& to) {
        return [&site, to](const std::string& path) { site.server().redirect(path, site.url() + to); };
    };
    struct Case {
        const char* what;
        Serve serve;
        bool next;
        int lapses;
    };
    const Case cases[] = {
        {"the login form for a first page", fixture("login.html"), false, 1},
        {"the login form for a next page", fixture("login.html"), true, 1},
        {"a notice for a first page", fixture("notice.html"), false, 0},
        {"an error page for a next page", fixture("error-page.html"), true, 0},
        {"items none of which has an id",
         [&site](const std::string& path) { site.serveText(path, testkit::withoutTitleIds(site.titlesPage({"h1", "h2"}))); },
         false, 0},
        {"a redirect to the home page's featured titles",
         [&site, redirect](const std::string& path) {
             site.serveTitles("/", {"h1", "h2"});
             redirect("/")(path);
         },
         true, 0},
        {"a redirect to the login form", redirect("/login"), false, 1},
    };
    int n = 50;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        lapses.rearm();
        const int before = lapses.count();
        // A page stored with two titles, and one never stored.
        const int storedNumber = ++n, unstoredNumber = ++n;
        const std::string path = "/series/top/" + std::to_string(storedNumber);
        FakeSite::shared().serveTitles(path, page);
        load(CatalogType::serie, CatalogSection::masVistos, storedNumber, c.next);
        ASSERT_TRUE(finished());
        ASSERT_EQ(storedPage("CatalogoSeriesMasVistas", storedNumber), page);

        c.serve(path);
        c.serve("/series/top/" + std::to_string(unstoredNumber));
        // The stored titles stay shown; the failure ends the load.
        screen->answers.clear();
        load(CatalogType::serie, CatalogSection::masVistos, storedNumber, c.next);
        ASSERT_TRUE(finished());
        ASSERT_EQ(screen->answers.size(), 2u);
        EXPECT_EQ(screen->answers[0].ids, page);
        EXPECT_FALSE(screen->answers[0].last);
        EXPECT_TRUE(screen->answers[1].failed);
        EXPECT_TRUE(screen->answers[1].ids.empty());
        EXPECT_TRUE(screen->answers[1].last);
        EXPECT_EQ(storedPage("CatalogoSeriesMasVistas", storedNumber), page);
        EXPECT_EQ(stored("k1")->status(), "CatalogoSeriesMasVistas");
        EXPECT_EQ(stored("k1")->catalogPage(), storedNumber);
        // Nothing stored and nothing from the media API: the failure is the one answer.
        screen->answers.clear();
        load(CatalogType::serie, CatalogSection::masVistos, unstoredNumber, c.next);
        ASSERT_TRUE(finished());
        ASSERT_EQ(screen->answers.size(), 1u);
        EXPECT_TRUE(screen->answers[0].failed);
        EXPECT_EQ(screen->answers[0].append, c.next);
        EXPECT_TRUE(storedPage("CatalogoSeriesMasVistas", unstoredNumber).empty());
        EXPECT_FALSE(stored("h1"));
        EXPECT_EQ(lapses.count() - before, c.lapses);  // told once until the next sign-in
    }
}

// The login form served for a page asked in a session that lapsed is that session's lapse: once
// the user has signed in again, it is no lapse of the new session, whichever lands first.
TEST_F(CatalogLoader, TheLoginFormForAPageOfAnEndedSessionIsNoLapseOfTheNewOne) {
    testkit::SessionLapses lapses;
    for (const bool loginFirst : {false, true}) {
        SCOPED_TRACE(loginFirst ? "the new login comes before the page" : "the page comes before the new login");
        lapses.rearm();
        const int before = lapses.count();
        holdSitePage("/series/top/90", "login.html");
        load(CatalogType::serie, CatalogSection::masVistos, 90);
        ASSERT_TRUE(testkit::waitUntil([] { return FakeSite::shared().server().answering() == 1; }));
        if (loginFirst) site::Account::shared().signedIn(FakeSite::userName);
        siteGate.open();
        ASSERT_TRUE(finished());
        ASSERT_FALSE(screen->answers.empty());
        EXPECT_TRUE(screen->answers.back().failed);
        EXPECT_TRUE(storedPage("CatalogoSeriesMasVistas", 90).empty());
        EXPECT_EQ(lapses.count() - before, loginFirst ? 0 : 1);
        if (!loginFirst) site::Account::shared().signedIn(FakeSite::userName);
        screen = std::make_shared<RecordingCatalogScreen>();
    }
}

TEST_F(CatalogLoader, ItemsAreReadAsTheSiteShowsThem) {
    // A title stored earlier under a user list, with other texts.
    {
        auto database = db::Database::open();
        ASSERT_TRUE(database);
        auto title = Media::initFromScrape("p-303", "Viejo", "1990", "old.jpg", "1", "old");
        title->setStatus("Pending");
        ASSERT_TRUE(database->write([&] { database->add(title); }));
    }
    FakeSite::shared().servePage("/pelis/top/1", "catalog-odd-items.html");
    load(CatalogType::peli, CatalogSection::masVistos, 1);
    ASSERT_TRUE(finished());
    ASSERT_EQ(screen->answers.size(), 1u);
    // The item without an id is skipped, not stored under the empty id.
    EXPECT_EQ(screen->answers[0].ids, (Ids{"p-303"}));
    EXPECT_FALSE(stored(""));

    auto title = stored("p-303");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->status(), "CatalogoPelisMasVistas");
    EXPECT_EQ(title->catalogPage(), 1);
    EXPECT_EQ(title->title(), "Los otros");
    EXPECT_EQ(title->year(), "2001");
    EXPECT_EQ(title->rating(), "7.6");
    EXPECT_EQ(title->poster(), FakeSite::shared().url() + "/img/posters/303.jpg");
    EXPECT_EQ(title->href(), FakeSite::shared().url() + "/peli/los-otros");
}

TEST_F(CatalogLoader, ATitleThatMovesToTheNextPageStaysOnTheStoredOldPageUntilTheSiteServesIt) {
    FakeSite::shared().servePage("/pelis/all/30", "catalog-pelis.html");
    load(CatalogType::peli, CatalogSection::todo, 30);
    ASSERT_TRUE(finished());
    FakeSite::shared().servePage("/pelis/all/31", "catalog-pelis.html");
    FakeSite::shared().serveTitles("/pelis/all/30", {});
    load(CatalogType::peli, CatalogSection::todo, 31);
    ASSERT_TRUE(finished());
    EXPECT_EQ(stored("p-301")->catalogPage(), 31);

    // Page 30 as stored still lists it; the site's page 30, now empty, clears it.
    screen->answers.clear();
    load(CatalogType::peli, CatalogSection::todo, 30);
    ASSERT_FALSE(screen->answers.empty());
    EXPECT_EQ(screen->answers[0].ids, (Ids{"p-301", "p-302"}));
    ASSERT_TRUE(finished());
    screen->answers.clear();
    load(CatalogType::peli, CatalogSection::todo, 30);
    EXPECT_TRUE(screen->answers.empty());  // nothing stored for page 30 any more
    ASSERT_TRUE(finished());
}

}  // namespace
