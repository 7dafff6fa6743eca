#include "ScreensTest.h"

#include "EarlierSchema.h"
#include "FakeNoticeService.h"
#include "downloads/engine/Config.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/controllers/AlertController.h"
#include "model/Artistas.h"
#include "model/Capitulo.h"
#include "model/Enlace.h"
#include "model/Temporada.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StartupTiming.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controllers/TabBar.h"
#include "UserInput.h"
#include "screens/DetailsViewController.h"
#include "screens/ListSectionPlacement.h"
#include "screens/MediaBaseViewController.h"
#include "screens/MediaCollectionViewCell.h"
#include "screens/SeriesViewController.h"
#include "screens/UserListMoves.h"
#include "LoadTimeLimit.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>


namespace {

TEST(ListSectionPlacement, EachSectionAttachesBelowTheNearestSectionAboveThatHoldsTitles) {
    // The pending section above the following one.
    EXPECT_EQ(siguiendoPlacement(true).top, 999.f);
    EXPECT_EQ(siguiendoPlacement(false).top, 600.f);

    struct Favoritas {
        bool siguiendo, pendientes;
        float top, toPendientes;
    };
    const Favoritas favoritas[] = {
        {true, true, 999, 600},
        {true, false, 999, 600},
        {false, true, 600, 999},
        {false, false, 600, 700},  // nothing above: both stand by, the second one higher
    };
    for (const auto& c : favoritas) {
        const auto placed = favoritasPlacement(c.siguiendo, c.pendientes);
        EXPECT_EQ(placed.top, c.top) << c.siguiendo << c.pendientes;
        EXPECT_EQ(placed.toPendientes, c.toPendientes) << c.siguiendo << c.pendientes;
    }

    struct Vistas {
        bool favoritas, siguiendo, pendientes;
        float top, toSiguiendo, toPendientes;
    };
    const Vistas vistas[] = {
        {true, true, true, 999, 800, 700},     {true, true, false, 999, 800, 700},
        {true, false, true, 999, 800, 700},    {true, false, false, 999, 800, 700},
        {false, true, true, 600, 999, 600},    {false, true, false, 600, 999, 600},
        {false, false, true, 600, 600, 999},   {false, false, false, 600, 600, 600},
    };
    for (const auto& c : vistas) {
        const auto placed = vistasPlacement(c.favoritas, c.siguiendo, c.pendientes);
        const std::string trace = std::to_string(c.favoritas) + std::to_string(c.siguiendo) + std::to_string(c.pendientes);
        EXPECT_EQ(placed.top, c.top) << trace;
        EXPECT_EQ(placed.toSiguiendo, c.toSiguiendo) << trace;
        EXPECT_EQ(placed.toPendientes, c.toPendientes) << trace;
    }
}

class ListsScreenTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        if (HasFatalFailure()) return;
        UserDefaults::standard().remove("user");
        // Alerts other screens of this program left up.
        for (const auto& alert : ui::AlertView::visibleAlerts()) alert->hideView();
        // Only the notice test wants the check; the others find it done.
        Config::shared().versionChecked = true;
        ui::DeviceProfile::setCurrent(ui::DeviceProfile::phone());
    }
    void TearDown() override {
        ScreensTest::TearDown();
        UserDefaults::standard().remove("user");
        ui::DeviceProfile::setCurrent(ui::DeviceProfile::phone());
    }

    // Shows the series (0) or films (1) tab; the lists MyMedia holds titles for were read from
    // the site before, unless `filledListsRead` is false.
    SeriesViewController* show(int tab, bool filledListsRead = true) {
        if (filledListsRead) readFilledListsSinceSignIn();
        screen = showInTab(ui::Storyboard::named("Main").instantiate<SeriesViewController>(
                               tab == 1 ? "PelisList" : "SeriesList"),
                           tab);
        return screen;
    }

    // Waits until every sync has reported and the queued interface work has run.
    void settle() {
        testkit::waitUntil([&] { return listRequests() >= expectedRequests; }, 5s);
        testkit::pumpFor(150ms);
    }
    std::size_t listRequests() const {
        std::size_t count = 0;
        for (const char* path : {"/series/pending", "/series/following", "/series/favorites", "/series/seen",
                                 "/pelis/pending", "/pelis/favorites", "/pelis/seen"})
            count += site->requestsTo(path).size();
        return count;
    }

    std::vector<std::shared_ptr<Media>> titles(const std::string& prefix, int count, bool serie = true) {
        std::vector<std::shared_ptr<Media>> list;
        for (int i = 0; i < count; ++i)
            list.push_back(storeTitle(prefix + std::to_string(i), prefix + " " + std::to_string(i), "", serie));
        return list;
    }

    // Every series list filled: 2 pending, 1 following, 3 favourites, 4 seen.
    void fillEverySeriesList() {
        auto& state = MyMedia::shared();
        state.pendingSeries = titles("p", 2);
        state.followingSeries = titles("f", 1);
        state.favoriteSeries = titles("v", 3);
        state.seenSeries = titles("s", 4);
    }

    // The alert of a refresh that did not come ("Reintentar"), when it is up.
    ui::AlertController* retryAlert() const {
        return window ? dynamic_cast<ui::AlertController*>(window->topmostViewController()) : nullptr;
    }
    // Until every answer the fake site held back has been written and handled.
    bool heldAnswersHandled() {
        return testkit::waitUntil([&] { return site->server().answering() == 0; }) && testkit::mainQueuePassed() &&
               testkit::mainQueuePassed();
    }

    static bool shown(ui::View* grid, ui::View* label) { return !grid->isHidden() && !label->isHidden(); }
    static bool hidden(ui::View* grid, ui::View* label) { return grid->isHidden() && label->isHidden(); }

    SeriesViewController* screen = nullptr;
    std::size_t expectedRequests = 0;
};

TEST_F(ListsScreenTest, SeriesTabWithEveryListFilledShowsFourSectionsWithoutARequest) {
    fillEverySeriesList();
    show(0);
    testkit::pumpFor(150ms);

    EXPECT_EQ(screen->title(), "Series");
    EXPECT_EQ(screen->actualView, "Series");
    EXPECT_EQ(listRequests(), 0u);
    EXPECT_TRUE(shown(screen->pendientesCollectionView, screen->pendientesOutlet));
    EXPECT_TRUE(shown(screen->siguiendoCollectionView, screen->siguiendoOutlet));
    EXPECT_TRUE(shown(screen->favoritasCollectionview, screen->favoritasOutlet));
    EXPECT_TRUE(shown(screen->vistasCollectionView, screen->vistasOutlet));
    EXPECT_EQ(screen->pendientesCollectionView->numberOfItemsInSection(0), 2);
    EXPECT_EQ(screen->siguiendoCollectionView->numberOfItemsInSection(0), 1);
    EXPECT_EQ(screen->favoritasCollectionview->numberOfItemsInSection(0), 3);
    EXPECT_EQ(screen->vistasCollectionView->numberOfItemsInSection(0), 4);

    EXPECT_EQ(screen->siguiendoTopConstraint.priority, 999.f);
    EXPECT_EQ(screen->favoritasTopConstraint.priority, 999.f);
    EXPECT_EQ(screen->favoritasTopConstraintToPendientes.priority, 600.f);
    EXPECT_EQ(screen->vistasTopConstraint.priority, 999.f);
    EXPECT_EQ(screen->vistasTopConstraintToSiguiendo.priority, 800.f);
    EXPECT_EQ(screen->vistasTopConstraintToPendientes.priority, 700.f);
    // On screen the sections stand in list order.
    EXPECT_LT(screen->pendientesCollectionView->frame().y(), screen->siguiendoCollectionView->frame().y());
    EXPECT_LT(screen->siguiendoCollectionView->frame().y(), screen->favoritasCollectionview->frame().y());
    EXPECT_LT(screen->favoritasCollectionview->frame().y(), screen->vistasCollectionView->frame().y());
    // A screen reader names each list by its heading, the first one too.
    for (auto [grid, name] : {std::pair{screen->pendientesCollectionView, "Pendientes"}, std::pair{screen->siguiendoCollectionView, "Siguiendo"},
                              std::pair{screen->favoritasCollectionview, "Favoritas"}, std::pair{screen->vistasCollectionView, "Vistas"}})
        EXPECT_EQ(QAccessible::queryAccessibleInterface(grid)->text(QAccessible::Name), QString(name));

    // The cells show the titles of their own section.
    auto* cell = dynamic_cast<MediaCollectionViewCell*>(screen->vistasCollectionView->cellForItem(ui::IndexPath{0, 2}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->title->text(), "s 2");
    // A grid the screen does not know has no items.
    ui::CollectionView stranger;
    stranger.setTag(7);
    EXPECT_EQ(screen->numberOfItemsInSection(stranger, 0), 0);
}

TEST_F(ListsScreenTest, HiddenSectionsLeaveTheirPlaceToTheSectionsBelow) {
    struct Case {
        const char* name;
        int pending, following, favourites, seen;
        float favTop, favToPendientes;
        float vistasTop, vistasToSiguiendo, vistasToPendientes;
    };
    // Starting priorities (999/600 and 999/800/700) stay where a section is hidden.
    const Case cases[] = {
        {"pending and seen", 2, 0, 0, 1, 999, 600, 600, 600, 999},
        {"favourites alone", 0, 0, 2, 0, 600, 700, 999, 800, 700},
        {"following and seen", 0, 1, 0, 1, 999, 600, 600, 999, 600},
        {"nothing", 0, 0, 0, 0, 999, 600, 999, 800, 700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& state = MyMedia::shared();
        state.pendingSeries = titles("p", c.pending);
        state.followingSeries = titles("f", c.following);
        state.favoriteSeries = titles("v", c.favourites);
        state.seenSeries = titles("s", c.seen);
        // Empty lists are asked for: the site's pages bring nothing.
        site->reset();
        site->serveText("/series/.*", "<html><body><div class='media-list'></div></body></html>");
        expectedRequests = (c.pending == 0) + (c.following == 0) + (c.favourites == 0) + (c.seen == 0);
        show(0);
        settle();

        EXPECT_EQ(shown(screen->pendientesCollectionView, screen->pendientesOutlet), c.pending > 0);
        EXPECT_EQ(hidden(screen->siguiendoCollectionView, screen->siguiendoOutlet), c.following == 0);
        EXPECT_EQ(hidden(screen->favoritasCollectionview, screen->favoritasOutlet), c.favourites == 0);
        EXPECT_EQ(hidden(screen->vistasCollectionView, screen->vistasOutlet), c.seen == 0);
        EXPECT_EQ(screen->favoritasTopConstraint.priority, c.favTop);
        EXPECT_EQ(screen->favoritasTopConstraintToPendientes.priority, c.favToPendientes);
        EXPECT_EQ(screen->vistasTopConstraint.priority, c.vistasTop);
        EXPECT_EQ(screen->vistasTopConstraintToSiguiendo.priority, c.vistasToSiguiendo);
        EXPECT_EQ(screen->vistasTopConstraintToPendientes.priority, c.vistasToPendientes);
        if (c.pending > 0 && c.seen > 0) {
            // The seen section moves up to just under the pending one.
            const auto pending = screen->pendientesCollectionView->frame();
            EXPECT_GT(screen->vistasOutlet->frame().y(), pending.y() + pending.height() - 1);
            EXPECT_LT(screen->vistasOutlet->frame().y(), pending.y() + pending.height() + 20);
        }
        EXPECT_EQ(listRequests(), expectedRequests);
        window.reset();
        for (auto* list : {&state.pendingSeries, &state.followingSeries, &state.favoriteSeries, &state.seenSeries})
            list->clear();
    }
}

TEST_F(ListsScreenTest, FilmsTabSyncsItsThreeListsOnceEachAndNeverShowsFollowing) {
    storeTitle("m1", "Pendiente guardada", "Pending", false);
    storeTitle("m2", "Vista guardada", "Seen", false);
    storeTitle("s1", "Serie pendiente", "Pending", true);
    site->pages().close();
    show(1);

    EXPECT_EQ(screen->title(), "Pelis");
    EXPECT_EQ(screen->actualView, "Pelis");
    // The stored films show before the pages answer (held back until opened below, so nothing
    // else can fill these sections); the stored series does not.
    EXPECT_TRUE(testkit::waitUntil([&] {
        return screen->pendientesCollectionView->numberOfItemsInSection(0) == 1 &&
               screen->vistasCollectionView->numberOfItemsInSection(0) == 1;
    }));
    testkit::pumpFor(50ms);
    EXPECT_EQ(screen->pendientesCollectionView->numberOfItemsInSection(0), 1);
    EXPECT_EQ(screen->vistasCollectionView->numberOfItemsInSection(0), 1);
    // Lists never read for the account say they are loading, with their stored titles or none.
    EXPECT_TRUE(shown(screen->favoritasCollectionview, screen->favoritasOutlet));
    EXPECT_EQ(screen->favoritasOutlet->text(), std::string("Favoritas (") + kListLoadingNote + ")");
    EXPECT_EQ(screen->sectionNote(screen->pendientesCollectionView), kListLoadingNote);
    EXPECT_TRUE(hidden(screen->siguiendoCollectionView, screen->siguiendoOutlet));

    site->pages().open();
    expectedRequests = 3;
    settle();
    // The films' list page brings its titles into the pending section.
    EXPECT_TRUE(testkit::waitUntil([&] { return screen->pendientesCollectionView->numberOfItemsInSection(0) > 1; }));
    EXPECT_EQ(site->requestsTo("/pelis/pending").size(), 1u);
    EXPECT_EQ(site->requestsTo("/pelis/favorites").size(), 1u);
    EXPECT_EQ(site->requestsTo("/pelis/seen").size(), 1u);
    EXPECT_EQ(listRequests(), 3u);
    EXPECT_TRUE(hidden(screen->siguiendoCollectionView, screen->siguiendoOutlet));
    // Read now: no note.
    EXPECT_TRUE(testkit::waitUntil([&] { return screen->favoritasOutlet->text() == "Favoritas"; }));
    EXPECT_EQ(screen->sectionNote(screen->pendientesCollectionView), "");
}

// A database of the previous release: its lists were rebuilt from the titles' status, which
// catalogue pages had overwritten, so "Siguiendo" came out empty. Until its page is read, the
// lists tab says it is loading, or that it could not be loaded; never an empty list shown as
// the user's.
TEST_F(ListsScreenTest, ListsRebuiltFromAnOlderDatabaseCountAsNotReadUntilTheirPageIs) {
    const std::string earlierPath = path + ".earlier";
    {
        const db::Configuration earlier = testkit::earlierSchemaConfiguration(earlierPath);
        std::string error;
        auto old = db::Database::open(earlier, &error);
        ASSERT_TRUE(old) << error;
        ASSERT_TRUE(old->write([&] {
            // Followed, but a browsed catalogue page took its status.
            auto followed = Media::initFromScrape("s-101", "The Wire", "2002", "", "9", site->url() + "/t/s-101");
            followed->setStatus("CatalogoSeriesTodo");
            followed->setIsSerie(true);
            old->add(followed);
            auto pending = Media::initFromScrape("s-102", "Los Serrano", "2003", "", "7", site->url() + "/t/s-102");
            pending->setStatus("Pending");
            pending->setIsSerie(true);
            old->add(pending);
        }, &error)) << error;
    }
    auto configuration = catalogueDatabaseConfiguration();
    configuration.path = earlierPath;
    db::Database::setDefaultConfiguration(configuration);
    database = db::Database::open();
    ASSERT_TRUE(database);
    ASSERT_TRUE(storedUserList(*database, "Following", true).empty());
    ASSERT_EQ(storedUserList(*database, "Pending", true).size(), 1u);

    auto expectNotes = [&](const char* note) {
        ASSERT_TRUE(testkit::waitUntil([&] { return screen->sectionNote(screen->vistasCollectionView) == note; }));
        testkit::pumpFor(100ms);
        EXPECT_TRUE(shown(screen->siguiendoCollectionView, screen->siguiendoOutlet));
        EXPECT_EQ(screen->siguiendoOutlet->text(), std::string("Siguiendo (") + note + ")");
        EXPECT_EQ(screen->siguiendoCollectionView->numberOfItemsInSection(0), 0);
        // What was rebuilt shows, as not read yet.
        EXPECT_EQ(screen->pendientesCollectionView->numberOfItemsInSection(0), 1);
        EXPECT_EQ(screen->sectionNote(screen->pendientesCollectionView), note);
    };
    {
        SCOPED_TRACE("the site down");
        site->serveText("/series/.*", "caído", 503);
        show(0, false);
        expectNotes(kListFailedNote);
        // Over the stored titles the notes say it; no alert.
        EXPECT_EQ(retryAlert(), nullptr);
        window.reset();
    }
    SCOPED_TRACE("pages on their way");
    site->reset();
    site->pages().close();
    show(0, false);
    expectNotes(kListLoadingNote);

    // Once read, the site's list is the user's.
    site->pages().open();
    ASSERT_TRUE(testkit::waitUntil([&] { return screen->siguiendoData() && screen->siguiendoData()->size() == 3; }));
    // Each section loses its note when its own page has been read, in whatever order they land.
    ASSERT_TRUE(testkit::waitUntil([&] { return screen->siguiendoOutlet->text() == "Siguiendo"; }));
    EXPECT_EQ(screen->sectionNote(screen->siguiendoCollectionView), "");
    EXPECT_TRUE(testkit::waitUntil([&] { return screen->sectionNote(screen->pendientesCollectionView).empty(); }));
    EXPECT_TRUE(testkit::waitUntil([&] { return screen->pendientesOutlet->text() == "Pendientes"; }));
}

TEST_F(ListsScreenTest, AFilmMarkedBeforeTheFilmsTabLoadsLeavesItsListToBeAskedAndShownWhole) {
    const std::vector<std::string> pending{"m1", "m2", "m3", "m4"};
    site->serveTitles("/pelis/pending", pending);
    // "Pendiente" on a film's details screen, before the films tab was ever shown.
    moveInUserLists(storeTitle("m3", "Marcada", "", false), "pending", false);
    ASSERT_EQ(MyMedia::shared().pendingMovies.size(), 1u);
    show(1, false);
    ASSERT_TRUE(testkit::waitUntil([&] { return site->requestsTo("/pelis/pending").size() == 1; }));
    ASSERT_TRUE(testkit::waitUntil([&] { return screen->pendientesData() && screen->pendientesData()->size() == 4; }));
    std::vector<std::string> shownIds;
    for (const auto& title : *screen->pendientesData()) shownIds.push_back(title->id());
    EXPECT_EQ(shownIds, pending);
    // Asked once: the next appearance leaves it as it is.
    window.reset();
    show(1, false);
    testkit::pumpFor(200ms);
    EXPECT_EQ(site->requestsTo("/pelis/pending").size(), 1u);
    EXPECT_EQ(screen->pendientesData()->size(), 4u);
}

TEST_F(ListsScreenTest, FailingListPagesAreAskedForOnceEachPerAppearance) {
    site->serveText("/series/.*", "caído", 500);
    show(0);
    expectedRequests = 4;
    settle();
    testkit::pumpFor(300ms);
    for (const char* path : {"/series/pending", "/series/following", "/series/favorites", "/series/seen"})
        EXPECT_EQ(site->requestsTo(path).size(), 1u) << path;
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
    // Nothing stored to show: the screen says the lists did not come and offers them again.
    ui::AlertController* alert = nullptr;
    ASSERT_TRUE(testkit::waitUntil([&] { return (alert = retryAlert()) != nullptr; }));
    EXPECT_EQ(alert->alertTitle(), kLoadFailedTitle);
    EXPECT_FALSE(overlayShown(screen->view()));
    // Never read for the account: each section says so instead of showing an empty list.
    for (auto [grid, label, name] : {std::tuple{screen->pendientesCollectionView, screen->pendientesOutlet, "Pendientes"},
                                     std::tuple{screen->siguiendoCollectionView, screen->siguiendoOutlet, "Siguiendo"}}) {
        EXPECT_TRUE(shown(grid, label)) << name;
        EXPECT_EQ(screen->sectionNote(grid), kListFailedNote) << name;
        EXPECT_EQ(label->text(), std::string(name) + " (" + kListFailedNote + ")");
        EXPECT_EQ(grid->numberOfItemsInSection(0), 0);
    }
    // "Reintentar" with the site back: the same refresh asks the pages again and shows them.
    site->reset();
    ASSERT_TRUE(alert->pressAction(kRetryAction));
    ASSERT_TRUE(testkit::waitUntil([&] { return screen->pendientesData() && !screen->pendientesData()->empty(); }));
    for (const char* path : {"/series/pending", "/series/following", "/series/favorites", "/series/seen"})
        EXPECT_EQ(site->requestsTo(path).size(), 1u) << path;
    EXPECT_TRUE(testkit::waitUntil([&] { return screen->pendientesOutlet->text() == "Pendientes"; }));
    ASSERT_TRUE(heldAnswersHandled());
    EXPECT_EQ(retryAlert(), nullptr);
    EXPECT_FALSE(overlayShown(screen->view()));
}

// A refresh with nothing stored to show is a wait: left with Escape (the films tab) or held
// past the time limit (the series tab), its late answers change nothing on screen; the time
// limit offers "Reintentar", which shows the lists.
TEST_F(ListsScreenTest, AHeldRefreshWithNothingStoredIsAWaitThatCanBeLeftAndEndsWithRetry) {
    testkit::ShortLoadTimeLimit limit(400ms);
    auto expectNothingShown = [&] {
        for (auto* grid : {screen->pendientesCollectionView, screen->favoritasCollectionview, screen->vistasCollectionView}) {
            EXPECT_EQ(grid->numberOfItemsInSection(0), 0);
            EXPECT_EQ(screen->sectionNote(grid), kListFailedNote);
        }
        EXPECT_EQ(screen->pendientesOutlet->text(), std::string("Pendientes (") + kListFailedNote + ")");
    };
    {
        SCOPED_TRACE("left with Escape");
        site->pages().close();
        show(1);
        ASSERT_TRUE(testkit::waitUntil([&] { return overlayShown(screen->view()); }));
        EXPECT_EQ(screen->sectionNote(screen->pendientesCollectionView), kListLoadingNote);
        testkit::keyClick(*window, Qt::Key_Escape);
        EXPECT_FALSE(overlayShown(screen->view()));
        site->pages().open();
        ASSERT_TRUE(heldAnswersHandled());
        testkit::pumpFor(600ms);  // past the time limit: the wait was left, no alert comes
        EXPECT_EQ(site->requestsTo("/pelis/pending").size(), 1u);
        expectNothingShown();
        EXPECT_EQ(retryAlert(), nullptr);
        window.reset();
    }
    SCOPED_TRACE("held past the time limit");
    site->pages().close();
    show(0);
    ASSERT_TRUE(testkit::waitUntil([&] { return overlayShown(screen->view()); }));
    ui::AlertController* alert = nullptr;
    ASSERT_TRUE(testkit::waitUntil([&] { return (alert = retryAlert()) != nullptr; }));
    EXPECT_EQ(alert->alertTitle(), kLoadFailedTitle);
    EXPECT_FALSE(overlayShown(screen->view()));
    site->pages().open();
    ASSERT_TRUE(heldAnswersHandled());
    EXPECT_EQ(site->requestsTo("/series/pending").size(), 1u);
    expectNothingShown();
    ASSERT_TRUE(alert->pressAction(kRetryAction));
    ASSERT_TRUE(testkit::waitUntil([&] { return screen->pendientesData() && !screen->pendientesData()->empty(); }));
    EXPECT_TRUE(testkit::waitUntil([&] { return screen->pendientesOutlet->text() == "Pendientes"; }));
    EXPECT_TRUE(testkit::waitUntil([&] { return screen->pendientesCollectionView->numberOfItemsInSection(0) > 0; }));
    EXPECT_FALSE(overlayShown(screen->view()));
    EXPECT_EQ(retryAlert(), nullptr);
}

TEST_F(ListsScreenTest, ItemSizesAndGridHeightsFollowTheDevice) {
    struct Case {
        ui::DeviceProfile profile;
        double width, height, gridHeight;
    };
    // 375 points wide: (375 - 50) / 3 = 108.33; the tablet keeps the scene's 238.
    const Case cases[] = {{ui::DeviceProfile::phone(), 108.333, 216.667, 216.667},
                          {ui::DeviceProfile::tablet(), 119, 238, 238}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile.name);
        ui::DeviceProfile::setCurrent(c.profile);
        MyMedia::shared().pendingSeries = titles("p", 1);
        show(0);
        // The grids take their heights in the next layout pass, which a busy machine can hold back.
        ASSERT_TRUE(testkit::waitUntil([&] { return screen->pendientesCollectionView->frame().height() > 0; }));
        const auto size = screen->sizeForItemAt(*screen->vistasCollectionView, screen->vistasCollectionView->layout(),
                                                ui::IndexPath{0, 0});
        ASSERT_TRUE(size);
        EXPECT_NEAR(size->width(), c.width, 0.01);
        EXPECT_NEAR(size->height(), c.height, 0.01);
        for (const auto* constraint : {&screen->pendientesHeightConstraint, &screen->siguiendoHeightConstraint,
                                       &screen->favoritasHeightConstraint, &screen->vistasHeightConstraint})
            EXPECT_NEAR(constraint->constant, c.gridHeight, 0.01);
        EXPECT_NEAR(screen->pendientesCollectionView->frame().height(), c.gridHeight, 0.01);
        window.reset();
    }
}

TEST_F(ListsScreenTest, OnlyTheFirstListsScreenOfTheProcessChecksTheServerNotice) {
    auto& notices = testkit::FakeNoticeService::shared();
    notices.reset();
    Config::shared().versionChecked = false;
    show(0);
    EXPECT_TRUE(Config::shared().versionChecked);
    ASSERT_TRUE(testkit::waitUntil([&] { return notices.versionsAsked().size() == 1; }));
    window.reset();
    show(1);
    testkit::pumpFor(300ms);
    EXPECT_EQ(notices.versionsAsked().size(), 1u);
}

TEST_F(ListsScreenTest, TheGuestLosesBothListTabsAndLandsOnTheCatalogue) {
    UserDefaults::standard().set("user", settings::guestUser.value());
    auto catalogue = std::make_unique<ui::NavigationController>(
        ui::Storyboard::named("Main").instantiate<MediaBaseViewController>("Catalogo"));
    auto* catalogueStack = catalogue.get();
    std::vector<std::unique_ptr<ui::ViewController>> tabs;
    tabs.push_back(std::make_unique<ui::NavigationController>(
        ui::Storyboard::named("Main").instantiate<SeriesViewController>("SeriesList")));
    tabs.push_back(std::make_unique<ui::NavigationController>(
        ui::Storyboard::named("Main").instantiate<SeriesViewController>("PelisList")));
    tabs.push_back(std::move(catalogue));
    tabs.push_back(std::make_unique<ui::ViewController>());
    auto bar = std::make_unique<ui::TabBarController>();
    tabBar = bar.get();
    bar->setViewControllers(std::move(tabs));
    window = std::make_unique<ui::Window>(ui::mainScreenBounds());
    window->setRootViewController(std::move(bar));
    window->makeKeyAndVisible();
    testkit::pumpFor(100ms);

    ASSERT_EQ(tabBar->viewControllers().size(), 2u);
    EXPECT_EQ(tabBar->viewControllers()[0], catalogueStack);
    EXPECT_EQ(tabBar->selectedIndex(), 0);
    // The catalogue, now tab 0, loads its first page.
    auto* screen = dynamic_cast<MediaBaseViewController*>(catalogueStack->viewControllers().front());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->title(), "Catálogo");
    EXPECT_EQ(listRequests(), 0u);
}

TEST_F(ListsScreenTest, ATitleWithStoredDetailsOpensItsDetailsWithoutARequest) {
    auto media = storeTitle("s-900", "Con detalles", "Pending", true);
    storeDetailsOf("s-900");
    MyMedia::shared().pendingSeries = {media};
    MyMedia::shared().seenSeries = titles("s", 2);
    show(0);
    testkit::pumpFor(100ms);
    // Nothing the network brings can open it: every answer is held back.
    site->pages().close();
    api->answers().close();

    screen->pendientesCollectionView->touchItem(ui::IndexPath{0, 0});
    ASSERT_NE(openedDetails(*screen, "s-900"), nullptr);
    ASSERT_TRUE(testkit::waitUntil([&] { return !overlayShown(screen->view()); }));
    EXPECT_EQ(screen->pendientesCollectionView->numberOfItemsInSection(0), 1);
}

TEST_F(ListsScreenTest, ATitleThatIsNoLongerStoredEndsWithTheErrorAlertAndNoOverlay) {
    MyMedia::shared().pendingSeries = {Media::initFromScrape("x0", "Suelta", "", "", "", "")};
    show(0);
    testkit::pumpFor(100ms);
    screen->pendientesCollectionView->touchItem(ui::IndexPath{0, 0});
    ASSERT_TRUE(testkit::waitUntil([] { return visibleAlert() != nullptr; }));
    EXPECT_EQ(visibleAlert()->title(), "Error");
    EXPECT_EQ(visibleAlert()->subtitle(), "Ha ocurrido un error; por favor, int\u00e9ntalo de nuevo m\u00e1s tarde");
    ASSERT_TRUE(testkit::waitUntil([&] { return !overlayShown(screen->view()); }));
    EXPECT_EQ(screen->navigationController()->viewControllers().size(), 1u);
}

// As from the catalogue: the details are asked for, and the details screen opens with what
// came; when no source brought any, no empty screen opens: the alert says the title could not
// be loaded, and "Cancelar" leaves the user on the lists.
TEST_F(ListsScreenTest, ATitleWithoutStoredDetailsOpensItsDetailsScreenAfterADetailsLoad) {
    struct Case {
        const char* name;
        bool pageAnswers;
    };
    for (const Case c : {Case{"no source answers", false}, Case{"the title page answers", true}}) {
        SCOPED_TRACE(c.name);
        const std::string id = c.pageAnswers ? "s1" : "x1";
        if (c.pageAnswers) site->servePage("/t/.*", "title-series.html");
        else site->serveText("/t/.*", "caído", 500);
        MyMedia::shared().pendingSeries = {storeTitle(id, "Sin detalles", "Pending", true)};
        show(0);
        testkit::pumpFor(100ms);
        screen->pendientesCollectionView->touchItem(ui::IndexPath{0, 0});
        if (!c.pageAnswers) {
            ui::AlertController* alert = nullptr;
            ASSERT_TRUE(testkit::waitUntil([&] {
                alert = dynamic_cast<ui::AlertController*>(screen->presentedViewController());
                return alert != nullptr;
            }));
            EXPECT_EQ(alert->alertTitle(), "No se ha podido cargar");
            EXPECT_NE(alert->message().find("Sin detalles"), std::string::npos);
            EXPECT_EQ(site->requestsTo("/t/" + id).size(), 1u);
            ASSERT_TRUE(alert->pressAction("Cancelar"));
            ASSERT_TRUE(testkit::waitUntil([&] { return screen->presentedViewController() == nullptr; }));
            EXPECT_EQ(screen->navigationController()->viewControllers().size(), 1u);
            EXPECT_FALSE(overlayShown(screen->view()));
            window.reset();
            testkit::pumpFor(20ms);
            continue;
        }
        auto* details = dynamic_cast<DetailsViewController*>(openedDetails(*screen, id));
        ASSERT_NE(details, nullptr);
        EXPECT_EQ(site->requestsTo("/t/" + id).size(), 1u);
        EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
        ASSERT_TRUE(testkit::waitUntil([&] { return !overlayShown(screen->view()); }));
        EXPECT_NE(details->finalMedia->mediaDetails(), nullptr);
        EXPECT_NE(details->fechaOutlet->text(), "Indefinida");
        window.reset();
        testkit::pumpFor(20ms);
    }
}

TEST_F(ListsScreenTest, TheShakeShortcutReloadsTheGridsWithoutASync) {
    auto seen = titles("s", 2);
    MyMedia::shared().pendingSeries = titles("p", 1);
    MyMedia::shared().followingSeries = titles("f", 1);
    MyMedia::shared().favoriteSeries = titles("v", 1);
    MyMedia::shared().seenSeries = seen;
    show(0);
    testkit::pumpFor(100ms);
    auto label = [&] {
        auto* cell = dynamic_cast<MediaCollectionViewCell*>(screen->vistasCollectionView->cellForItem(ui::IndexPath{0, 1}));
        return cell ? cell->title->text() : std::string("(no cell)");
    };
    ASSERT_EQ(label(), "s 1");
    write([&] { seen[1]->setTitle("Renombrada"); });
    EXPECT_EQ(label(), "s 1");  // nothing reloads by itself

    QKeyEvent shake(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::sendEvent(window.get(), &shake);
    ASSERT_TRUE(testkit::waitUntil([&] { return label() == "Renombrada"; }));
    EXPECT_EQ(listRequests(), 0u);
}

// Whether a grid is covered by the picture of what it showed before (a cross-dissolve).
bool veiled(ui::CollectionView* grid) {
    for (QObject* child : grid->children()) {
        auto* picture = dynamic_cast<ui::ImageView*>(child);
        if (picture && !picture->isHidden() && picture->frame() == grid->bounds()) return true;
    }
    return false;
}

// What the lists screen looks like in the frame that first draws titles.
struct FirstDrawn {
    explicit FirstDrawn(SeriesViewController* screen) {
        token = NotificationCenter::defaultCenter().addObserver(
            startup::kMilestoneNotification, [this, screen](const std::any& milestone) {
                if (std::any_cast<startup::Milestone>(milestone) != startup::Milestone::listsDrawn || alpha) return;
                alpha = screen->view()->presentationAlpha();
                for (auto* grid : {screen->pendientesCollectionView, screen->siguiendoCollectionView,
                                   screen->favoritasCollectionview, screen->vistasCollectionView})
                    anyVeiled = anyVeiled || veiled(grid);
            });
    }
    ~FirstDrawn() { NotificationCenter::defaultCenter().removeObserver(token); }
    FirstDrawn(const FirstDrawn&) = delete;
    FirstDrawn& operator=(const FirstDrawn&) = delete;
    std::optional<double> alpha;
    bool anyVeiled = false;
    NotificationCenter::Token token = 0;
};

// The screen as it first shows (the launch's first screen) is at full strength in the frame
// that first draws its titles: no fade-in. Coming back to the tab fades it in.
TEST_F(ListsScreenTest, TheFirstAppearanceIsAtFullStrengthWhenItsTitlesAreDrawnAndAReturnFadesIn) {
    fillEverySeriesList();
    readFilledListsSinceSignIn();
    auto lists = ui::Storyboard::named("Main").instantiate<SeriesViewController>("SeriesList");
    FirstDrawn first(lists.get());
    screen = showInTab(std::move(lists), 0);
    ASSERT_TRUE(testkit::waitUntil([&] { return first.alpha.has_value(); }));
    EXPECT_EQ(*first.alpha, 1.0);
    EXPECT_FALSE(first.anyVeiled);

    // Back to the tab after another: the fade-in runs.
    tabBar->setSelectedIndex(2);
    testkit::pumpFor(50ms);
    tabBar->setSelectedIndex(0);
    EXPECT_LT(screen->view()->presentationAlpha(), 1.0);
    EXPECT_TRUE(testkit::waitUntil([&] { return screen->view()->presentationAlpha() == 1.0; }));
}

// Rows shown empty while their lists load (never read for the account, nothing stored) take
// their first titles at once on the first appearance, not through a dissolve from empty.
TEST_F(ListsScreenTest, RowsShownEmptyWhileLoadingTakeTheirFirstTitlesWithoutADissolve) {
    site->pages().close();
    auto lists = ui::Storyboard::named("Main").instantiate<SeriesViewController>("PelisList");
    FirstDrawn first(lists.get());
    screen = showInTab(std::move(lists), 1);
    ASSERT_TRUE(testkit::waitUntil([&] { return shown(screen->favoritasCollectionview, screen->favoritasOutlet); }));
    testkit::pumpFor(50ms);
    EXPECT_FALSE(first.alpha.has_value());
    EXPECT_EQ(screen->favoritasCollectionview->numberOfItemsInSection(0), 0);

    site->pages().open();
    ASSERT_TRUE(testkit::waitUntil([&] { return first.alpha.has_value(); }));
    EXPECT_EQ(*first.alpha, 1.0);
    EXPECT_FALSE(first.anyVeiled);
    expectedRequests = 3;
    settle();
}

}  // namespace

// The keyboard: Tab goes from list to list, each scrolled into view, then to the tab bar; the
// arrows go along a list.
TEST_F(ListsScreenTest, TabGoesFromListToListInTheirOrderAndTheArrowsAlongEach) {
    fillEverySeriesList();
    show(0);
    ASSERT_TRUE(testkit::waitUntil([&] { return screen->vistasCollectionView->numberOfItemsInSection(0) == 4; }));
    ASSERT_TRUE(testkit::mainQueuePassed());
    // The lists came after the screen appeared, with nothing to focus: the first list took the
    // focus as it filled.
    EXPECT_EQ(window->focusWidget(), screen->pendientesCollectionView);
    const auto inView = [&](QWidget* grid) {
        const QRect onWindow(grid->mapTo(window.get(), QPoint(0, 0)), grid->size());
        return onWindow.top() >= 0 && onWindow.bottom() <= tabBar->tabBar().mapTo(window.get(), QPoint(0, 0)).y();
    };
    for (QWidget* grid : std::vector<QWidget*>{screen->siguiendoCollectionView, screen->favoritasCollectionview,
                                               screen->vistasCollectionView}) {
        testkit::keyClick(*window, Qt::Key_Tab);
        EXPECT_EQ(window->focusWidget(), grid);
        EXPECT_TRUE(inView(grid));
    }
    const std::pair<Qt::Key, int> steps[] = {{Qt::Key_Right, 1}, {Qt::Key_Right, 2}, {Qt::Key_Down, 2},
                                             {Qt::Key_Left, 1}, {Qt::Key_End, 3}};
    for (const auto& [key, item] : steps) {
        testkit::keyClick(*window, key);
        EXPECT_EQ(screen->vistasCollectionView->focusedItem(), (ui::IndexPath{0, item}));
    }
    testkit::keyClick(*window, Qt::Key_Tab);
    EXPECT_EQ(window->focusWidget(), &tabBar->tabBar());
}

// Down past a section's row goes to the section below, Up to the one above, each on the title
// nearest across to the one left; the section's name stays in view above the ring.
TEST_F(ListsScreenTest, DownAndUpGoFromSectionToSectionWithItsNameInView) {
    fillEverySeriesList();
    show(0);
    ASSERT_TRUE(testkit::waitUntil([&] { return screen->vistasCollectionView->numberOfItemsInSection(0) == 4; }));
    ASSERT_TRUE(testkit::mainQueuePassed());
    ASSERT_EQ(window->focusWidget(), screen->pendientesCollectionView);
    ui::View* lists = screen->view();
    const auto inView = [&](QWidget* heading) {
        const QRect on(heading->mapTo(lists, QPoint(0, 0)), heading->size());
        return on.top() >= 0 && on.bottom() <= lists->height();
    };
    struct Step {
        Qt::Key key;
        ui::CollectionView* grid;
        ui::Label* heading;
        int item;
    };
    const Step steps[] = {
        {Qt::Key_Right, screen->pendientesCollectionView, screen->pendientesOutlet, 1},
        {Qt::Key_Down, screen->siguiendoCollectionView, screen->siguiendoOutlet, 0},
        {Qt::Key_Down, screen->favoritasCollectionview, screen->favoritasOutlet, 0},
        {Qt::Key_Right, screen->favoritasCollectionview, screen->favoritasOutlet, 1},
        {Qt::Key_Right, screen->favoritasCollectionview, screen->favoritasOutlet, 2},
        {Qt::Key_Down, screen->vistasCollectionView, screen->vistasOutlet, 2},
        {Qt::Key_Down, screen->vistasCollectionView, screen->vistasOutlet, 2},  // the last section
        {Qt::Key_Up, screen->favoritasCollectionview, screen->favoritasOutlet, 2},
        {Qt::Key_Up, screen->siguiendoCollectionView, screen->siguiendoOutlet, 0},
        {Qt::Key_Up, screen->pendientesCollectionView, screen->pendientesOutlet, 0},
    };
    int n = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(++n);
        testkit::keyClick(*window, step.key);
        EXPECT_EQ(window->focusWidget(), step.grid);
        EXPECT_EQ(step.grid->focusedItem(), (ui::IndexPath{0, step.item}));
        EXPECT_EQ(window->focusRing()->target(), step.grid->cellForItem(ui::IndexPath{0, step.item}));
        EXPECT_TRUE(inView(step.heading));
    }
    // Tab still goes to the next section, its name in view too.
    testkit::keyClick(*window, Qt::Key_Tab);
    EXPECT_EQ(window->focusWidget(), screen->siguiendoCollectionView);
    EXPECT_TRUE(inView(screen->siguiendoOutlet));
}
