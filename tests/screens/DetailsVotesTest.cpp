// Votes and status marks of the details screen against the fake site: what the site receives,
// what the user is told, and what a refused mark leaves behind.

#include "DatabaseTest.h"
#include "EventLoop.h"
#include "FakeMediaApi.h"
#include "FakeSite.h"
#include "LoadTimeLimit.h"
#include "UserInput.h"

#include "controls/RatingStarsView.h"
#include "model/Media.h"
#include "model/MediaDetails.h"
#include "model/ListaUsuario.h"
#include "model/MyMedia.h"
#include "model/StoredLists.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controllers/Window.h"
#include "screens/DetailsViewController.h"
#include "site/Account.h"
#include "site/Scrapper.h"
#include "support/LoadingOverlay.h"

#include <QAccessible>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

using namespace std::chrono_literals;

namespace {

class DetailsVotesTest : public DatabaseTest {
protected:
    void SetUp() override {
        site = &testkit::FakeSite::shared();
        site->reset();
        setenv("TREVANTO_TMDB_API_URL", "http://127.0.0.1:9", 1);
        setenv("TREVANTO_FANART_API_URL", "http://127.0.0.1:9", 1);
        DatabaseTest::SetUp();
        // Nothing of an earlier test's account: no votes.
        site::Account::shared().signOut();
        UserDefaults::standard().set("user", testkit::FakeSite::userName);
        clearLists();
        for (const auto& alert : ui::AlertView::visibleAlerts()) alert->hideView();
        testkit::pumpFor(20ms);
    }
    void TearDown() override {
        // The alerts a test leaves up would stand over the next test's screens.
        for (const auto& alert : ui::AlertView::visibleAlerts()) alert->hideView();
        testkit::waitUntil([] { return ui::AlertView::visibleAlerts().empty(); });
        clearLists();
        UserDefaults::standard().remove("user");
    }
    static void clearLists() {
        MyMedia& m = MyMedia::shared();
        for (auto* list : {&m.pendingSeries, &m.favoriteSeries, &m.followingSeries, &m.seenSeries, &m.pendingMovies,
                           &m.seenMovies, &m.favoriteMovies})
            list->clear();
    }

    std::shared_ptr<Media> store(const std::string& id, const std::string& detailsId, bool serie,
                                 const std::string& status = "") {
        auto title = Media::initFromScrape(id, "T\u00edtulo " + id, "2010", "", "7", site->url() + "/t/" + id);
        title->setStatus(status);
        title->setIsSerie(serie);
        auto details = MediaDetails::initFromScrape("", "", "", "", "", "", "", serie, "");
        details->setId(detailsId);
        write([&] {
            database->add(title);
            database->add(details);
            title->setMediaDetails(details);
        });
        return title;
    }

    DetailsViewController* show(const std::shared_ptr<Media>& title) {
        auto screen = std::make_unique<DetailsViewController>();
        screen->finalMedia = title;
        auto* shown = screen.get();
        window.setRootViewController(std::move(screen));
        window.makeKeyAndVisible();
        return shown;
    }

    static std::shared_ptr<ui::AlertView> waitForAlert(const std::string& title) {
        std::shared_ptr<ui::AlertView> found;
        testkit::waitUntil([&] {
            for (const auto& alert : ui::AlertView::visibleAlerts())
                if (alert->title() == title) found = alert;
            return found != nullptr;
        });
        return found;
    }

    std::vector<testkit::RecordedRequest> votesReceived() const {
        std::vector<testkit::RecordedRequest> votes;
        for (const auto& request : site->requests())
            if (request.path.rfind("/set/vote/", 0) == 0) votes.push_back(request);
        return votes;
    }

    testkit::FakeSite* site = nullptr;
    ui::Window window{ui::Rect(0, 0, 375, 667)};
};

TEST_F(DetailsVotesTest, AnAcceptedVoteReachesTheSiteWithItsHeadersAndIsReported) {
    struct Case {
        bool serie;
        double stars;
        std::string detailsId;
        std::string target;  // as sent: the id percent-encoded as one path segment
        std::string told;
    };
    const std::vector<Case> cases{
        {true, 4.0, "1234", "/set/vote/5/1234/7", "7"},
        {false, 4.0, "1234", "/set/vote/4/1234/4", "4"},
        {true, 1.0, "77", "/set/vote/5/77/1", "1"},
        {true, 4.5, "77", "/set/vote/5/77/7", "7"},
        {true, 5.0, "77", "/set/vote/5/77/9", "9"},
        {false, 3.5, "9/8 x", "/set/vote/4/9%2F8%20x/3", "3"},
    };
    Scrapper::shared().loginToken = "tok-123";
    site->server().text("POST", "/set/vote/.*", "{\"ok\":true}", "application/json");
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        site->server().clearRequests();
        const std::string id = "v" + std::to_string(++n);
        auto* screen = show(store(id, c.detailsId, c.serie));
        screen->vote(c.stars);
        auto done = waitForAlert("\u00a1Hecho!");
        ASSERT_TRUE(done);
        EXPECT_EQ(done->subtitle(), "Has votado el contenido con un " + c.told);
        done->hideView();
        testkit::waitUntil([&] { return ui::AlertView::visibleAlerts().empty(); });

        const auto votes = votesReceived();
        ASSERT_EQ(votes.size(), 1u);
        EXPECT_EQ(votes[0].method, "POST");
        EXPECT_EQ(votes[0].target, c.target);
        EXPECT_EQ(votes[0].body, "");
        EXPECT_EQ(votes[0].header("X-CSRF-TOKEN"), "tok-123");
        EXPECT_EQ(votes[0].header("X-Requested-With"), "XMLHttpRequest");
        EXPECT_EQ(votes[0].header("Host"), site->host());
        EXPECT_EQ(votes[0].header("Origin"), site->url());
        EXPECT_EQ(votes[0].header("Referer"), site->url() + "/t/" + id);
        EXPECT_NE(votes[0].header("User-Agent").find("Chrome/71.0.3578.98"), std::string::npos);
    }
}

TEST_F(DetailsVotesTest, AVoteAnsweredWithoutJsonOrWithAnErrorStatusFails) {
    struct Case {
        std::string body;
        int status;
    };
    const std::vector<Case> cases{{"<html>no</html>", 200},
                                  {"{\"ok\":false}", 500},
                                  {"{\"ok\":true}", 404},
                                  {"{\"ok\":" + std::string(100000, '['), 200},
                                  {std::string(1000000, '[') + std::string(1000000, ']'), 200}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.substr(0, 40) + " " + std::to_string(c.status));
        site->server().clearRequests();
        site->server().text("POST", "/set/vote/.*", c.body, "application/json", c.status);
        auto* screen = show(store("x" + std::to_string(++n), "99", false));
        screen->vote(3.5);
        auto failed = waitForAlert("\u00a1Uy!");
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->subtitle(), "Algo mal ocurri\u00f3... Int\u00e9ntalo de nuevo");
        for (const auto& alert : ui::AlertView::visibleAlerts()) EXPECT_NE(alert->title(), "\u00a1Hecho!");
        failed->hideView();
        testkit::waitUntil([&] { return ui::AlertView::visibleAlerts().empty(); });
        EXPECT_EQ(site->requestsTo("/set/vote/4/99/3").size(), 1u);
    }
}

TEST_F(DetailsVotesTest, AVoteWithoutTheSitesIdIsRefusedAndNotSent) {
    auto* screen = show(store("f2", "", false));
    screen->vote(4);
    auto error = waitForAlert("Error");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->subtitle(), "Ha ocurrido un error; por favor, int\u00e9ntalo de nuevo m\u00e1s tarde");
    testkit::pumpFor(100ms);
    EXPECT_TRUE(votesReceived().empty());
}

TEST_F(DetailsVotesTest, ARefusedMarkRestoresTheStoredStatusAndMovesNoList) {
    auto film = store("f3", "f3", false, "Pending");
    auto* screen = show(film);
    MyMedia::shared().pendingMovies = {film};

    site->setMarkingStatus(500);
    screen->markStatus("favorite");
    ui::AlertController* error = nullptr;
    ASSERT_TRUE(testkit::waitUntil([&] {
        return (error = dynamic_cast<ui::AlertController*>(screen->presentedViewController())) != nullptr;
    }));
    EXPECT_EQ(error->alertTitle(), "No se ha podido marcar");
    EXPECT_NE(error->message().find("int\u00e9ntalo de nuevo"), std::string::npos);
    EXPECT_EQ(site->requestsTo("/set/usermedia/4/f3/favorite").size(), 1u);
    ASSERT_EQ(MyMedia::shared().pendingMovies.size(), 1u);
    EXPECT_TRUE(MyMedia::shared().favoriteMovies.empty());
    EXPECT_EQ(film->status(), "Pending");

    // Tried again and accepted: stored, and the title moves from one list to the other.
    site->setMarkingStatus(200);
    ASSERT_TRUE(error->pressAction("Reintentar"));
    ASSERT_TRUE(testkit::waitUntil([] { return !MyMedia::shared().favoriteMovies.empty(); }));
    EXPECT_EQ(site->requestsTo("/set/usermedia/4/f3/favorite").size(), 2u);
    EXPECT_TRUE(MyMedia::shared().pendingMovies.empty());
    EXPECT_EQ(MyMedia::shared().favoriteMovies[0]->id(), "f3");
    EXPECT_EQ(film->status(), "Favorites");
}

// A list mark the site holds past the load time limit: the wait ends by itself with the alert
// that says it could not be confirmed and offers to send it again; the answer that comes after
// shows nothing more (an accepted mark still moves the lists, as the site has it).
TEST_F(DetailsVotesTest, AMarkHeldPastTheTimeLimitSaysSoAndShowsNothingWhenItComes) {
    testkit::ShortLoadTimeLimit limit(300ms);
    auto film = store("f9", "f9", false, "Pending");
    auto* screen = show(film);
    MyMedia::shared().pendingMovies = {film};
    site->marks().close();
    screen->markStatus("favorite");
    ui::AlertController* alert = nullptr;
    ASSERT_TRUE(testkit::waitUntil([&] {
        return (alert = dynamic_cast<ui::AlertController*>(screen->presentedViewController())) != nullptr;
    }));
    // Nothing was answered: it could not be confirmed, which is not a refusal.
    EXPECT_EQ(alert->alertTitle(), "No se ha podido confirmar");
    EXPECT_EQ(alert->message().rfind("No se ha podido confirmar", 0), 0u);
    EXPECT_EQ(screen->view()->viewWithTag(kLoadingOverlayTag), nullptr);
    site->marks().open();
    ASSERT_TRUE(testkit::waitUntil([] { return !MyMedia::shared().favoriteMovies.empty(); }));
    ASSERT_TRUE(testkit::mainQueuePassed());
    EXPECT_EQ(screen->presentedViewController(), alert);
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
    ASSERT_TRUE(alert->pressAction("Cancelar"));
    EXPECT_EQ(site->requestsTo("/set/usermedia/4/f9/favorite").size(), 1u);
}

TEST_F(DetailsVotesTest, TheSheetSendsTheChosenStatus) {
    struct Case {
        bool serie;
        std::vector<std::string> titles;
        std::string press;
        std::string path;
    };
    const std::vector<Case> cases{
        {false, {"Pendiente", "Favorita", "Vista", "Desmarcar", "Cancelar"}, "Vista", "/set/usermedia/4/m1/seen"},
        {true, {"Pendiente", "Favorita", "Vista", "Seguir", "Desmarcar", "Cancelar"}, "Seguir",
         "/set/usermedia/5/m2/following"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string id = "m" + std::to_string(++n);
        auto* screen = show(store(id, id, c.serie));
        screen->MarkAction();
        auto* sheet = dynamic_cast<ui::AlertController*>(screen->presentedViewController());
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->alertTitle(), "Estado");
        EXPECT_EQ(sheet->message(), "Marcar como:");
        std::vector<std::string> titles;
        for (const auto& action : sheet->actions()) titles.push_back(action.title);
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(sheet->actions().back().style, ui::AlertActionStyle::cancel);
        ASSERT_TRUE(sheet->pressAction(c.press));
        ASSERT_TRUE(testkit::waitUntil([&] { return site->requestsTo(c.path).size() == 1; }));
    }
    ASSERT_TRUE(testkit::waitUntil([] { return !MyMedia::shared().followingSeries.empty(); }));
    ASSERT_EQ(MyMedia::shared().seenMovies.size(), 1u);
    EXPECT_EQ(MyMedia::shared().seenMovies[0]->id(), "m1");
    EXPECT_EQ(MyMedia::shared().followingSeries[0]->id(), "m2");
}

// The title page failed, so the series' details are not stored: the mark is still a series
// mark, and the series goes into the series list, never the films'.
TEST_F(DetailsVotesTest, ASeriesWithoutStoredDetailsIsMarkedAsASeries) {
    auto series = Media::initFromScrape("s7", "Serie sin detalles", "2010", "", "7", site->url() + "/t/s7");
    series->setIsSerie(true);
    write([&] { database->add(series); });
    auto* screen = show(series);
    screen->MarkAction();
    auto* sheet = dynamic_cast<ui::AlertController*>(screen->presentedViewController());
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(sheet->pressAction("Pendiente"));
    ASSERT_TRUE(testkit::waitUntil([] { return !MyMedia::shared().pendingSeries.empty(); }));
    EXPECT_EQ(site->requestsTo("/set/usermedia/5/s7/pending").size(), 1u);
    EXPECT_TRUE(site->requestsTo("/set/usermedia/4/s7/pending").empty());
    EXPECT_EQ(MyMedia::shared().pendingSeries[0]->id(), "s7");
    EXPECT_TRUE(MyMedia::shared().pendingMovies.empty());
    ASSERT_EQ(storedUserList(*database, "Pending", true).size(), 1u);
    EXPECT_TRUE(storedUserList(*database, "Pending", false).empty());
}

}  // namespace

namespace {

// What the details screen's stars and the text beside them show.
struct Shown {
    double stars;
    std::string text;
    bool operator==(const Shown&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Shown& shown) { return out << shown.stars << " " << shown.text; }
Shown shownBy(const DetailsViewController& screen) { return {screen.RatingStars->rating(), screen.puntuacionOutlet->text()}; }

}  // namespace

// The stars and the text beside them mean one thing: the site's score until the user's vote
// is accepted, then the user's vote, also on the title's next opening, until the account is
// forgotten; a refused vote changes neither.
TEST_F(DetailsVotesTest, TheStarsAndTheirTextShowTheScoreOrTheUsersOwnVote) {
    auto serie = store("v1", "55", true);
    auto film = store("v2", "56", false);
    site->server().text("POST", "/set/vote/5/55/.*", "{\"ok\":true}", "application/json");
    site->server().text("POST", "/set/vote/4/56/.*", "{}", "application/json", 500);
    auto* screen = show(serie);
    EXPECT_EQ(shownBy(*screen), (Shown{3.5, "7"}));
    screen->vote(4.0);
    auto done = waitForAlert("\u00a1Hecho!");
    ASSERT_TRUE(done);
    EXPECT_EQ(shownBy(*screen), (Shown{4, "Tu voto"}));
    done->hideView();
    // Reopened, it is still the user's vote.
    EXPECT_EQ(shownBy(*show(serie)), (Shown{4, "Tu voto"}));

    // Refused: the stars stay on the score, also where the touch was.
    auto* other = show(film);
    other->RatingStars->didFinishTouching(2.0);
    auto failed = waitForAlert("\u00a1Uy!");
    ASSERT_TRUE(failed);
    EXPECT_EQ(shownBy(*other), (Shown{3.5, "7"}));
    failed->hideView();

    // Another account's screen shows the score again.
    site::Account::shared().signOut();
    EXPECT_EQ(shownBy(*show(serie)), (Shown{3.5, "7"}));
}

// Escape leaves a vote's wait: the late answer shows no alert and leaves the stars as they
// were; the vote the site accepted is still the user's on the next opening.
TEST_F(DetailsVotesTest, AVoteWhoseWaitWasLeftShowsNothingWhenItsAnswerComes) {
    auto serie = store("v3", "57", true);
    testkit::Gate held;
    held.close();
    site->server().route("POST", "/set/vote/.*", [&held](const httplib::Request&, httplib::Response& res) {
        held.wait();
        res.set_content("{\"ok\":true}", "application/json");
    });
    auto* screen = show(serie);
    screen->vote(3.0);
    ASSERT_TRUE(testkit::waitUntil([&] { return screen->view()->viewWithTag(kLoadingOverlayTag) != nullptr; }));
    testkit::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(screen->view()->viewWithTag(kLoadingOverlayTag), nullptr);
    held.open();
    ASSERT_TRUE(testkit::waitUntil([&] { return site::Account::shared().vote("v3").has_value(); }));
    ASSERT_TRUE(testkit::mainQueuePassed());
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
    EXPECT_EQ(shownBy(*screen), (Shown{3.5, "7"}));
    EXPECT_EQ(shownBy(*show(serie)), (Shown{3, "Tu voto"}));
}

// By keyboard a series is voted in whole stars, sent as 2 x stars - 1, and the stars show the
// vote given; the ring stays on the stars, on the star pressed, once the answer's alert is
// gone. A film goes by whole stars too.
TEST_F(DetailsVotesTest, ByKeyboardASeriesIsVotedInWholeStarsAndTheStarsShowTheVote) {
    auto serie = store("k1", "60", true);
    site->server().text("POST", "/set/vote/.*", "{\"ok\":true}", "application/json");
    auto* screen = show(serie);
    RatingStarsView* stars = screen->RatingStars;
    for (int tabs = 0; tabs < 12 && window.focusWidget() != stars; ++tabs) testkit::keyClick(window, Qt::Key_Tab);
    ASSERT_EQ(window.focusWidget(), stars);
    // The score 7 is three stars and a half: the ring starts on the fourth star, a star wide.
    EXPECT_EQ(stars->focusedRating(), 4.0);
    EXPECT_DOUBLE_EQ(window.focusRing()->ringRect().width(), stars->width() / 5.0);

    struct Step {
        std::vector<Qt::Key> keys;
        std::string sent;
        double shown;
    };
    const std::vector<Step> steps = {
        {{Qt::Key_Right, Qt::Key_Right}, "/set/vote/5/60/9", 5.0},
        {{Qt::Key_Left}, "/set/vote/5/60/7", 4.0},
        {{Qt::Key_Left, Qt::Key_Left, Qt::Key_Left, Qt::Key_Left, Qt::Key_Left}, "/set/vote/5/60/1", 1.0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.sent);
        site->server().clearRequests();
        for (Qt::Key key : step.keys) testkit::keyClick(*stars, key);
        testkit::keyClick(*stars, Qt::Key_Return);
        auto done = waitForAlert("\u00a1Hecho!");
        ASSERT_TRUE(done);
        ASSERT_EQ(votesReceived().size(), 1u);
        EXPECT_EQ(votesReceived()[0].target, step.sent);
        EXPECT_EQ(shownBy(*screen), (Shown{step.shown, "Tu voto"}));
        testkit::keyClick(window, Qt::Key_Return);
        ASSERT_TRUE(testkit::waitUntil([&] { return ui::AlertView::visibleAlerts().empty(); }));
        ASSERT_TRUE(testkit::mainQueuePassed());
        EXPECT_EQ(window.focusWidget(), stars);
        EXPECT_EQ(stars->focusedRating(), step.shown);
        EXPECT_EQ(window.focusRing()->target(), stars);
    }

    auto film = store("k2", "61", false);
    auto* filmScreen = show(film);
    RatingStarsView* filmStars = filmScreen->RatingStars;
    filmStars->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(filmStars->focusedRating(), 4.0);
    testkit::keyClick(*filmStars, Qt::Key_Left);
    EXPECT_EQ(filmStars->focusedRating(), 3.0);
    EXPECT_DOUBLE_EQ(window.focusRing()->ringRect().width(), filmStars->width() / 5.0);
}

// A screen reader that sets the stars' value votes once, that value: a whole number of stars,
// whatever the score shown before (a series sends 2 x stars - 1).
TEST_F(DetailsVotesTest, AScreenReaderSettingTheStarsVotesOnceTheValueItSet) {
    site->server().text("POST", "/set/vote/.*", "{\"ok\":true}", "application/json");
    struct Case {
        std::string id, detailsId;
        bool serie;
        double set;
        std::string sent;
        double step;
    };
    const std::vector<Case> cases = {
        {"v1", "70", false, 5, "/set/vote/4/70/5", 1},
        {"v2", "71", false, 1, "/set/vote/4/71/1", 1},
        {"v3", "72", true, 3, "/set/vote/5/72/5", 1},
        {"v4", "73", true, 4, "/set/vote/5/73/7", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        site->server().clearRequests();
        auto* screen = show(store(c.id, c.detailsId, c.serie));
        QAccessibleInterface* stars = QAccessible::queryAccessibleInterface(screen->RatingStars);
        ASSERT_NE(stars, nullptr);
        ASSERT_NE(stars->valueInterface(), nullptr);
        EXPECT_EQ(stars->valueInterface()->minimumStepSize().toDouble(), c.step);
        stars->valueInterface()->setCurrentValue(c.set);
        ASSERT_TRUE(waitForAlert("\u00a1Hecho!"));
        ASSERT_TRUE(testkit::mainQueuePassed());
        ASSERT_EQ(votesReceived().size(), 1u);
        EXPECT_EQ(votesReceived()[0].target, c.sent);
        EXPECT_EQ(shownBy(*screen), (Shown{c.set, "Tu voto"}));
        for (const auto& alert : ui::AlertView::visibleAlerts()) alert->hideView();
        ASSERT_TRUE(testkit::waitUntil([] { return ui::AlertView::visibleAlerts().empty(); }));
    }
}

namespace {

// The user marks a title again while the site still holds the first mark: when the first
// mark's answer comes late, accepted or refused, the second mark stands in the stored status,
// in the lists and in the list moves that a list page asked earlier is laid under.
TEST_F(DetailsVotesTest, ALateAnswerToAMarkSinceReplacedChangesNothing) {
    testkit::ShortLoadTimeLimit limit(300ms);
    struct Case {
        const char* what;
        int lateStatus;
    };
    const Case cases[] = {{"late refusal", 500}, {"late acceptance", 200}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string id = std::string("fr").append(std::to_string(++n));
        auto film = store(id, id, false, "Pending");
        auto* screen = show(film);
        MyMedia::shared().pendingMovies = {film};
        auto release = std::make_shared<std::atomic<bool>>(false);
        // Let go at the end whatever happens, so the server's thread never waits on.
        std::shared_ptr<void> letGo(nullptr, [release](void*) { *release = true; });
        const int lateStatus = c.lateStatus;
        site->server().route("POST", "/set/usermedia/4/" + id + "/favorite",
                             [release, lateStatus](const httplib::Request&, httplib::Response& res) {
                                 while (!*release) std::this_thread::sleep_for(5ms);
                                 res.status = lateStatus;
                                 res.set_content("{}", "application/json");
                             });
        const site::MarkTick before = site::Account::shared().stamp().tick;

        screen->markStatus("favorite");
        ui::AlertController* alert = nullptr;
        ASSERT_TRUE(testkit::waitUntil([&] {
            return (alert = dynamic_cast<ui::AlertController*>(screen->presentedViewController())) != nullptr;
        }));
        EXPECT_EQ(alert->alertTitle(), "No se ha podido confirmar");
        ASSERT_TRUE(alert->pressAction("Cancelar"));
        ASSERT_TRUE(testkit::waitUntil([&] { return screen->presentedViewController() == nullptr; }));

        // The user picks another list; the site takes it at once.
        screen->markStatus("seen");
        ASSERT_TRUE(testkit::waitUntil([] { return !MyMedia::shared().seenMovies.empty(); }));
        ASSERT_EQ(film->status(), "Seen");

        // Then the first mark's answer comes.
        *release = true;
        ASSERT_EQ(site->requestsTo("/set/usermedia/4/" + id + "/favorite").size(), 1u);
        // The held answer has gone out (its handler returned); the client reads it on this
        // thread's loop.
        ASSERT_TRUE(testkit::waitUntil([&] { return site->server().answering() == 0; }));
        testkit::pumpFor(300ms);
        ASSERT_TRUE(testkit::mainQueuePassed());
        EXPECT_EQ(film->status(), "Seen");
        ASSERT_EQ(MyMedia::shared().seenMovies.size(), 1u);
        EXPECT_EQ(MyMedia::shared().seenMovies[0]->id(), id);
        EXPECT_TRUE(MyMedia::shared().favoriteMovies.empty());
        EXPECT_TRUE(MyMedia::shared().pendingMovies.empty());
        EXPECT_EQ(site::Account::shared().listMoveSince(id, before), ListaUsuario::claveDe("Seen", false));
        EXPECT_EQ(screen->presentedViewController(), nullptr);
        clearLists();
    }
}

}  // namespace
