// The title details screen on a stored film and series: header texts, cast strip, continue
// watching, the language sheet, list moves after a mark and the guest's refusals.

#include "DatabaseTest.h"
#include "EventLoop.h"
#include "FakeMediaApi.h"
#include "FakeSite.h"
#include "SeriesPages.h"

#include "controls/RatingStarsView.h"
#include "model/Artistas.h"
#include "model/Capitulo.h"
#include "model/Media.h"
#include "model/MediaDetails.h"
#include "model/MyMedia.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/html/HtmlDocument.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/controllers/Window.h"
#include "screens/AudioLanguageSheet.h"
#include "screens/DetailsViewController.h"
#include "screens/SignOut.h"
#include "screens/UserListMoves.h"
#include "site/Account.h"
#include "site/Scrapper.h"
#include "site/SeasonsPage.h"
#include "site/TitleDetailsFetch.h"
#include "site/TitleDetailsStore.h"
#include "site/TitlePage.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>

#include <cstdlib>

using namespace std::chrono_literals;

class DetailsScreenTest : public DatabaseTest {
protected:
    // The saved "user" is removed so each test starts with no signed-in user unless it sets one.
    void SetUp() override {
        // Artwork lookups go nowhere.
        setenv("TREVANTO_TMDB_API_URL", "http://127.0.0.1:9", 1);
        setenv("TREVANTO_FANART_API_URL", "http://127.0.0.1:9", 1);
        DatabaseTest::SetUp();
        UserDefaults::standard().remove("user");
        // MyMedia::shared() is one object for the whole run, so its lists are emptied before and
        // after each test.
        for (auto* list : allLists()) list->clear();
    }
    void TearDown() override {
        // The alerts a test leaves up would stand over the next test's screens.
        for (const auto& alert : ui::AlertView::visibleAlerts()) alert->hideView();
        // Waits with the default timeout for the hidden alerts to leave the visible list before
        // the lists are cleared.
        testkit::waitUntil([] { return ui::AlertView::visibleAlerts().empty(); });
        for (auto* list : allLists()) list->clear();
        UserDefaults::standard().remove("user");
    }

    // Pointers to the seven lists of the shared MyMedia, for clearing them in one loop.
    static std::vector<MyMedia::MediaList*> allLists() {
        MyMedia& m = MyMedia::shared();
        return {&m.pendingSeries, &m.favoriteSeries, &m.followingSeries, &m.seenSeries,
                &m.pendingMovies, &m.seenMovies,     &m.favoriteMovies};
    }

    // Stores a title with details and two cast members. serie picks both the name and the series
    // flag. The rating is passed through as text, so "N/A" is stored as it stands.
    std::shared_ptr<Media> store(const std::string& id, bool serie, std::vector<std::string> genres = {},
                                 const std::string& rating = "7.5") {
        auto title = Media::initFromScrape(id, serie ? "Breaking Bad" : "Cadena perpetua", "2008", "", rating,
                                           "http://127.0.0.1:9/t/" + id);
        title->setIsSerie(serie);
        // The IMDb and TMDB addresses checked later come from these values: "tt0903747" for a
        // series and "278" for a film.
        auto details = MediaDetails::initFromScrape("Un profesor de qu\u00edmica...", "", "20/01/2008", "47 min",
                                                    "tt0903747", "81189", "278", serie, "");
        details->setId(id);
        auto actor = Artistas::initFromScrape("Bryan Cranston", "", "Como Walter White", "/a/" + id + "/1");
        auto director = Artistas::initFromScrape("Vince Gilligan", "", "Director", "/a/" + id + "/2");
        write([&] {
            database->add(title);
            database->add(details);
            database->add(actor);
            database->add(director);
            // Genres are stored in the given order; the header test expects them joined as "Drama,
            // Crimen".
            details->genero().append(genres);
            // The actor goes before the director, so the strip shows the actor at item 0 and the
            // director at item 1.
            details->artistas().append(std::vector<std::shared_ptr<Artistas>>{actor, director});
            title->setMediaDetails(details);
        });
        return title;
    }

    // Calling view() loads the screen's views, so the outlets hold the title's texts without a
    // window.
    std::unique_ptr<DetailsViewController> open(const std::shared_ptr<Media>& title) {
        auto screen = std::make_unique<DetailsViewController>();
        screen->finalMedia = title;
        screen->view();
        return screen;
    }

    // The title's screen as the window's root, the window shown.
    DetailsViewController* showIn(ui::Window& window, const std::shared_ptr<Media>& title) {
        auto screen = open(title);
        auto* shown = screen.get();
        window.setRootViewController(std::move(screen));
        window.makeKeyAndVisible();
        return shown;
    }
};

TEST_F(DetailsScreenTest, HeaderTextsOfAFilmAndASeries) {
    auto film = open(store("f1", false, {"Drama", "Crimen"}, "9"));
    EXPECT_EQ(film->titleOutlet->text(), "Cadena perpetua");
    EXPECT_EQ(film->fechaOutlet->text(), "20/01/2008");
    EXPECT_EQ(film->duracionOutlet->text(), "47 min");
    EXPECT_EQ(film->generoOutlet->text(), "Drama, Crimen");
    EXPECT_EQ(film->puntuacionOutlet->text(), "9");
    // A score of "9" gives 4.5 stars, half the ten-point score on a five-star scale. "N/A" below
    // gives 0.
    EXPECT_DOUBLE_EQ(film->RatingStars->rating(), 4.5);
    EXPECT_EQ(film->resumenTextOutlet->text(), "Un profesor de qu\u00edmica...");

    auto serie = open(store("s1", true, {}, "N/A"));
    EXPECT_EQ(serie->titleOutlet->text(), "Breaking Bad");
    EXPECT_EQ(serie->generoOutlet->text(), "");
    EXPECT_EQ(serie->puntuacionOutlet->text(), "N/A");
    EXPECT_DOUBLE_EQ(serie->RatingStars->rating(), 0);
}

TEST_F(DetailsScreenTest, ATitleWithoutDetailsStillOpens) {
    auto bare = Media::initFromScrape("b1", "Sin detalles", "2001", "", "6", "");
    write([&] { database->add(bare); });
    auto screen = open(bare);
    // With no details stored, date and duration read "Indefinida", the cast strip is empty and no
    // continue button is offered.
    EXPECT_EQ(screen->fechaOutlet->text(), "Indefinida");
    EXPECT_EQ(screen->duracionOutlet->text(), "Indefinida");
    EXPECT_EQ(screen->castStrip->numberOfItemsInSection(0), 0);
    screen->updateContinueButton();
    EXPECT_TRUE(screen->SeguirViendoButton->isHidden());
}

TEST_F(DetailsScreenTest, CastStripShowsNamesAndRoles) {
    auto screen = open(store("s2", true));
    ASSERT_EQ(screen->castStrip->numberOfItemsInSection(0), 2);
    // Section 0, item 0 is the first stored cast member, the actor.
    auto* cell = dynamic_cast<ArtistaCell*>(screen->cellForItemAt(*screen->castStrip, {0, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->nombre->text(), "Bryan Cranston");
    EXPECT_EQ(cell->interpreta->text(), "Como Walter White");

    ui::Window window(ui::Rect(0, 0, 375, 667));
    auto* shown = screen.get();
    window.setRootViewController(std::move(screen));
    window.makeKeyAndVisible();
    // Selecting a cast member needs the screen in a shown window, since it presents a sheet.
    shown->didSelectItemAt(*shown->castStrip, {0, 0});
    auto* sheet = dynamic_cast<ui::AlertController*>(shown->presentedViewController());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->alertTitle(), "Bryan Cranston");
    // The role's "Como " prefix is dropped: "Como Walter White" becomes "Interpreta el papel de
    // Walter White", while "Director" below stays whole.
    EXPECT_EQ(sheet->message(), "Interpreta el papel de Walter White");
    sheet->pressAction("Salir");
    ASSERT_TRUE(testkit::waitUntil([&] { return shown->presentedViewController() == nullptr; }));
    shown->didSelectItemAt(*shown->castStrip, {0, 1});
    sheet = dynamic_cast<ui::AlertController*>(shown->presentedViewController());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->message(), "Interpreta el papel de Director");
}

TEST_F(DetailsScreenTest, ContinueWatchingNamesTheEpisodeRecordedForThisTitleOnly) {
    auto serie = open(store("s3", true));
    // Records 2x5 as the current episode of s3 only; the button shows it on a second line under
    // "Seguir viendo".
    site::recordCurrentSeasonEpisode("s3", std::string("2x5"));
    serie->updateContinueButton();
    EXPECT_FALSE(serie->SeguirViendoButton->isHidden());
    EXPECT_EQ(serie->SeguirViendoButton->title(), "Seguir viendo\n2x5");

    // Recorded for another title: nothing to continue here.
    auto other = open(store("s4", true));
    other->updateContinueButton();
    EXPECT_TRUE(other->SeguirViendoButton->isHidden());

    // Clearing the record with nullopt hides the button again.
    site::recordCurrentSeasonEpisode("s3", std::nullopt);
    // The button is shown first so the check proves updateContinueButton hides it, not that it was
    // left hidden.
    serie->SeguirViendoButton->setHidden(false);
    serie->updateContinueButton();
    EXPECT_TRUE(serie->SeguirViendoButton->isHidden());

    auto film = open(store("f3", false));
    // An episode recorded for a film is ignored: the button is still hidden.
    site::recordCurrentSeasonEpisode("f3", std::string("1x1"));
    film->SeguirViendoButton->setHidden(false);
    film->updateContinueButton();
    EXPECT_TRUE(film->SeguirViendoButton->isHidden());
    // Tapping the current episode on a film still sets CurrentSeasonTapped.
    film->tappedCurrent();
    EXPECT_TRUE(film->CurrentSeasonTapped);
}

namespace {

// The opener as the catalogue tab would be: the details are stored, so it is told at once.
class OpenedScreen : public site::TitleDetailsScreen {
public:
    // Does nothing; the test only needs an opener to hand to fetchTitleDetails.
    void showDetails(db::ThreadSafeReference<Media>) override {}
};

}  // namespace

TEST_F(DetailsScreenTest, AnOpenScreenFollowsATitlePageThatLandsAfterTheFirstSecond) {
    auto& site = testkit::FakeSite::shared();
    testkit::FakeMediaApi::shared().reset();
    site.reset();
    site.setSignedIn(true);
    // Stored from the last visit: E1 seen, the user would go on with 1x2.
    auto series = Media::initFromScrape("ola", "Ola", "2019", "", "7", site.url() + "/serie/ola");
    series->setIsSerie(true);
    write([&] { database->add(series); });
    // The earlier page: season 1 with episodes 1 to 4, episode 1 seen, synopsis "Antes" and one
    // cast member, stored as the last visit.
    const std::vector<testkit::PageSeason> before{{1, {1, 2, 3, 4}, {1}}};
    ASSERT_TRUE(site::storeNewTitleDetails(
        *database, series,
        site::readTitlePage(*HtmlDocument::parse(testkit::seriesPage(site.url(), "ola", "Antes", 1, before, {"Ana"})),
                            site.url())));
    site::recordCurrentSeasonEpisode("ola", std::string("1x2"));

    // Since then the user watched E2 elsewhere; the page now takes longer than a second.
    site.serveText("/serie/ola", testkit::seriesPage(site.url(), "ola", "Ahora", 1, {{1, {1, 2, 3, 4}, {1, 2}}},
                                                     {"Ana", "Luis"}));
    // Closing the pages holds back the answer, so the fetch stays pending.
    site.pages().close();
    auto screen = open(series);
    site::fetchTitleDetails(series, Scrapper::shared(), db::ThreadSafeReference<Media>(series),
                            std::make_shared<OpenedScreen>());
    // After 1.3 s the fetch is still waiting, and the screen still shows what was stored: 1x2,
    // "Antes" and one cast cell.
    testkit::pumpFor(1300ms);
    EXPECT_EQ(screen->SeguirViendoButton->title(), "Seguir viendo\n1x2");
    EXPECT_EQ(screen->resumenTextOutlet->text(), "Antes");
    EXPECT_EQ(screen->castStrip->numberOfItemsInSection(0), 1);

    // Once the page is released, the open screen follows it: with E2 seen the button moves on to
    // 1x3, and the synopsis and cast are replaced.
    site.pages().open();
    EXPECT_TRUE(testkit::waitUntil([&] { return screen->SeguirViendoButton->title() == "Seguir viendo\n1x3"; }));
    EXPECT_FALSE(screen->SeguirViendoButton->isHidden());
    EXPECT_EQ(screen->resumenTextOutlet->text(), "Ahora");
    // The strip shows the page's cast: its cells were made again.
    EXPECT_EQ(screen->castStrip->numberOfItemsInSection(0), 2);
    auto* cell = dynamic_cast<ArtistaCell*>(screen->cellForItemAt(*screen->castStrip, {0, 1}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->nombre->text(), "Luis");
    // The site's "/" address got no request during the fetch.
    EXPECT_EQ(site.requestsTo("/").size(), 0u);  // nothing was taken away: no session check
}

TEST_F(DetailsScreenTest, ExternalPageOfASeriesIsImdbAndOfAFilmTheMovieDatabase) {
    std::vector<std::string> opened;
    // Records each address handed to the system and reports success, so nothing really opens.
    ui::Application::shared().setUrlOpener([&](const QUrl& url) {
        opened.push_back(url.toString().toStdString());
        return true;
    });
    ui::Window window(ui::Rect(0, 0, 375, 667));
    DetailsViewController* serie = showIn(window, store("s5", true));
    serie->MoreInfoButton();
    EXPECT_EQ(serie->lastOpenedAddress(), "https://www.imdb.com/title/tt0903747");
    // The user's browser gets the address at once; the app shows no page of its own.
    EXPECT_EQ(opened, std::vector<std::string>{"https://www.imdb.com/title/tt0903747"});
    // After 50 ms the details screen is still the topmost controller, so no page was pushed inside
    // the app.
    testkit::pumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(window.topmostViewController(), serie);

    auto film = open(store("f5", false));
    auto* filmScreen = film.get();
    // The film's screen replaces the series screen as the window's root; the serie pointer is not
    // used after this.
    window.setRootViewController(std::move(film));
    filmScreen->MoreInfoButton();
    EXPECT_EQ(filmScreen->lastOpenedAddress(), "https://www.themoviedb.org/movie/278");
    // The opener is reset before the checks, so a failed assertion cannot leave it set for later
    // tests.
    ui::Application::shared().setUrlOpener({});
    EXPECT_EQ(opened, (std::vector<std::string>{"https://www.imdb.com/title/tt0903747", "https://www.themoviedb.org/movie/278"}));
    testkit::pumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(window.topmostViewController(), filmScreen);
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
}

// A machine without a web browser: the page cannot open, and the user is told so with its
// address instead of a line on the console.
TEST_F(DetailsScreenTest, MoreInformationWithoutAWebBrowserSaysSo) {
    // An opener that always fails, as on a machine with no browser.
    ui::Application::shared().setUrlOpener([](const QUrl&) { return false; });
    ui::Window window(ui::Rect(0, 0, 375, 667));
    DetailsViewController* serie = showIn(window, store("s5", true));
    serie->MoreInfoButton();
    // Reset right after the call; the alert is checked afterwards by waiting for it.
    ui::Application::shared().setUrlOpener({});
    ASSERT_TRUE(testkit::waitUntil([] { return !ui::AlertView::visibleAlerts().empty(); }));
    auto alert = ui::AlertView::visibleAlerts().front();
    EXPECT_EQ(alert->title(), "Error");
    EXPECT_NE(alert->subtitle().find("navegador"), std::string::npos);
    EXPECT_NE(alert->subtitle().find("https://www.imdb.com/title/tt0903747"), std::string::npos);
    // Pressing the button closes the alert, and the wait lets it leave the visible list before
    // TearDown.
    alert->pressButton("\u00a1De acuerdo!");
    testkit::waitUntil([] { return ui::AlertView::visibleAlerts().empty(); });
}

TEST_F(DetailsScreenTest, LanguageSheetOffersTheFourChoicesThenCancel) {
    auto screen = open(store("f6", false));
    for (auto action : {OneClickAction::play, OneClickAction::download}) {
        // Builds the sheet without presenting it, so its title, style and actions can be read
        // directly.
        auto sheet = makeAudioLanguageSheet(*screen, action);
        EXPECT_EQ(sheet->alertTitle(), "Audio");
        EXPECT_EQ(sheet->preferredStyle(), ui::AlertController::Style::actionSheet);
        std::vector<std::string> titles;
        for (const auto& a : sheet->actions()) titles.push_back(a.title);
        // Both play and download sheets list the same five actions in this order.
        EXPECT_EQ(titles, (std::vector<std::string>{"VOSE", "LATINO", "CASTELLANO",
                                                    "TODOS LOS ENLACES - VER/DESCARGAR", "Cancelar"}));
        EXPECT_EQ(sheet->actions().back().style, ui::AlertActionStyle::destructive);
        EXPECT_EQ(sheet->actions().front().style, ui::AlertActionStyle::defaultStyle);
    }
}

TEST_F(DetailsScreenTest, ListMovesAfterAMark) {
    auto film = store("f7", false);
    auto serie = store("s7", true);
    auto other = store("f8", false);
    MyMedia& m = MyMedia::shared();
    // The film starts in pending and favorites; the other film is only pending.
    m.pendingMovies = {film, other};
    m.favoriteMovies = {film};

    // Marking as seen takes the film out of pending and favorites and adds it to seen. The other
    // film stays pending.
    moveInUserLists(film, "seen", false);
    EXPECT_EQ(m.pendingMovies.size(), 1u);
    EXPECT_EQ(m.pendingMovies[0]->id(), "f8");
    EXPECT_TRUE(m.favoriteMovies.empty());
    ASSERT_EQ(m.seenMovies.size(), 1u);
    EXPECT_EQ(m.seenMovies[0]->id(), "f7");

    // The same status again moves it to the end of the same list.
    m.seenMovies.push_back(other);
    moveInUserLists(film, "seen", false);
    ASSERT_EQ(m.seenMovies.size(), 2u);
    EXPECT_EQ(m.seenMovies.back()->id(), "f7");

    // No list of followed films; "nothing" leaves every list.
    moveInUserLists(film, "following", false);
    EXPECT_TRUE(m.followingSeries.empty());
    EXPECT_EQ(m.seenMovies.size(), 1u);
    moveInUserLists(serie, "following", true);
    ASSERT_EQ(m.followingSeries.size(), 1u);
    // "nothing" takes the series out of following and puts it in no list.
    moveInUserLists(serie, "nothing", true);
    EXPECT_TRUE(m.followingSeries.empty());
}

TEST_F(DetailsScreenTest, TheGuestCannotVoteOrMark) {
    // Stores the guest as the current user; MarkAction and vote then refuse with alerts.
    UserDefaults::standard().set("user", settings::guestUser.value());
    ui::Window window(ui::Rect(0, 0, 375, 667));
    auto screen = open(store("s9", true));
    auto* shown = screen.get();
    window.setRootViewController(std::move(screen));
    window.makeKeyAndVisible();

    shown->MarkAction();
    // The guest gets no sheet, only the "¡Ey!" alert.
    EXPECT_EQ(shown->presentedViewController(), nullptr);
    ASSERT_TRUE(testkit::waitUntil([] { return !ui::AlertView::visibleAlerts().empty(); }));
    EXPECT_EQ(ui::AlertView::visibleAlerts().back()->title(), "\u00a1Ey!");
    ui::AlertView::visibleAlerts().back()->pressButton("Entendido");

    // Voting as guest shows "¡Uy!" with a message mentioning the guest.
    shown->vote(4);
    ASSERT_TRUE(testkit::waitUntil([] {
        auto alerts = ui::AlertView::visibleAlerts();
        return !alerts.empty() && alerts.back()->title() == "\u00a1Uy!";
    }));
    EXPECT_NE(ui::AlertView::visibleAlerts().back()->subtitle().find("invitado"), std::string::npos);

    // A signed-in user gets the sheet, a series with "Seguir".
    UserDefaults::standard().set("user", "ana@example.com");
    shown->MarkAction();
    auto* sheet = dynamic_cast<ui::AlertController*>(shown->presentedViewController());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->alertTitle(), "Estado");
    // For a series the Estado sheet has six actions, "Seguir" fourth and "Cancelar" last.
    EXPECT_EQ(sheet->actions().size(), 6u);
    EXPECT_EQ(sheet->actions()[3].title, "Seguir");
    EXPECT_EQ(sheet->actions().back().title, "Cancelar");
}

TEST_F(DetailsScreenTest, VerMasShowsTheWholeSynopsisAndMovesTheCastDown) {
    auto title = store("f10", false);
    std::string synopsis;
    // Twelve long sentences, well over the four lines the collapsed text shows.
    for (int i = 0; i < 12; ++i) synopsis += "Una frase larga de la sinopsis que ocupa su sitio. ";
    write([&] { title->mediaDetails()->setSinopsis(synopsis); });
    auto screen = open(title);
    const ui::Rect shortText = screen->resumenTextOutlet->frame();
    const ui::Rect castBefore = screen->castStrip->frame();
    // Four lines at most, and the cast right below "Ver más".
    EXPECT_GT(shortText.height(), 0);
    // Line height from the label's own font, so the bounds below hold for any font size.
    const double line = QFontMetricsF(screen->resumenTextOutlet->font()).lineSpacing();
    EXPECT_GT(shortText.height(), 3 * line);
    // Collapsed text is taller than three lines and at most four, with one unit of tolerance.
    EXPECT_LE(shortText.height(), 4 * line + 1);
    EXPECT_GE(castBefore.top(), screen->seeMoreButton->frame().bottom());

    EXPECT_FALSE(screen->seeMoreButton->isHidden());
    screen->seeMoreAction();
    EXPECT_TRUE(screen->seeMoreButton->isHidden());
    EXPECT_EQ(screen->resumenTextOutlet->numberOfLines(), 0);
    const ui::Rect fullText = screen->resumenTextOutlet->frame();
    // Expanded text is more than twice the collapsed height. The cast moves below it and the
    // scroll content grows to include the cast.
    EXPECT_GT(fullText.height(), shortText.height() * 2);
    EXPECT_GE(screen->castStrip->frame().top(), fullText.bottom());
    EXPECT_GE(screen->scrollView->contentSize().height(), screen->castStrip->frame().bottom());
}

TEST_F(DetailsScreenTest, VerMasIsOfferedOnlyForASynopsisLongerThanFourLines) {
    // The stored synopsis is one short line.
    auto screen = open(store("f11", false));
    // A one-line synopsis offers no "Ver más", and the cast sits right below the text.
    EXPECT_TRUE(screen->seeMoreButton->isHidden());
    EXPECT_GE(screen->castStrip->frame().top(), screen->resumenTextOutlet->frame().bottom());
}

// The first account signs out while its title page is on its way; another account opens the
// same series: no continue button, before or after that page lands.
TEST_F(DetailsScreenTest, AfterSignOutAnotherAccountsDetailsOfferNoContinueButton) {
    auto& site = testkit::FakeSite::shared();
    testkit::FakeMediaApi::shared().reset();
    site.reset();
    site.setSignedIn(true);
    // The first account signs in on the shared account object; another account replaces it later.
    site::Account::shared().signedIn(testkit::FakeSite::userName);
    auto series = Media::initFromScrape("nieve", "Nieve", "2019", "", "7", site.url() + "/serie/nieve");
    series->setIsSerie(true);
    write([&] { database->add(series); });
    const std::vector<testkit::PageSeason> seasons{{1, {1, 2, 3}, {1}}};
    ASSERT_TRUE(site::storeNewTitleDetails(
        *database, series,
        site::readTitlePage(*HtmlDocument::parse(testkit::seriesPage(site.url(), "nieve", "Web", 1, seasons)),
                            site.url())));
    // 1x2 is recorded for the first account, so its screen shows the continue button.
    site::recordCurrentSeasonEpisode("nieve", std::string("1x2"));
    auto first = open(series);
    first->updateContinueButton();
    ASSERT_FALSE(first->SeguirViendoButton->isHidden());

    // The first account's page, with its E1 and E2 seen, is held back.
    site.serveText("/serie/nieve", testkit::seriesPage(site.url(), "nieve", "Web", 1, {{1, {1, 2, 3}, {1, 2}}}));
    site.pages().close();
    site::fetchTitleDetails(series, Scrapper::shared(), db::ThreadSafeReference<Media>(series),
                            std::make_shared<OpenedScreen>());
    // Waits until the server holds exactly one request, the held title page, before signing out.
    ASSERT_TRUE(testkit::waitUntil([&] { return site.server().answering() == 1; }));
    signOut();
    // A different account signs in while that page is still pending.
    site::Account::shared().signedIn(testkit::FakeSite::otherUserName);

    auto screen = open(series);
    // The new account sees no continue button, since the first account's record is not shown after
    // sign-out.
    screen->updateContinueButton();
    EXPECT_TRUE(screen->SeguirViendoButton->isHidden());
    site.pages().open();
    // Answering drops to 0 once the held page has been sent. The pump then gives its handling 1.3
    // s.
    ASSERT_TRUE(testkit::waitUntil([&] { return site.server().answering() == 0; }));
    testkit::pumpFor(1300ms);
    EXPECT_TRUE(screen->SeguirViendoButton->isHidden());
    // The late page from the first account recorded no current episode and did not mark E2 seen
    // for the new account.
    EXPECT_FALSE(site::currentSeasonEpisode("nieve"));
    EXPECT_FALSE(database->object<Capitulo>(testkit::episodeId("nieve", 1, 2))->visto());
    // Signs out and marks the fake site signed out so later tests start without this account.
    site::Account::shared().signOut();
    site.setSignedIn(false);
}
