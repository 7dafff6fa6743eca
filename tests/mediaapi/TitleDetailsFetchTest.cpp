// Title details fetch against the fake site and API: which source answers the screen, and
// that every source still stores what it brings.

#include "ClientFixture.h"
#include "SeriesPages.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "site/Account.h"
#include "site/KnownMarks.h"
#include "site/SeasonsPage.h"
#include "site/SessionLapse.h"
#include "site/TitleDetailsFetch.h"

#include <mutex>

namespace {

// The screen, as a test sees it: every showDetails call with the reference it got.
class RecordingScreen : public site::TitleDetailsScreen {
public:
    void showDetails(db::ThreadSafeReference<Media> title) override {
        std::lock_guard lock(mutex_);
        keys_.push_back(title.key());
    }
    std::size_t calls() const {
        std::lock_guard lock(mutex_);
        return keys_.size();
    }
    std::vector<std::string> keys() const {
        std::lock_guard lock(mutex_);
        return keys_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> keys_;
};

// A film record as the media API keeps it.
nlohmann::json filmRecord(const std::string& id, const std::string& sinopsis) {
    auto record = R"({"title": "La casa del faro", "year": 2017, "poster": "", "rating": "7", "href": "",
                      "status": "", "isSerie": false, "catalogPage": 0,
                      "mediaDetails": {"cover": "", "fecha": "", "duracion": "", "isSerie": false, "href": "",
                                       "genero": [], "artistas": [], "imdb": "", "thetvdb": "", "themoviedb": "",
                                       "enlaces": [], "temporadas": []}})"_json;
    record["id"] = id;
    record["mediaDetails"]["id"] = id;
    record["mediaDetails"]["sinopsis"] = sinopsis;
    return record;
}

// The enrichment as the metadata client would register it: here it only records its calls.
struct EnrichmentRecord {
    std::mutex mutex;
    std::vector<std::string> keys;
    site::AnsweredFlag answered;
};

}  // namespace

class TitleDetailsFetch : public ClientTest {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        enrichment = std::make_shared<EnrichmentRecord>();
        site::setTheTVDBEnrichment([record = enrichment](db::ThreadSafeReference<Media> title, Scrapper&,
                                                          site::AnsweredFlag answered, site::DetailsCompletion) {
            std::lock_guard lock(record->mutex);
            record->keys.push_back(title.key());
            record->answered = answered;
        });
        Scrapper::shared().loginToken = "before";
    }

    void TearDown() override {
        site::setTheTVDBEnrichment({});
        pageGate.open();
        ClientTest::TearDown();
    }

    // The catalogue tab's tap: the fetch runs on the global queue with the title resolved
    // there. Returns once the fetch call itself has returned.
    void tap(const std::string& id, const std::shared_ptr<RecordingScreen>& screen) {
        std::atomic<bool> returned = false;
        dispatch::global().async([&] {
            auto handle = db::Database::open();
            auto media = handle->object<Media>(id);
            site::fetchTitleDetails(media, Scrapper::shared(), db::ThreadSafeReference<Media>(media), screen);
            returned = true;
        });
        ASSERT_TRUE(testkit::waitUntil([&] { return returned.load(); }));
    }

    // Serves a title page behind `pageGate`.
    void servePage(const std::string& path, const std::string& fixture, int status = 200) {
        site->server().route("GET", path, [body = site->page(fixture), status, this](const httplib::Request&,
                                                                                       httplib::Response& res) {
            pageGate.wait();
            res.status = status;
            res.set_content(body, "text/html; charset=utf-8");
        });
    }

    std::size_t pageRequests(const std::string& path) const { return site->requestsTo(path).size(); }

    // Serves a page written by the test behind `pageGate`.
    void servePageText(const std::string& path, const std::string& body) {
        site->server().route("GET", path, [body, this](const httplib::Request&, httplib::Response& res) {
            pageGate.wait();
            res.set_content(body, "text/html; charset=utf-8");
        });
    }

    // The episode numbers of a stored season, in stored order.
    static std::vector<std::int64_t> numbers(const std::shared_ptr<Temporada>& season) {
        std::vector<std::int64_t> out;
        for (const auto& episode : season->capitulos()) out.push_back(episode->capitulo());
        return out;
    }

    // The stored episodes of `id`'s season 1 that are marked seen, by number.
    std::set<int> seenOf(const std::string& id, std::vector<int> candidates = {1, 2, 3, 4}) {
        std::set<int> seen;
        for (int n : candidates) {
            auto episode = database->object<Capitulo>(testkit::episodeId(id, 1, n));
            if (episode && episode->visto()) seen.insert(n);
        }
        return seen;
    }

    // Taps the title and waits until its page has been answered and read.
    void tapAndWaitForPage(const std::string& id, const std::string& path) {
        const std::size_t before = pageRequests(path);
        auto screen = std::make_shared<RecordingScreen>();
        tap(id, screen);
        ASSERT_TRUE(testkit::waitUntil([&] { return pageRequests(path) == before + 1 && screen->calls() == 1; }));
        ASSERT_TRUE(testkit::waitUntil([&] { return site->server().answering() == 0; }));
        testkit::pumpFor(100ms);
    }

    std::shared_ptr<EnrichmentRecord> enrichment;
    testkit::Gate pageGate;
};

TEST_F(TitleDetailsFetch, FilmTappedFirstTimeIsAnsweredByThePageFirst) {
    auto film = storeTitle("faro", site->url() + "/peli/faro", false, "https://img.test/medium/faro.jpg");
    servePage("/peli/faro", "title-film.html");
    api->putTitle(filmRecord("faro", "Desde la API"));
    api->answers().close();

    auto screen = std::make_shared<RecordingScreen>();
    tap("faro", screen);
    ASSERT_TRUE(testkit::waitUntil([&] { return screen->calls() == 1; }));
    EXPECT_EQ(screen->keys(), std::vector<std::string>{"faro"});

    auto details = film->mediaDetails();
    ASSERT_TRUE(details);
    EXPECT_EQ(details->id(), "faro");
    EXPECT_EQ(details->sinopsis(),
              "Una farera jubilada descubre que la isla guarda un secreto.\n    Nadie en el pueblo quiere hablar de ello.");
    EXPECT_EQ(details->fecha(), "14 de marzo de 2017");
    EXPECT_EQ(details->duracion(), "1 h52min");  // line breaks, tabs and pairs of spaces go
    EXPECT_EQ(details->cover(), "https://img.test/big/faro.jpg");
    EXPECT_EQ(details->imdb(), "tt5550101/");
    EXPECT_EQ(details->themoviedb(), "418231-la-casa-del-faro");
    EXPECT_EQ(details->thetvdb(), "");
    EXPECT_FALSE(details->isSerie());
    EXPECT_EQ(details->href(), site->url() + "/aportes/peli/418231");
    EXPECT_EQ(details->genero().toVector(), (std::vector<std::string>{"Drama", "Misterio", ""}));
    ASSERT_EQ(details->artistas().count(), 2u);
    EXPECT_EQ(details->artistas()[0]->nombre(), "Marta Olmo");
    EXPECT_EQ(details->artistas()[1]->interpreta(), "El pescador");
    EXPECT_EQ(Scrapper::shared().loginToken, "film-page-token");
    EXPECT_FALSE(site::currentSeasonEpisode("faro").has_value());
    EXPECT_TRUE(enrichment->keys.empty());  // films are not enriched

    // The media API's late answer does not reach the screen, and its older copy replaces
    // nothing the page stored.
    api->answers().open();
    ASSERT_TRUE(testkit::waitUntil([&] { return api->server().answering() == 0; }));
    testkit::pumpFor(100ms);
    EXPECT_EQ(screen->calls(), 1u);
    EXPECT_EQ(film->mediaDetails()->sinopsis(),
              "Una farera jubilada descubre que la isla guarda un secreto.\n    Nadie en el pueblo quiere hablar de ello.");
    // Its empty values blank nothing the page stored: the links button keeps its address.
    EXPECT_EQ(film->mediaDetails()->href(), site->url() + "/aportes/peli/418231");
    EXPECT_EQ(film->mediaDetails()->fecha(), "14 de marzo de 2017");
    EXPECT_EQ(film->mediaDetails()->artistas().count(), 2u);
    EXPECT_EQ(film->mediaDetails()->genero().count(), 3u);
}

TEST_F(TitleDetailsFetch, MediaApiAnswersFirstAndThePageStillStores) {
    auto film = storeTitle("faro2", site->url() + "/peli/faro2", false);
    pageGate.close();
    servePage("/peli/faro2", "title-film.html");
    api->putTitle(filmRecord("faro2", "Desde la API"));

    auto screen = std::make_shared<RecordingScreen>();
    tap("faro2", screen);
    ASSERT_TRUE(testkit::waitUntil([&] { return screen->calls() == 1; }));
    ASSERT_TRUE(film->mediaDetails());
    EXPECT_EQ(film->mediaDetails()->sinopsis(), "Desde la API");
    // The page request goes out beside the API's; it may reach the server a moment later.
    EXPECT_TRUE(testkit::waitUntil([&] { return pageRequests("/peli/faro2") == 1u; }));

    pageGate.open();
    ASSERT_TRUE(testkit::waitUntil([&] { return film->mediaDetails()->fecha() == "14 de marzo de 2017"; }));
    EXPECT_EQ(film->mediaDetails()->href(), site->url() + "/aportes/peli/418231");
    testkit::pumpFor(50ms);
    EXPECT_EQ(screen->calls(), 1u);
}

TEST_F(TitleDetailsFetch, SeriesTappedFirstTimeThenAgain) {
    site->setSignedIn(true);  // the reload takes a mark away: the session is asked and holds
    auto series = storeTitle("marea", site->url() + "/serie/marea", true);
    servePage("/serie/marea", "title-series.html");

    auto first = std::make_shared<RecordingScreen>();
    tap("marea", first);
    ASSERT_TRUE(testkit::waitUntil([&] { return first->calls() == 1; }));
    auto details = series->mediaDetails();
    ASSERT_TRUE(details);
    EXPECT_TRUE(details->isSerie());
    EXPECT_EQ(details->thetvdb(), "351234");
    EXPECT_EQ(details->href(), "");
    ASSERT_EQ(details->temporadas().count(), 3u);
    auto second = details->temporadas()[2];
    EXPECT_EQ(second->id(), "mareaT2");
    ASSERT_EQ(second->capitulos().count(), 4u);
    EXPECT_EQ(second->capitulos()[2]->capitulo(), 3);
    EXPECT_EQ(second->capitulos()[0]->href(), site->url() + "/aportes/capitulo/mh-2-1");
    EXPECT_EQ(details->temporadas()[1]->capitulos()[1]->nombre(), "2        Lasubasta");
    EXPECT_EQ(site::currentSeasonEpisode("marea"), "2x3");
    EXPECT_EQ(Scrapper::shared().loginToken, "series-page-token");

    // The series goes to the enrichment, which finds the screen answered.
    ASSERT_TRUE(testkit::waitUntil([&] {
        std::lock_guard lock(enrichment->mutex);
        return enrichment->keys.size() == 1;
    }));
    {
        std::lock_guard lock(enrichment->mutex);
        EXPECT_EQ(enrichment->keys[0], "marea");
        EXPECT_TRUE(*enrichment->answered);
    }

    // What other parts add to stored episodes, and a mark set on the device.
    auto kept = second->capitulos()[0];
    auto link = storeLink(site->url() + "/aportes/ver/77", "/ir/77", "https://host.test/77");
    write([&] {
        kept->setImage("https://banners.test/mh-2-1.jpg");
        kept->setSinopsis("Vuelven al puerto.");
        kept->enlaces().append(link);
    });

    // Tapped again: answered at once, before either source answers; both still store.
    pageGate.close();
    api->answers().close();
    servePage("/serie/marea", "title-series-reload.html");
    auto again = std::make_shared<RecordingScreen>();
    tap("marea", again);
    EXPECT_EQ(again->calls(), 1u);
    api->answers().open();
    pageGate.open();
    ASSERT_TRUE(testkit::waitUntil([&] { return details->temporadas().count() == 4; }));
    // The marks the page takes away and its position are taken once the home page says the
    // session holds: a request of its own after the page's.
    ASSERT_TRUE(testkit::waitUntil([&] { return site::currentSeasonEpisode("marea") == "2x4"; }));
    testkit::pumpFor(50ms);
    EXPECT_EQ(again->calls(), 1u);
    EXPECT_EQ(first->calls(), 1u);

    EXPECT_EQ(details->temporadas()[0]->id(), "mareaT0");  // gone from the page, kept
    EXPECT_EQ(details->temporadas()[3]->id(), "mareaT3");
    ASSERT_EQ(second->capitulos().count(), 5u);
    EXPECT_EQ(second->capitulos()[4]->id(), "mh-2-5");
    EXPECT_EQ(kept->image(), "https://banners.test/mh-2-1.jpg");
    EXPECT_EQ(kept->sinopsis(), "Vuelven al puerto.");
    EXPECT_EQ(kept->enlaces().count(), 1u);
    EXPECT_TRUE(kept->visto());
    EXPECT_TRUE(second->capitulos()[2]->visto());   // seen on the page now
    EXPECT_EQ(second->capitulos()[3]->nombre(), "4 Sal y óxido (final)");
    EXPECT_EQ(second->capitulos()[3]->numeroEnlaces(), "6");
    auto firstSeason = details->temporadas()[1];
    EXPECT_EQ(firstSeason->capitulos().count(), 2u);
    EXPECT_TRUE(firstSeason->capitulos()[0]->visto());   // mh-1-1 vanished: unchanged
    EXPECT_FALSE(firstSeason->capitulos()[1]->visto());  // mh-1-2 unseen on the page now
    EXPECT_EQ(details->duracion(), "50 min");
    EXPECT_EQ(details->sinopsis(), "Tres hermanas heredan una conservera\n    en la costa.");
    EXPECT_EQ(details->genero().toVector(), std::vector<std::string>{"Drama"});
    ASSERT_EQ(details->artistas().count(), 2u);
    EXPECT_EQ(details->artistas()[1]->nombre(), "Rubén Casal");
    EXPECT_EQ(site::currentSeasonEpisode("marea"), "2x4");
    EXPECT_EQ(Scrapper::shared().loginToken, "series-reload-token");
}

TEST_F(TitleDetailsFetch, AnOlderMediaApiRecordNeverDropsOrReordersThePagesEpisodes) {
    site->setSignedIn(true);
    const std::string path = "/serie/olas";
    auto series = storeTitle("olas", site->url() + path, true);
    servePageText(path, testkit::seriesPage(site->url(), "olas", "Desde la web", 1, {{1, {1, 2, 3, 4}}}));
    // The API's copy is older: it lacks E3, lists E4 before E2 and has a season 2 the page has not.
    api->putTitle(testkit::seriesRecord("olas", {{1, {1, 4, 2}}, {2, {1}}}, "Desde la API", "https://img.test/api.jpg"));
    auto season = [&](std::size_t index) { return series->mediaDetails()->temporadas()[index]; };

    // First opening: the page answers, then the API.
    api->answers().close();
    tapAndWaitForPage("olas", path);
    ASSERT_TRUE(series->mediaDetails());
    EXPECT_EQ(numbers(season(0)), (std::vector<std::int64_t>{1, 2, 3, 4}));
    api->answers().open();
    ASSERT_TRUE(testkit::waitUntil([&] { return series->mediaDetails()->temporadas().count() == 2; }));
    EXPECT_EQ(numbers(season(0)), (std::vector<std::int64_t>{1, 2, 3, 4}));
    EXPECT_EQ(season(1)->numero(), 2);
    EXPECT_EQ(series->mediaDetails()->sinopsis(), "Desde la web");
    // What the page left empty the record fills; what the page gave stays.
    auto fourth = database->object<Capitulo>(testkit::episodeId("olas", 1, 4));
    EXPECT_EQ(fourth->image(), "https://img.test/api.jpg");
    EXPECT_EQ(fourth->nombre(), "4 Episodio 4");

    // Second opening, the other order: the API answers, then the page.
    pageGate.close();
    const std::size_t apiBefore = api->server().requestsTo("/media/get/olas").size();
    auto screen = std::make_shared<RecordingScreen>();
    tap("olas", screen);
    ASSERT_TRUE(testkit::waitUntil([&] {
        return api->server().requestsTo("/media/get/olas").size() == apiBefore + 1 && api->server().answering() == 0;
    }));
    testkit::pumpFor(100ms);
    EXPECT_EQ(numbers(season(0)), (std::vector<std::int64_t>{1, 2, 3, 4}));
    pageGate.open();
    ASSERT_TRUE(testkit::waitUntil([&] { return site->server().answering() == 0 && pageRequests(path) == 2; }));
    testkit::pumpFor(100ms);
    EXPECT_EQ(numbers(season(0)), (std::vector<std::int64_t>{1, 2, 3, 4}));
    ASSERT_EQ(series->mediaDetails()->temporadas().count(), 2u);
}

TEST_F(TitleDetailsFetch, SeenMarksNeverComeFromTheMediaApi) {
    site->setSignedIn(true);
    const std::string path = "/serie/brisa";
    auto series = storeTitle("brisa", site->url() + path, true);
    // Another user's marks in the shared record.
    api->putTitle(testkit::seriesRecord("brisa", {{1, {1, 2}, {1, 2}}}));
    servePageText(path, testkit::seriesPage(site->url(), "brisa", "Web", 1, {{1, {1, 2}, {1}}}));

    // The record answers first: its episodes start unseen.
    pageGate.close();
    auto screen = std::make_shared<RecordingScreen>();
    tap("brisa", screen);
    ASSERT_TRUE(testkit::waitUntil([&] { return screen->calls() == 1; }));
    ASSERT_TRUE(series->mediaDetails());
    EXPECT_EQ(seenOf("brisa", {1, 2}), std::set<int>{});
    // The user's page marks E1 seen.
    pageGate.open();
    ASSERT_TRUE(testkit::waitUntil([&] { return seenOf("brisa", {1, 2}) == std::set<int>{1}; }));

    // Opened again with the record answering after the page: E1 stays seen, E2 unseen.
    api->putTitle(testkit::seriesRecord("brisa", {{1, {1, 2}, {2}}}));
    api->answers().close();
    tapAndWaitForPage("brisa", path);
    api->answers().open();
    ASSERT_TRUE(testkit::waitUntil([&] { return api->server().answering() == 0; }));
    testkit::pumpFor(100ms);
    EXPECT_EQ(seenOf("brisa", {1, 2}), std::set<int>{1});
}

TEST_F(TitleDetailsFetch, AMarkMadeWhileAnOlderPageLoadsIsKept) {
    site->setSignedIn(true);
    const std::string path = "/serie/rocas";
    auto series = storeTitle("rocas", site->url() + path, true);
    servePageText(path, testkit::seriesPage(site->url(), "rocas", "Web", 1, {{1, {1, 2, 3}}}));
    tapAndWaitForPage("rocas", path);
    ASSERT_EQ(seenOf("rocas"), std::set<int>{});

    // Requested before the user's marks (E1 seen, E2 seen then unseen), answered after them with
    // what the site knew then: nothing seen, E2 seen.
    servePageText(path, testkit::seriesPage(site->url(), "rocas", "Web", 1, {{1, {1, 2, 3}, {2}}}));
    pageGate.close();
    auto screen = std::make_shared<RecordingScreen>();
    tap("rocas", screen);
    ASSERT_TRUE(testkit::waitUntil([&] { return pageRequests(path) == 2; }));
    int answers = 0;
    for (const auto& [id, status] : std::vector<std::pair<int, const char*>>{{1, "seen"}, {2, "seen"}, {2, "unseen"}}) {
        Scrapper::shared().setEpisodeStatus(testkit::episodeId("rocas", 1, id), status, [&](bool failed) {
            EXPECT_FALSE(failed);
            ++answers;
        });
    }
    ASSERT_TRUE(testkit::waitUntil([&] { return answers == 3; }));
    EXPECT_EQ(seenOf("rocas"), std::set<int>{1});
    pageGate.open();
    ASSERT_TRUE(testkit::waitUntil([&] { return site->server().answering() == 0; }));
    testkit::pumpFor(150ms);
    EXPECT_EQ(seenOf("rocas"), std::set<int>{1});

    // A page requested after the marks is taken as it comes.
    servePageText(path, testkit::seriesPage(site->url(), "rocas", "Web", 1, {{1, {1, 2, 3}, {3}}}));
    tapAndWaitForPage("rocas", path);
    EXPECT_TRUE(testkit::waitUntil([&] { return seenOf("rocas") == std::set<int>{3}; }));
}

TEST_F(TitleDetailsFetch, AVisitorsPageKeepsTheMarksAndPositionUntilTheSessionIsKnown) {
    std::atomic<int> lapses = 0;
    auto token = NotificationCenter::defaultCenter().addObserver(site::kSessionLapsedNotification,
                                                                 [&](const std::any&) { ++lapses; });
    struct Case {
        const char* what;
        bool signedIn;                // what the home page says when the visitor's page lands
        std::set<int> seen;           // the marks after that page
        std::string position;
        int lapses;                   // lapses reported so far
    };
    const Case cases[] = {
        {"lapsed session: the home page is a visitor's", false, {1, 2}, "1x3", 1},
        {"lapsed session again: told once", false, {1, 2}, "1x3", 1},
        {"signed-in session: the unmarks are the user's own", true, {}, "1x1", 1},
    };
    const std::string path = "/serie/faro";
    auto series = storeTitle("faro", site->url() + path, true);
    // The signed-in user's page: E1 and E2 seen, E3 next. Marks that add nothing never ask the
    // home page.
    site->setSignedIn(true);
    site::sessionRestored();
    servePageText(path, testkit::seriesPage(site->url(), "faro", "Web", 1, {{1, {1, 2, 3, 4}, {1, 2}}}));
    tapAndWaitForPage("faro", path);
    ASSERT_EQ(seenOf("faro"), (std::set<int>{1, 2}));
    ASSERT_EQ(site::currentSeasonEpisode("faro"), "1x3");
    EXPECT_TRUE(site->requestsTo("/").empty());

    // The same title as a visitor gets it: nothing seen.
    servePageText(path, testkit::seriesPage(site->url(), "faro", "Web", 1, {{1, {1, 2, 3, 4}}}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        site->setSignedIn(c.signedIn);
        const std::size_t homeRequests = site->requestsTo("/").size();
        tapAndWaitForPage("faro", path);
        ASSERT_TRUE(testkit::waitUntil([&] { return site->requestsTo("/").size() == homeRequests + 1; }));
        ASSERT_TRUE(testkit::waitUntil([&] { return site->server().answering() == 0; }));
        testkit::pumpFor(150ms);
        EXPECT_EQ(seenOf("faro"), c.seen);
        EXPECT_EQ(site::currentSeasonEpisode("faro"), c.position);
        EXPECT_EQ(lapses.load(), c.lapses);
    }
    NotificationCenter::defaultCenter().removeObserver(token);
    site::sessionRestored();
}

TEST_F(TitleDetailsFetch, ErrorPagesLeaveStoredDetailsUntouched) {
    auto film = storeTitle("err", site->url() + "/peli/err", false);
    servePage("/peli/err", "title-film.html");
    auto first = std::make_shared<RecordingScreen>();
    tap("err", first);
    ASSERT_TRUE(testkit::waitUntil([&] { return first->calls() == 1; }));
    const std::string sinopsis = film->mediaDetails()->sinopsis();
    const auto cast = film->mediaDetails()->artistas().count();

    struct Case {
        const char* what;
        const char* fixture;
        int status;
    };
    std::size_t requests = pageRequests("/peli/err");
    for (const auto& c : std::vector<Case>{{"error page, 404", "error-page.html", 404},
                                           {"error page, 200", "error-page.html", 200},
                                           {"a title page answered with 500", "title-series.html", 500}}) {
        Scrapper::shared().loginToken = "before";
        servePage("/peli/err", c.fixture, c.status);
        auto screen = std::make_shared<RecordingScreen>();
        tap("err", screen);
        ++requests;
        ASSERT_TRUE(testkit::waitUntil([&] { return pageRequests("/peli/err") == requests; })) << c.what;
        testkit::pumpFor(100ms);
        EXPECT_EQ(screen->calls(), 1u) << c.what;
        EXPECT_EQ(film->mediaDetails()->sinopsis(), sinopsis) << c.what;
        EXPECT_EQ(film->mediaDetails()->artistas().count(), cast) << c.what;
        EXPECT_FALSE(film->mediaDetails()->isSerie()) << c.what;
        EXPECT_EQ(Scrapper::shared().loginToken, "before") << c.what;
    }

    // A title without details gets an answer all the same, and nothing is stored.
    auto bare = storeTitle("err2", site->url() + "/peli/err2", false);
    servePage("/peli/err2", "error-page.html", 404);
    auto screen = std::make_shared<RecordingScreen>();
    tap("err2", screen);
    ASSERT_TRUE(testkit::waitUntil([&] { return screen->calls() == 1; }));
    testkit::pumpFor(50ms);
    EXPECT_FALSE(bare->mediaDetails());
    EXPECT_EQ(screen->calls(), 1u);
}

TEST_F(TitleDetailsFetch, TitlePagesComeOnlyFromTheSite) {
    // The site's own scheme, host and port only: another address fails the load unasked,
    // and no page elsewhere can hand its form token to the site's posts.
    testkit::FakeServer elsewhere;
    elsewhere.text("GET", "/peli/x", site->page("title-film.html"), "text/html");
    const std::string siteUrl = site->url();
    const std::string otherPort = "http://127.0.0.1:" + std::to_string(elsewhere.port()) + "/peli/x";
    const std::string otherScheme = "https" + siteUrl.substr(siteUrl.find(':')) + "/peli/x";
    int n = 0;
    for (const std::string& href : {otherPort, otherScheme, std::string("/peli/x"), std::string("")}) {
        SCOPED_TRACE(href);
        const std::string id = "fuera" + std::to_string(++n);
        auto film = storeTitle(id, href, false);
        auto screen = std::make_shared<RecordingScreen>();
        tap(id, screen);
        ASSERT_TRUE(testkit::waitUntil([&] { return screen->calls() == 1; }));
        testkit::pumpFor(50ms);
        EXPECT_FALSE(film->mediaDetails());
        EXPECT_EQ(Scrapper::shared().loginToken, "before");
    }
    EXPECT_TRUE(elsewhere.requests().empty());

    // The same page on the site is read.
    auto film = storeTitle("dentro", siteUrl + "/peli/dentro", false);
    servePage("/peli/dentro", "title-film.html");
    auto screen = std::make_shared<RecordingScreen>();
    tap("dentro", screen);
    ASSERT_TRUE(testkit::waitUntil([&] { return screen->calls() == 1; }));
    EXPECT_TRUE(film->mediaDetails());
    EXPECT_EQ(Scrapper::shared().loginToken, "film-page-token");
}

TEST_F(TitleDetailsFetch, TitleThatIsNotStoredIsAnsweredAtOnce) {
    auto stored = storeTitle("nf", site->url() + "/peli/nf", false);
    auto standalone = Media::initFromScrape("nf", "x", "", "", "", site->url() + "/peli/nf");
    auto screen = std::make_shared<RecordingScreen>();
    site::fetchTitleDetails(standalone, Scrapper::shared(), db::ThreadSafeReference<Media>(stored), screen);
    EXPECT_EQ(screen->calls(), 1u);
    testkit::pumpFor(100ms);
    EXPECT_TRUE(site->requests().empty());
    EXPECT_TRUE(api->server().requests().empty());
}

TEST(EnrichmentEndGate, AnswersOnlyAnUnansweredScreen) {
    std::vector<bool> answers;
    auto answered = std::make_shared<bool>(false);
    auto gate = site::enrichmentEndGate(answered, [&](bool value) { answers.push_back(value); });
    gate(true);  // a failed login ends the chain like its last page
    gate(false);
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_TRUE(*answered);

    auto alreadyAnswered = std::make_shared<bool>(true);
    site::enrichmentEndGate(alreadyAnswered, [&](bool value) { answers.push_back(value); })(false);
    EXPECT_EQ(answers.size(), 1u);
}

// A title page asked in one session and answered after it ended: its public part (details,
// seasons, episodes) is stored, nothing of the account is (seen marks, continue position,
// form token).
TEST_F(TitleDetailsFetch, ATitlePageOfASessionThatEndedStoresNothingOfTheAccount) {
    site->setSignedIn(true);
    auto& account = site::Account::shared();
    struct Case {
        const char* what;
        const char* nextUser;  // null: sign-out
    };
    const Case cases[] = {{"sign-out", nullptr}, {"another account signs in", testkit::FakeSite::otherUserName}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        account.signOut();
        account.signedIn(testkit::FakeSite::userName);
        const std::string id = "nube" + std::to_string(++n);
        const std::string path = "/serie/" + id;
        storeTitle(id, site->url() + path, true);
        // The first account's page: E1 and E2 seen, E3 next.
        servePageText(path, testkit::seriesPage(site->url(), id, "Web", 1, {{1, {1, 2, 3}, {1, 2}}}));
        pageGate.close();
        auto screen = std::make_shared<RecordingScreen>();
        tap(id, screen);
        ASSERT_TRUE(testkit::waitUntil([&] { return site->server().answering() == 1; }));
        if (c.nextUser) account.signedIn(c.nextUser);
        else account.signOut();
        Scrapper::shared().loginToken = "next";
        pageGate.open();
        ASSERT_TRUE(testkit::waitUntil([&] { return screen->calls() == 1 && site->server().answering() == 0; }));
        testkit::pumpFor(150ms);

        auto media = database->object<Media>(id);
        ASSERT_TRUE(media->mediaDetails());
        EXPECT_EQ(media->mediaDetails()->sinopsis(), "Web");
        EXPECT_TRUE(database->object<Capitulo>(testkit::episodeId(id, 1, 3)));
        EXPECT_EQ(seenOf(id, {1, 2, 3}), std::set<int>{});
        EXPECT_FALSE(site::currentSeasonEpisode(id));
        EXPECT_EQ(Scrapper::shared().loginToken, "next");
        // Nor are the series' marks read for the account signed in now.
        EXPECT_FALSE(site::seenMarksRead(id));

        // The same page asked by the session signed in now is that account's.
        if (!c.nextUser) account.signedIn(testkit::FakeSite::otherUserName);
        tapAndWaitForPage(id, path);
        // Stored once the page is read, however long that takes on this machine.
        EXPECT_TRUE(testkit::waitUntil([&] { return seenOf(id, {1, 2, 3}) == std::set<int>{1, 2}; }));
        EXPECT_TRUE(testkit::waitUntil([&] { return site::currentSeasonEpisode(id) == std::optional<std::string>("1x3"); }));
        EXPECT_TRUE(site::seenMarksRead(id));
    }
    account.signOut();
    EXPECT_FALSE(site::seenMarksRead("nube1"));
}

// The title page gives the account's own vote (".user-vote", on the scale of the title's kind):
// it is the account's vote, also on a device that never voted (after a sign-out and sign-in),
// unless the page's session ended or the user voted the title while the page was on its way; a
// value out of the kind's range is no vote.
TEST_F(TitleDetailsFetch, TheAccountsVoteOnTheTitlePageIsKeptAsItsVote) {
    site->setSignedIn(true);
    auto& account = site::Account::shared();
    const auto withVote = [](std::string page, const std::string& value) {
        const std::string plot = "<div class=\"plot";
        return page.replace(page.find(plot), 0, "<div class=\"user-vote\" data-vote=\"" + value + "\">Tu voto</div>");
    };
    struct Case {
        const char* what;
        bool serie;
        const char* value;
        std::optional<double> kept;
    };
    const Case cases[] = {
        {"a series' 9 is five stars", true, "9", 5.0},
        {"a series' 7 is four stars", true, "7", 4.0},
        {"a series' 8, never sent, is the whole stars below it", true, "8", 4.0},
        {"a series' 11 is out of its scale", true, "11", std::nullopt},
        {"a film's 3 is three stars", false, "3", 3.0},
        {"a film's 7 is out of its scale", false, "7", std::nullopt},
        {"no number", true, "nueve", std::nullopt},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        account.signOut();
        account.signedIn(testkit::FakeSite::userName);
        const std::string id = "voto" + std::to_string(++n);
        const std::string path = std::string(c.serie ? "/serie/" : "/peli/") + id;
        storeTitle(id, site->url() + path, c.serie);
        std::string page = testkit::seriesPage(site->url(), id, "Web", 1, {{1, {1, 2}}});
        if (!c.serie) page.replace(page.rfind("</div>"), 0, "<div class=\"peli-link\"><button data-href=\"/aportes/peli/x\">Ver</button></div>");
        servePageText(path, withVote(page, c.value));
        tapAndWaitForPage(id, path);
        EXPECT_TRUE(testkit::waitUntil([&] { return account.vote(id) == c.kept; })) << account.vote(id).value_or(-1);
    }

    // Asked in one session, answered in another account's: not that account's vote.
    account.signOut();
    account.signedIn(testkit::FakeSite::userName);
    storeTitle("votoA", site->url() + "/serie/votoA", true);
    servePageText("/serie/votoA", withVote(testkit::seriesPage(site->url(), "votoA", "Web", 1, {{1, {1}}}), "8"));
    pageGate.close();
    auto screen = std::make_shared<RecordingScreen>();
    tap("votoA", screen);
    ASSERT_TRUE(testkit::waitUntil([&] { return site->server().answering() == 1; }));
    account.signedIn(testkit::FakeSite::otherUserName);
    pageGate.open();
    ASSERT_TRUE(testkit::waitUntil([&] { return screen->calls() == 1 && site->server().answering() == 0; }));
    ASSERT_TRUE(testkit::mainQueuePassed());
    EXPECT_EQ(account.vote("votoA"), std::nullopt);

    // The user votes while the page is on its way: the page's older vote gives way.
    pageGate.close();
    auto second = std::make_shared<RecordingScreen>();
    tap("votoA", second);
    ASSERT_TRUE(testkit::waitUntil([&] { return site->server().answering() == 1; }));
    account.noteVote("votoA", 1.0, account.session());
    pageGate.open();
    ASSERT_TRUE(testkit::waitUntil([&] { return second->calls() == 1 && site->server().answering() == 0; }));
    ASSERT_TRUE(testkit::mainQueuePassed());
    EXPECT_EQ(account.vote("votoA"), 1.0);
    // The next page is read again.
    tapAndWaitForPage("votoA", "/serie/votoA");
    EXPECT_TRUE(testkit::waitUntil([&] { return account.vote("votoA") == 4.0; }));
    account.signOut();
}
