/*
 * Tests syncing the user's series and film lists against the fake site. syncSeriesList and
 * syncPelisList first report the stored list at once. They then fetch the list page once per
 * sign-in, and only a page that reads as a whole list of the current signed-in session replaces
 * the stored and shown list. Titles on that page get the list word as their status, and titles no
 * longer listed lose it. Login forms, notices, errors, cut or undecodable bodies, partly
 * unreadable items, ended sessions and locked databases all fail the sync and leave every list
 * untouched. Other tests cover catalogue pages, marks made during a fetch and a new login after a
 * lapse.
 */
#include "SiteTest.h"

#include "FakeRawServer.h"
#include "FakeVersionGate.h"
#include "SessionLapses.h"

#include "model/ListaUsuario.h"
#include "site/Account.h"
#include "site/CatalogLoader.h"
#include "site/ListPages.h"
#include "site/PageDefinition.h"
#include "site/SeasonsPage.h"
#include "site/UserListSync.h"
#include "screens/UserListMoves.h"

namespace {

// One completion call of a sync. The sync is over at the first report whose anotherReportFollows
// is false.
struct Report {
    bool failed;
    bool anotherReportFollows;
};

// Keeps list order, so comparisons check both order and membership.
std::vector<std::string> ids(const MyMedia::MediaList& titles) {
    std::vector<std::string> out;
    for (const auto& title : titles) out.push_back(title->id());
    return out;
}

}  // namespace

class UserLists : public SiteTest {
protected:
    // Runs a sync and waits for its last report.
    std::vector<Report> sync(void (*operation)(const std::string&, Scrapper&, const SyncCompletion&),
                             const std::string& word) {
        // Every report is kept, and the wait ends at the first report that says none follows. A
        // list already read this sign-in therefore yields one report, and a fetched list yields
        // two.
        std::vector<Report> reports;
        operation(word, Scrapper::shared(), [&](bool failed, bool more) { reports.push_back({failed, more}); });
        EXPECT_TRUE(testkit::waitUntil([&] { return !reports.empty() && !reports.back().anotherReportFollows; }));
        return reports;
    }

    // Null when nothing is stored under the id.
    std::shared_ptr<Media> stored(const std::string& id) { return database->object<Media>(id); }
};

TEST_F(UserLists, SeriesListReportsStoredTitlesThenThePage) {
    // The two stored Seen series make up the first, immediate report.
    storeTitle("s-901", "Vieja", "Seen", true);
    storeTitle("s-902", "Otra vieja", "Seen", true);
    // Already stored under another status and a catalogue page, with details.
    auto known = storeTitle("s-102", "Los Serrano (old)", "CatalogoSeriesTodo", true);
    auto details = MediaDetails::initFromScrape("Sinopsis", "", "", "", "", "", "", true, "");
    details->setId("s-102");
    write([&] {
        known->setCatalogPage(3);
        known->setMediaDetails(details);
    });

    std::vector<std::vector<std::string>> shown;
    std::vector<Report> reports;
    syncSeriesList("Seen", Scrapper::shared(), [&](bool failed, bool more) {
        reports.push_back({failed, more});
        shown.push_back(ids(MyMedia::shared().seenSeries));
    });
    ASSERT_EQ(reports.size(), 1u);  // the first report comes at once
    EXPECT_TRUE(reports[0].anotherReportFollows);
    EXPECT_EQ(shown[0], (std::vector<std::string>{"s-901", "s-902"}));
    // The second report arrives once the page has been fetched and read.
    ASSERT_TRUE(testkit::waitUntil([&] { return reports.size() == 2; }));
    EXPECT_FALSE(reports[1].failed);
    EXPECT_FALSE(reports[1].anotherReportFollows);

    // The page's order, though s-102 was stored before the two new ones.
    EXPECT_EQ(shown[1], (std::vector<std::string>{"s-101", "s-102", "s-103"}));
    EXPECT_EQ(ids(storedUserList(*database, "Seen", true)), (std::vector<std::string>{"s-101", "s-102", "s-103"}));
    EXPECT_EQ(site->requestsTo("/series/seen").size(), 1u);
    // Titles missing from the page stay stored but lose the list status.
    EXPECT_EQ(stored("s-901")->status(), "");
    EXPECT_EQ(stored("s-902")->status(), "");
    auto serrano = stored("s-102");
    EXPECT_EQ(serrano->status(), "Seen");
    EXPECT_EQ(serrano->title(), "Los Serrano");
    EXPECT_EQ(serrano->catalogPage(), 3);
    ASSERT_TRUE(serrano->mediaDetails());
    EXPECT_EQ(serrano->mediaDetails()->sinopsis(), "Sinopsis");
    auto wire = stored("s-101");
    EXPECT_EQ(wire->title(), "The Wire");
    EXPECT_EQ(wire->year(), "2002");
    EXPECT_EQ(wire->poster(), site->url() + "/img/posters/101.jpg");  // data-src over src
    EXPECT_EQ(wire->rating(), "9.3");
    EXPECT_EQ(wire->href(), site->url() + "/serie/the-wire");  // the last anchor
    EXPECT_TRUE(wire->isSerie());

    // A list read since the sign-in is reported once and not requested again.
    auto again = sync(syncSeriesList, "Seen");
    ASSERT_EQ(again.size(), 1u);
    EXPECT_FALSE(again[0].failed);
    EXPECT_EQ(site->requestsTo("/series/seen").size(), 1u);
}

// Each list word maps to its own page and MyMedia list. The fake's film lists hold one title fewer
// than its series lists, which is why the expected size is 3 minus one for syncPelisList.
TEST_F(UserLists, EachListWordHasItsPageAndItsList) {
    struct Case {
        void (*operation)(const std::string&, Scrapper&, const SyncCompletion&);
        const char* word;
        const char* path;
        MyMedia::MediaList MyMedia::*list;
    };
    const Case cases[] = {
        {syncSeriesList, "Pending", "/series/pending", &MyMedia::pendingSeries},
        {syncSeriesList, "Following", "/series/following", &MyMedia::followingSeries},
        {syncSeriesList, "Favorites", "/series/favorites", &MyMedia::favoriteSeries},
        {syncSeriesList, "Seen", "/series/seen", &MyMedia::seenSeries},
        {syncPelisList, "Pending", "/pelis/pending", &MyMedia::pendingMovies},
        {syncPelisList, "Favorites", "/pelis/favorites", &MyMedia::favoriteMovies},
        {syncPelisList, "Seen", "/pelis/seen", &MyMedia::seenMovies},
    };
    for (const auto& c : cases) {
        auto reports = sync(c.operation, c.word);
        ASSERT_EQ(reports.size(), 2u) << c.path;
        EXPECT_FALSE(reports[1].failed) << c.path;
        EXPECT_EQ(site->requestsTo(c.path).size(), 1u) << c.path;
        EXPECT_EQ((MyMedia::shared().*c.list).size(), 3u - (c.operation == syncPelisList)) << c.path;
        // Every title in the synced list carries the list word as its status.
        for (const auto& title : MyMedia::shared().*c.list) EXPECT_EQ(title->status(), c.word) << c.path;
    }
}

TEST_F(UserLists, ListsAndCataloguePagesKeepTheirTitlesWhicheverIsStoredFirst) {
    // The top catalogue page holds 60 titles, s1 to s60, and the followed list is s10 then s5,
    // both of them also on the catalogue page.
    std::vector<std::string> top;
    for (int i = 1; i <= 60; ++i) top.push_back(std::string("s").append(std::to_string(i)));
    const std::vector<std::string> following{"s10", "s5"};
    site->serveTitles("/series/top/0", top);
    site->serveTitles("/series/following", following);
    // Records the ids of each catalogue page shown and sets done once a page marked last arrives;
    // appends are ignored.
    struct Loader : CatalogPageHandler {
        bool done = false;
        std::vector<std::vector<std::string>> answers;
        void showCatalogPage(bool, MediaList titles, bool last) override {
            answers.push_back(ids(titles));
            done = done || last;
        }
        void appendCatalogPage(bool, MediaList, bool) override {}
    };
    for (bool listFirst : {true, false}) {
        SCOPED_TRACE(listFirst ? "the list first" : "the catalogue first");
        // Each round clears the list in memory, and readListsAgain lets the next sync fetch the
        // page again.
        MyMedia::shared().followingSeries.clear();
        site::Account::shared().readListsAgain();
        auto syncList = [&] { EXPECT_FALSE(sync(syncSeriesList, "Following").back().failed); };
        auto loadCatalogue = [&] {
            auto loader = std::make_shared<Loader>();
            loadCatalogPage(CatalogType::serie, CatalogSection::masVistos, 0, Scrapper::shared(), loader);
            EXPECT_TRUE(testkit::waitUntil([&] { return loader->done; }));
        };
        if (listFirst) {
            syncList();
            loadCatalogue();
        } else {
            loadCatalogue();
            syncList();
        }
        // Both stay whole: the catalogue's stored page (what the tab shows at once) and, at the
        // next sign-in, the stored list.
        auto again = std::make_shared<Loader>();
        // answers[0] is checked before any wait, so it is the answer given straight from storage,
        // and it must still hold all 60 titles in order.
        loadCatalogPage(CatalogType::serie, CatalogSection::masVistos, 0, Scrapper::shared(), again);
        ASSERT_FALSE(again->answers.empty());
        EXPECT_EQ(again->answers[0], top);
        ASSERT_TRUE(testkit::waitUntil([&] { return again->done; }));
        EXPECT_EQ(ids(MyMedia::shared().followingSeries), following);
        MyMedia::shared().followingSeries.clear();
        site::Account::shared().readListsAgain();
        // With the list page now a login form, both reports must show the stored following list
        // unchanged, whichever load ran first.
        site->serveText("/series/following", site->page("login.html"));  // the session has expired
        std::vector<std::vector<std::string>> shown;
        syncSeriesList("Following", Scrapper::shared(),
                       [&](bool, bool) { shown.push_back(ids(MyMedia::shared().followingSeries)); });
        ASSERT_TRUE(testkit::waitUntil([&] { return shown.size() == 2; }));
        EXPECT_EQ(shown[0], following);
        EXPECT_EQ(shown[1], following);
        // Restores the real list page for the next round.
        site->serveTitles("/series/following", following);
    }
}

TEST_F(UserLists, EachListIsAskedOncePerSignInWhateverMemoryHolds) {
    // A film marked before its list was read is in memory and in the stored list; a list whose
    // first page failed holds the stored titles. Either way the page is asked, once it is read.
    const std::vector<std::string> page{"p1", "p2", "p3", "p4"};
    // p4 is marked pending in memory and in storage before the list is read. The sync still
    // fetches the page, which replaces the list with its four titles, and a second sync gives one
    // report and sends no request.
    site->serveTitles("/pelis/pending", page);
    auto marked = storeTitle("p4", "Marcada");
    moveInUserLists(marked, "pending", false);
    ASSERT_EQ(ids(MyMedia::shared().pendingMovies), std::vector<std::string>{"p4"});
    EXPECT_EQ(ids(storedUserList(*database, "Pending", false)), std::vector<std::string>{"p4"});
    auto reports = sync(syncPelisList, "Pending");
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_FALSE(reports[1].failed);
    EXPECT_EQ(ids(MyMedia::shared().pendingMovies), page);
    EXPECT_EQ(sync(syncPelisList, "Pending").size(), 1u);
    EXPECT_EQ(site->requestsTo("/pelis/pending").size(), 1u);

    // The stored Seen series s0 is shown while the page answers 500. A failed read does not count
    // as read, so the next sync asks again and takes s1. A third sync asks nothing, for two
    // requests in all.
    storeTitle("s0", "Guardada", "Seen", true);
    site->serveText("/series/seen", "down", 500);
    EXPECT_TRUE(sync(syncSeriesList, "Seen").back().failed);
    EXPECT_EQ(ids(MyMedia::shared().seenSeries), std::vector<std::string>{"s0"});
    site->serveTitles("/series/seen", {"s1"});
    EXPECT_FALSE(sync(syncSeriesList, "Seen").back().failed);
    EXPECT_EQ(ids(MyMedia::shared().seenSeries), std::vector<std::string>{"s1"});
    EXPECT_EQ(sync(syncSeriesList, "Seen").size(), 1u);
    EXPECT_EQ(site->requestsTo("/series/seen").size(), 2u);
}

TEST_F(UserLists, FilmListKeepsPageOrder) {
    // p-201 and p-999 are stored as pending. The page lists p-202 then p-201, and that order wins
    // over storage order; p-999 loses its status, and no title is stored under an empty id.
    storeTitle("p-201", "Amores perros (old)", "Pending");
    storeTitle("p-999", "Ya no está", "Pending");
    auto reports = sync(syncPelisList, "Pending");
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_FALSE(reports[1].failed);
    EXPECT_EQ(ids(MyMedia::shared().pendingMovies), (std::vector<std::string>{"p-202", "p-201"}));
    EXPECT_FALSE(stored(""));
    EXPECT_EQ(stored("p-999")->status(), "");
    EXPECT_EQ(stored("p-202")->title(), "Volver");
    EXPECT_FALSE(stored("p-202")->isSerie());
    EXPECT_EQ(stored("p-201")->poster(), site->url() + "/img/posters/201.jpg");  // src without data-src
}

TEST_F(UserLists, APageThatIsNotAListClearsNothing) {
    // s-777 is stored as pending. Each case serves something that is not a signed-in list and
    // expects a failed second report, with s-777 still pending in storage, in memory and in the
    // stored list, and s-901 never stored.
    storeTitle("s-777", "Guardada", "Pending", true);
    testkit::SessionLapses lapses;
    struct Case {
        const char* what;
        std::function<void()> serve;
        int lapses;
    };
    // Builds a case's setup that serves body with status at the list path; body and status are
    // copied so the setup can run later.
    const auto answer = [&](std::string body, int status = 200) {
        return [this, body, status] { site->serveText("/series/pending", body, status); };
    };
    // Builds a setup that redirects the list path to another path of the same site.
    const auto redirect = [&](const std::string& path) {
        return [this, path] { site->server().redirect("/series/pending", site->url() + path); };
    };
    const Case cases[] = {
        {"the login form: the session has expired", answer(site->page("login.html")), 1},
        {"a maintenance notice: no list's container", answer(site->page("notice.html")), 0},
        {"no readable page", answer(""), 0},
        {"an error status", answer(site->page("series-list.html"), 500), 0},
        {"items none of which has an id", answer(testkit::withoutTitleIds(site->titlesPage({"s-901", "s-902"}))), 0},
        {"redirected to the home page's featured titles",
         [&] {
             // The home page serves readable titles, so the redirect lands on a page that would
             // parse; it still must not be taken as the list.
             site->serveTitles("/", {"s-901", "s-902"});
             redirect("/")();
         },
         0},
        {"redirected to the login form", redirect("/login"), 1},
        // Served to a visitor: the menu offers the sign-in, and the lists are nobody's.
        {"an empty list page with the signed-out menu",
         answer("<html><body><nav><a href=\"" + site->url() + "/login\">Iniciar sesi\u00f3n</a></nav>"
                "<div class=\"container media-list\"></div></body></html>"),
         1},
        {"a list page with titles and the signed-out menu (a relative address)",
         answer("<html><body><nav><a href=\"/login/\">Iniciar sesi\u00f3n</a></nav>" +
                site->titlesPage({"s-901"}).substr(site->titlesPage({"s-901"}).find("<div"))),
         1},
        {"a list page with titles and the signed-out menu (an escaped address)",
         answer("<html><body><nav><a href=\"/l%6Fgin\">Iniciar sesi\u00f3n</a></nav>" +
                site->titlesPage({"s-901"}).substr(site->titlesPage({"s-901"}).find("<div"))),
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Lapses are counted as the change over this case alone, so earlier cases do not add to
        // it.
        lapses.rearm();
        const int before = lapses.count();
        // Clearing memory first proves that the failed sync restores s-777 from storage.
        MyMedia::shared().pendingSeries.clear();
        c.serve();
        auto reports = sync(syncSeriesList, "Pending");
        ASSERT_EQ(reports.size(), 2u);
        EXPECT_TRUE(reports[1].failed);
        EXPECT_EQ(stored("s-777")->status(), "Pending");
        EXPECT_EQ(ids(MyMedia::shared().pendingSeries), std::vector<std::string>{"s-777"});
        EXPECT_EQ(ids(storedUserList(*database, "Pending", true)), std::vector<std::string>{"s-777"});
        EXPECT_FALSE(stored("s-901"));
        EXPECT_EQ(lapses.count() - before, c.lapses);  // the login form's, wherever it came
    }
    // Resets the fake site's routes before the site-down case.
    site->reset();

    // With the site unreachable the film sync fails, and since no pending film was stored the list
    // stays empty.
    site->setDown(true);
    MyMedia::shared().pendingMovies.clear();
    auto reports = sync(syncPelisList, "Pending");
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_TRUE(reports[1].failed);
    EXPECT_TRUE(MyMedia::shared().pendingMovies.empty());
}

// Links are read against the list page's own address: its next page ("?page=2") or a page beside
// it named "login" do not lead to the login page, so the page is the list; "/login" does.
TEST_F(UserLists, OnlyALinkToTheLoginPageItselfMakesAVisitorsPage) {
    // Each href goes into the nav of a readable one-title page and is resolved against
    // /series/pending. "login" and "./login/" become /series/login and /series/login/, so the page
    // is the list. "../login" and "/login?next=…" reach /login, which makes it a visitor's page
    // that fails and counts one lapse.
    testkit::SessionLapses lapses;
    struct Case {
        const char* href;
        bool visitors;
    };
    for (const Case c : {Case{"?page=2", false}, Case{"?order=title&amp;page=3", false}, Case{"login", false},
                         Case{"./login/", false}, Case{"/login?next=%2Fseries%2Fpending", true},
                         Case{"../login", true}}) {
        SCOPED_TRACE(c.href);
        lapses.rearm();
        const int lapsesBefore = lapses.count();
        // Lets every case fetch the page, although an earlier case already read it this sign-in.
        site::Account::shared().readListsAgain();
        MyMedia::shared().pendingSeries.clear();
        const std::string titles = site->titlesPage({"s-901"});
        site->serveText("/series/pending", "<html><body><nav><a href=\"" + std::string(c.href) +
                                               "\">2</a></nav>" + titles.substr(titles.find("<div")));
        auto reports = sync(syncSeriesList, "Pending");
        ASSERT_EQ(reports.size(), 2u);
        EXPECT_EQ(reports[1].failed, c.visitors);
        if (!c.visitors) {
            EXPECT_EQ(ids(MyMedia::shared().pendingSeries), std::vector<std::string>{"s-901"});
        }
        const int lapsesNow = lapses.count();
        EXPECT_EQ(lapsesNow - lapsesBefore, c.visitors ? 1 : 0);
    }
}

// A list page of which some items cannot be read (no id) is not the list: the stored list stays
// whole and the load fails, said once on the console. Only a page whose every item reads is.
TEST_F(UserLists, APageWithAnItemThatCannotBeReadIsNotTheList) {
    // Three Following titles are stored. The page has five items, and in each case the ids after
    // the first c.readable items are erased from its HTML.
    const std::vector<std::string> before = {"s-801", "s-802", "s-803"};
    for (const auto& id : before) storeTitle(id, "Guardada " + id, "Following", true);
    const std::vector<std::string> page = {"s-811", "s-812", "s-813", "s-814", "s-815"};
    struct Case {
        int readable;  // of the page's 5 items, the first ones keep their id
        bool taken;
    };
    // With 1 or 4 readable items the sync fails and the stored three remain. With all 5 readable
    // the page is taken and the old titles lose Following.
    for (const Case c : {Case{1, false}, Case{4, false}, Case{5, true}}) {
        SCOPED_TRACE(std::to_string(c.readable) + " of 5 readable");
        std::string body = site->titlesPage(page);
        // The ids of the items past the readable ones are taken out.
        for (int i = c.readable; i < 5; ++i) {
            const std::string id = " data-id=\"" + page[static_cast<std::size_t>(i)] + "\"";
            body.erase(body.find(id), id.size());
        }
        site->serveText("/series/following", body);
        MyMedia::shared().followingSeries.clear();
        // stderr is captured around the sync only, so the message can be found and checked to
        // appear exactly once.
        testing::internal::CaptureStderr();
        auto reports = sync(syncSeriesList, "Following");
        const std::string console = testing::internal::GetCapturedStderr();
        ASSERT_EQ(reports.size(), 2u);
        EXPECT_EQ(reports[1].failed, !c.taken);
        // With 4 readable the line reads "1 of the 5 titles of <site>/series/following cannot be
        // read: the list is not taken".
        const std::string line = std::to_string(5 - c.readable) + " of the 5 titles of " + site->url() +
                                 "/series/following cannot be read: the list is not taken";
        const auto said = console.find(line);
        EXPECT_EQ(said != std::string::npos, !c.taken) << console;
        if (said != std::string::npos) {
            EXPECT_EQ(console.find(line, said + 1), std::string::npos) << "said once";
        }
        const auto expected = c.taken ? page : before;
        EXPECT_EQ(ids(storedUserList(*database, "Following", true)), expected);
        EXPECT_EQ(ids(MyMedia::shared().followingSeries), expected);
        EXPECT_EQ(stored("s-801")->status(), c.taken ? "" : "Following");
    }
}

TEST_F(UserLists, APageCutShortClearsNothing) {
    storeTitle("s-777", "Guardada", "Pending", true);
    const std::string page = site->page("series-list.html");
    // The whole page is announced, half of it arrives, then the connection closes.
    site->server().route("GET", "/series/pending", [page](const httplib::Request&, httplib::Response& res) {
        // The provider announces page.size() bytes but writes only half on the first call and
        // returns false on any later one, so the body ends short of its announced length.
        res.set_content_provider(page.size(), "text/html", [page](size_t offset, size_t, httplib::DataSink& sink) {
            if (offset > 0) return false;
            sink.write(page.data(), page.size() / 2);
            return true;
        });
    });
    MyMedia::shared().pendingSeries.clear();
    auto reports = sync(syncSeriesList, "Pending");
    ASSERT_EQ(reports.size(), 2u);
    // A short body fails the sync and leaves s-777 pending.
    EXPECT_TRUE(reports[1].failed);
    EXPECT_EQ(stored("s-777")->status(), "Pending");
    EXPECT_EQ(ids(MyMedia::shared().pendingSeries), std::vector<std::string>{"s-777"});
}

TEST_F(UserLists, APageCutInItsEncodingStoresNothing) {
    storeTitle("s-777", "Guardada", "Pending", true);
    const std::string page = site->page("series-list.html");
    // A close-delimited, gzip-coded answer of the list page; whole keeps its full bytes before
    // cutAt trims the payload to two thirds.
    testkit::RawAnswer answer{testkit::Framing::closeDelimited, testkit::Coding::gzip,
                              testkit::encode(testkit::Coding::gzip, page)};
    const std::string whole = answer.bytes();
    answer.cutAt = answer.payload.size() * 2 / 3;
    // The site's own address answers from a server that ends the gzip stream early and closes.
    const int port = std::stoi(site->host().substr(site->host().rfind(':') + 1));
    site->setDown(true);
    {
        // The raw server lives only in this block, so it is gone before the fake site comes back
        // up.
        testkit::FakeRawServer raw(port);
        ASSERT_EQ(raw.port(), port);
        raw.answer("/series/pending", answer.bytes());
        MyMedia::shared().pendingSeries.clear();
        auto reports = sync(syncSeriesList, "Pending");
        ASSERT_EQ(reports.size(), 2u);
        EXPECT_TRUE(reports[1].failed);
        EXPECT_EQ(stored("s-777")->status(), "Pending");
        // The cut gzip stream stores none of the page's titles.
        EXPECT_FALSE(stored("s-101"));
        EXPECT_EQ(ids(MyMedia::shared().pendingSeries), std::vector<std::string>{"s-777"});

        // The same page whole is taken.
        raw.answer("/series/pending", whole);
        MyMedia::shared().pendingSeries.clear();
        reports = sync(syncSeriesList, "Pending");
        ASSERT_EQ(reports.size(), 2u);
        EXPECT_FALSE(reports[1].failed);
        EXPECT_EQ(MyMedia::shared().pendingSeries.size(), 3u);
        EXPECT_EQ(stored("s-777")->status(), "");
    }
    // Restores the fake site once the raw server is gone.
    site->setDown(false);
}

TEST_F(UserLists, AnEmptyListPageEmptiesTheList) {
    // An empty list container is a readable list of no titles, so the sync succeeds, the list
    // empties and s-778 loses Favorites.
    storeTitle("s-778", "Quitada", "Favorites", true);
    site->serveText("/series/favorites", "<html><body><div class='media-list'></div></body></html>");
    auto reports = sync(syncSeriesList, "Favorites");
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_FALSE(reports[1].failed);
    EXPECT_TRUE(MyMedia::shared().favoriteSeries.empty());
    EXPECT_EQ(stored("s-778")->status(), "");
}

TEST_F(UserLists, ADatabaseThatCannotBeOpenedIsAFailure) {
    // Both syncs must fail on their second report and show nothing.
    auto configuration = catalogueDatabaseConfiguration();
    configuration.path = std::getenv("TREVANTO_DATA_DIR");  // a folder, not a database file
    db::Database::setDefaultConfiguration(configuration);
    ASSERT_FALSE(db::Database::open());
    for (auto operation : {syncSeriesList, syncPelisList}) {
        auto reports = sync(operation, "Seen");
        ASSERT_EQ(reports.size(), 2u);
        EXPECT_TRUE(reports[1].failed);
    }
    EXPECT_TRUE(MyMedia::shared().seenSeries.empty());
    EXPECT_TRUE(MyMedia::shared().seenMovies.empty());
}

TEST_F(UserLists, AWriteOnALockedDatabaseFailsTheListPage) {
    // s-777 is pending in memory and in storage. A second handle holds a write transaction while
    // the four parsers run on the main thread with a zero busy timeout, so every write they try
    // fails at once.
    storeTitle("s-777", "Guardada", "Pending", true);
    MyMedia::shared().pendingSeries = {stored("s-777")};
    // The GUI thread's handles give up at once; another connection holds the write lock.
    auto configuration = catalogueDatabaseConfiguration();
    configuration.path = path;
    configuration.mainThreadBusyTimeout = std::chrono::milliseconds(0);
    db::Database::setDefaultConfiguration(configuration);
    auto holder = db::Database::open(configuration);
    ASSERT_TRUE(holder);

    net::HttpResponse page;
    page.status = 200;
    page.body = site->page("series-list.html");
    std::vector<std::pair<std::string, bool>> failures;
    // Builds a completion that appends its name and failure flag, so the order of calls is checked
    // too.
    auto record = [&](const char* name) { return [&failures, name](bool failed) { failures.emplace_back(name, failed); }; };
    ASSERT_TRUE(holder->write([&] {
        parseSeriesListPage(page, "Pending", site::Account::shared().stamp(), record("series"));
        parsePelisListPage(page, "Pending", site::Account::shared().stamp(), record("films"));
        auto results = std::make_shared<MediaList>();
        parseMediaListPage(page, results, site::Account::shared().session(), [&](bool failed, const MediaList& listed) {
            failures.emplace_back("search", failed);
            EXPECT_TRUE(listed.empty());
        });
        // parseCatalogPage returns success, so its result is negated to record a failure.
        failures.emplace_back("catalogue", !parseCatalogPage(page, CatalogType::serie, CatalogSection::todo, 0,
                                                                    site::Account::shared().session()));
    }));
    EXPECT_EQ(failures, (std::vector<std::pair<std::string, bool>>{
                            {"series", true}, {"films", true}, {"search", true}, {"catalogue", true}}));
    // Nothing changed: s-777 is still pending, s-101 was never stored, and no pending film
    // appeared.
    EXPECT_EQ(stored("s-777")->status(), "Pending");
    EXPECT_EQ(stored("s-101"), nullptr);
    EXPECT_EQ(ids(MyMedia::shared().pendingSeries), std::vector<std::string>{"s-777"});
    EXPECT_TRUE(MyMedia::shared().pendingMovies.empty());

    // Without the lock the same page is stored.
    failures.clear();
    // The holder's write has returned, so this parse of the same page stores it and clears s-777's
    // status.
    parseSeriesListPage(page, "Pending", site::Account::shared().stamp(), record("series"));
    EXPECT_EQ(failures, (std::vector<std::pair<std::string, bool>>{{"series", false}}));
    ASSERT_TRUE(stored("s-101"));
    EXPECT_EQ(stored("s-777")->status(), "");
}

// A list page asked in one session and answered after it ended: nothing of it is stored or
// shown, and the next sync asks the page again for the session signed in now.
TEST_F(UserLists, AListPageOfASessionThatEndedStoresAndShowsNothing) {
    // Each case signs in, holds the site's page answers closed, and changes the account while the
    // list request waits.
    auto& account = site::Account::shared();
    struct Case {
        const char* what;
        const char* nextUser;  // who signs in after the page was asked; null: nobody (sign-out)
    };
    const Case cases[] = {
        {"sign-out", nullptr},
        {"another account signs in after a lapse", testkit::FakeSite::otherUserName},
        {"the same account signs in again after a lapse", testkit::FakeSite::userName},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        account.signOut();
        account.signedIn(testkit::FakeSite::userName);
        site->server().clearRequests();
        site->pages().close();
        std::vector<Report> reports;
        syncSeriesList("Following", Scrapper::shared(), [&](bool failed, bool more) { reports.push_back({failed, more}); });
        // The request has reached the server and is held, so the sign-out or sign-in happens
        // strictly between asking and answering.
        ASSERT_TRUE(testkit::waitUntil([&] { return site->server().answering() == 1; }));
        if (c.nextUser) account.signedIn(c.nextUser);
        else account.signOut();
        site->pages().open();
        ASSERT_TRUE(testkit::waitUntil([&] { return !reports.empty() && !reports.back().anotherReportFollows; }));
        EXPECT_TRUE(reports.back().failed);
        EXPECT_TRUE(MyMedia::shared().followingSeries.empty());
        EXPECT_TRUE(storedUserList(*database, "Following", true).empty());
        // Titles stay once stored (an earlier case's page stored them), never as the account's.
        auto wire = stored("s-101");
        EXPECT_TRUE(!wire || wire->status().empty());
        // The list is not marked read, so the next sync must fetch it again.
        EXPECT_FALSE(account.listReadThisSession(ListaUsuario::claveDe("Following", true)));

        // The session signed in now asks for its own page.
        if (!c.nextUser) account.signedIn(testkit::FakeSite::otherUserName);
        auto again = sync(syncSeriesList, "Following");
        ASSERT_EQ(again.size(), 2u);
        EXPECT_FALSE(again[1].failed);
        // Two requests: the one from the ended session and this one.
        EXPECT_EQ(site->requestsTo("/series/following").size(), 2u);
        EXPECT_EQ(ids(MyMedia::shared().followingSeries), (std::vector<std::string>{"s-101", "s-102", "s-103"}));
    }
}

// The user marks a film "Pendiente" while the list page, asked before the mark, is on its way;
// the page does not list it. The film stays listed whichever answer comes first.
TEST_F(UserLists, AFilmMarkedWhileItsListPageIsOnItsWayStaysListed) {
    // The page lists only p1 and p2. In the pageFirst round the marks are held too, so the mark's
    // answer arrives only after the page lands.
    site->serveTitles("/pelis/pending", {"p1", "p2"});
    for (bool pageFirst : {false, true}) {
        SCOPED_TRACE(pageFirst ? "the page lands before the mark's answer" : "the mark's answer comes first");
        site::Account::shared().signOut();
        site::Account::shared().signedIn(testkit::FakeSite::userName);
        auto film = storeTitle("p9", "Marcada");
        site->pages().close();
        if (pageFirst) site->marks().close();
        std::vector<Report> reports;
        syncPelisList("Pending", Scrapper::shared(), [&](bool failed, bool more) { reports.push_back({failed, more}); });
        // The list request is held at the server before the mark is sent.
        ASSERT_TRUE(testkit::waitUntil([&] { return site->server().answering() == 1; }));
        bool marked = false;
        // On success the completion moves p9 into the pending list, as the mark does in the app.
        Scrapper::shared().setUserMedia(film, "pending", [&](bool failed) {
            EXPECT_FALSE(failed);
            moveInUserLists(database->object<Media>("p9"), "pending", false);
            marked = true;
        });
        auto pageLands = [&] {
            site->pages().open();
            ASSERT_TRUE(testkit::waitUntil([&] { return !reports.empty() && !reports.back().anotherReportFollows; }));
            EXPECT_FALSE(reports.back().failed);
        };
        if (pageFirst) {
            // Both requests, the list page and the mark, are held at the server before the page is
            // released.
            ASSERT_TRUE(testkit::waitUntil([&] { return site->server().answering() == 2; }));
            pageLands();
            site->marks().open();
            ASSERT_TRUE(testkit::waitUntil([&] { return marked; }));
        } else {
            ASSERT_TRUE(testkit::waitUntil([&] { return marked; }));
            pageLands();
        }
        // p9 stays after p1 and p2 in memory and in storage, whichever answer came first.
        const std::vector<std::string> listed{"p1", "p2", "p9"};
        EXPECT_EQ(ids(MyMedia::shared().pendingMovies), listed);
        EXPECT_EQ(ids(storedUserList(*database, "Pending", false)), listed);
        EXPECT_EQ(stored("p9")->status(), "Pending");

        // A page asked after the mark is the site's word again.
        site::Account::shared().readListsAgain();
        // After readListsAgain a fresh page that lacks p9 drops it.
        EXPECT_FALSE(sync(syncPelisList, "Pending").back().failed);
        EXPECT_EQ(ids(MyMedia::shared().pendingMovies), (std::vector<std::string>{"p1", "p2"}));
    }
}

namespace {

// Signs in on the login page as the login screen does (session check, then the form).
void signInAs(const char* user, const char* password) {
    // The site no longer honours the session: its cookies go, as after a lapse.
    auto& cookies = net::CookieStorage::shared();
    // With every stored cookie deleted, the session check finds no session and login sends the
    // form afresh.
    for (const auto& cookie : cookies.cookies()) cookies.deleteCookie(cookie);
    bool checked = false;
    // The session check runs and is waited for before the form is sent.
    Scrapper::shared().checkSession([&](std::optional<std::string>, std::optional<QImage>, bool) { checked = true; });
    ASSERT_TRUE(testkit::waitUntil([&] { return checked; }));
    // The outer optional records that login answered, and the inner one holds its error; nullopt
    // means success.
    std::optional<std::optional<std::string>> result;
    Scrapper::shared().login(user, password, testkit::FakeSite::captchaText,
                             [&](std::optional<std::string> error) { result = std::move(error); });
    ASSERT_TRUE(testkit::waitUntil([&] { return result.has_value(); }));
    ASSERT_EQ(*result, std::nullopt);
}

}  // namespace

// After a lapse the login screen signs in again. The same account keeps its marks and its
// continue position and reads every list again; another account is a change of account: its
// own lists are asked, and nothing of the first one is shown or kept.
TEST_F(UserLists, ALoginAfterALapseReadsEveryListAgainAndAnotherAccountKeepsNothingOfTheFirst) {
    testkit::FakeVersionGate::shared().reset();
    struct Case {
        const char* what;
        const char* user;
        const char* password;
        bool sameAccount;
    };
    const Case cases[] = {
        {"the same account", testkit::FakeSite::userName, testkit::FakeSite::userPassword, true},
        {"another account", testkit::FakeSite::otherUserName, testkit::FakeSite::otherUserPassword, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case signs in as the first user, reads pending, marks an episode seen and records a
        // continue position, then signs in again as c.user.
        site::Account::shared().signOut();
        signInAs(testkit::FakeSite::userName, testkit::FakeSite::userPassword);
        EXPECT_FALSE(sync(syncSeriesList, "Pending").back().failed);
        auto seen = std::make_shared<Capitulo>();
        seen->setId("s-101-1-1");
        seen->setVisto(true);
        write([&] { database->add(seen); });
        site::recordCurrentSeasonEpisode("s-101", std::string("1x2"));
        // The count before the new sign-in, so exactly one more fetch is expected after it.
        const std::size_t asked = site->requestsTo("/series/pending").size();

        signInAs(c.user, c.password);
        EXPECT_EQ(UserDefaults::standard().string("user"), std::string(c.user));
        std::vector<std::vector<std::string>> shown;
        std::vector<Report> reports;
        syncSeriesList("Pending", Scrapper::shared(), [&](bool failed, bool more) {
            reports.push_back({failed, more});
            shown.push_back(ids(MyMedia::shared().pendingSeries));
        });
        ASSERT_TRUE(testkit::waitUntil([&] { return reports.size() == 2; }));
        EXPECT_FALSE(reports[1].failed);
        EXPECT_EQ(site->requestsTo("/series/pending").size(), asked + 1);
        const std::vector<std::string> page{"s-101", "s-102", "s-103"};
        // Until its page comes, the list shown is the stored one: the account's own, or none.
        EXPECT_EQ(shown[0], c.sameAccount ? page : std::vector<std::string>{});
        EXPECT_EQ(shown[1], page);
        // The seen mark and the continue position survive only when the same account signs in
        // again.
        EXPECT_EQ(database->object<Capitulo>("s-101-1-1")->visto(), c.sameAccount);
        EXPECT_EQ(site::currentSeasonEpisode("s-101").has_value(), c.sameAccount);
    }
    // Ends signed out, so no session is left behind.
    site::Account::shared().signOut();
}
