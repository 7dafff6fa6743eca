// The episodes screen: the season strip and the episode grid for seasons 0..N, the label of
// the selected season, cell sizes, a tapped episode's sheet, and the resume at the episode
// recorded for the title (present, absent, past the last episode), once per opening.

#include "EpisodesFixture.h"

#include "FakeMediaApi.h"
#include "SeriesPages.h"
#include "UiScopes.h"
#include "model/MyMedia.h"
#include "site/LinksPages.h"
#include "site/Scrapper.h"
#include "site/SiteRequest.h"
#include "site/StoreChanges.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/core/DeviceProfile.h"
#include "platform/ui/controls/Label.h"
#include "screens/AudioLanguageSheet.h"
#include "screens/ChapterCell.h"
#include "screens/DetailsScenes.h"
#include "screens/DetailsViewController.h"
#include "screens/EpisodesScenes.h"
#include "screens/SeasonCell.h"
#include "site/SeasonsPage.h"

#include <QAccessible>

using namespace episodes_test;
using namespace std::chrono_literals;

class ChapterViewTest : public EpisodesTest {
protected:
    void TearDown() override {
        site::recordCurrentSeasonEpisode("s-res", std::nullopt);
        EpisodesTest::TearDown();
    }

    // Extras (episodes 0 and 1), then seasons 1 to 3 with 4, 6 and 5 episodes.
    std::shared_ptr<Media> storeFourSeasons(const std::string& id) {
        return storeSeries(id, {{0, {0, 1}}, {1, {1, 2, 3, 4}}, {2, {1, 2, 3, 4, 5, 6}, {1, 2}}, {3, {1, 2, 3, 4, 5}}});
    }

    static std::string labelAfterTheQueue(ChapterView& screen) {
        testkit::pumpFor(10ms);
        return screen.chaptersLabel->text();
    }
    static std::vector<ui::IndexPath> stripSelection(ChapterView& screen) {
        return screen.seasonCollectionView->indexPathsForSelectedItems();
    }

    // The title's details screen as the root of a navigation stack in the window.
    DetailsViewController* showDetailsInNavigation(const std::shared_ptr<Media>& title) {
        auto details = ui::Storyboard::named("Main").instantiate<DetailsViewController>("DetailsViewController");
        if (!details) return nullptr;
        details->finalMedia = title;
        return showInNavigation(std::move(details));
    }
};

// A series with nothing being watched (a guest's, a new one) opens on season 1, not on the
// extras listed before it.
TEST_F(ChapterViewTest, OpensOnSeasonOneNotTheExtrasWithoutASheet) {
    auto* screen = show<ChapterView>(storeFourSeasons("s1"));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->seasonCollectionView->tag(), ChapterView::kSeasonStripTag);
    EXPECT_NE(screen->chapterCollectionView->tag(), ChapterView::kSeasonStripTag);
    EXPECT_EQ(screen->selectedSeason(), 1);
    EXPECT_EQ(stripSelection(*screen), (std::vector<ui::IndexPath>{{0, 1}}));
    EXPECT_EQ(screen->seasonCollectionView->numberOfItemsInSection(0), 4);
    EXPECT_EQ(screen->chapterCollectionView->numberOfItemsInSection(0), 4);
    EXPECT_EQ(labelAfterTheQueue(*screen), "Cap\u00edtulos Temporada 1");
    // The extras are T0 and season number 0, never their name "Extra".
    auto* extras = dynamic_cast<SeasonCell*>(screen->seasonCollectionView->cellForItem({0, 0}));
    ASSERT_NE(extras, nullptr);
    EXPECT_EQ(extras->seasonLabel->text(), "T0");
    auto* third = dynamic_cast<SeasonCell*>(screen->seasonCollectionView->cellForItem({0, 3}));
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->seasonLabel->text(), "T3");
    EXPECT_EQ(sheetOn(*screen), nullptr);
    EXPECT_EQ(screen->actualChapter, nullptr);
    // No Cast button on this screen: its one bar button leads to the seasons table.
    const auto items = screen->navigationItem().rightBarButtonItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->title(), "Temporadas");
    EXPECT_EQ(items[0]->customView(), nullptr);
}

// Where a series opens, from its listed season numbers and the season being watched.
TEST(OpeningSeason, TheSeasonWatchedElseSeasonOneElseTheFirstThatIsNoExtras) {
    using Numbers = std::vector<std::int64_t>;
    struct Case {
        const char* name;
        Numbers numbers;
        std::optional<std::int64_t> watching;
        int index;
    };
    const std::vector<Case> cases{
        {"extras first, nothing watched", {0, 1, 2, 3}, std::nullopt, 1},
        {"watching season 3", {0, 1, 2, 3}, 3, 3},
        {"watching the extras", {0, 1, 2}, 0, 0},
        {"watching a season no longer listed", {0, 1, 2}, 7, 1},
        {"no season 1", {0, 2, 3}, std::nullopt, 1},
        {"seasons out of order", {2, 1, 0}, std::nullopt, 1},
        {"only extras", {0}, std::nullopt, 0},
        {"nothing listed", {}, 2, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(openingSeasonIndex(c.numbers, c.watching), c.index) << c.name;
}

// Opened from "Ver" (no resume), a series being watched opens on its season, with no sheet.
TEST_F(ChapterViewTest, OpensOnTheSeasonBeingWatched) {
    auto title = storeFourSeasons("s-res");
    site::recordCurrentSeasonEpisode("s-res", std::string("3x2"));
    auto* screen = show<ChapterView>(title);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->selectedSeason(), 3);
    EXPECT_EQ(stripSelection(*screen), (std::vector<ui::IndexPath>{{0, 3}}));
    EXPECT_EQ(labelAfterTheQueue(*screen), "Cap\u00edtulos Temporada 3");
    EXPECT_EQ(screen->chapterCollectionView->numberOfItemsInSection(0), 5);
    EXPECT_EQ(sheetOn(*screen), nullptr);
}

TEST_F(ChapterViewTest, ATappedSeasonShowsItsEpisodesAndItsNumber) {
    auto* screen = show<ChapterView>(storeFourSeasons("s2"));
    screen->seasonCollectionView->touchItem({0, 2});
    EXPECT_EQ(screen->selectedSeason(), 2);
    EXPECT_EQ(screen->chapterCollectionView->numberOfItemsInSection(0), 6);
    auto* cell = dynamic_cast<ChapterCell*>(screen->chapterCollectionView->cellForItem({0, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->name->text(), "E1 - Episodio 1");
    EXPECT_EQ(cell->containerController, screen);
    EXPECT_EQ(labelAfterTheQueue(*screen), "Cap\u00edtulos Temporada 2");
    EXPECT_EQ(stripSelection(*screen), (std::vector<ui::IndexPath>{{0, 2}}));

    screen->seasonCollectionView->touchItem({0, 3});
    EXPECT_EQ(screen->chapterCollectionView->numberOfItemsInSection(0), 5);
    EXPECT_EQ(labelAfterTheQueue(*screen), "Cap\u00edtulos Temporada 3");
    EXPECT_EQ(stripSelection(*screen), (std::vector<ui::IndexPath>{{0, 3}}));
    // For a screen reader the season's title is the heading that names the episodes' list, so
    // it is said once, with the list, not again as a loose text of the screen.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(screen->chaptersLabel)->role(), QAccessible::Heading);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(screen->chapterCollectionView)->text(QAccessible::Name),
              "Cap\u00edtulos Temporada 3");
}

TEST_F(ChapterViewTest, CellSizesFollowTheGridNotTheDevice) {
    for (auto profile : {ui::DeviceProfile::phone(), ui::DeviceProfile::tablet()}) {
        testkit::DeviceProfileScope scope(profile);
        auto* screen = show<ChapterView>(storeFourSeasons("s3-" + std::to_string(profile.screenSize.width())));
        screen->chapterCollectionView->setFrame(ui::Rect(0, 0, 200, 300));
        const ui::FlowLayout& layout = screen->chapterCollectionView->layout();
        EXPECT_EQ(screen->sizeForItemAt(*screen->chapterCollectionView, layout, {0, 0}), ui::Size(180, 150));
        EXPECT_EQ(screen->sizeForItemAt(*screen->seasonCollectionView, layout, {0, 1}), ui::Size(100, 170));
    }
}

TEST_F(ChapterViewTest, ATappedEpisodeOffersTheSheetForIt) {
    auto* screen = show<ChapterView>(storeFourSeasons("s4"));
    screen->seasonCollectionView->touchItem({0, 1});
    screen->chapterCollectionView->touchItem({0, 3});
    auto* sheet = sheetOn(*screen);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->alertTitle(), "Audio");
    ASSERT_NE(screen->actualChapter, nullptr);
    EXPECT_EQ(screen->actualChapter->id(), "s4-1-4");
}

TEST_F(ChapterViewTest, ATitleWithoutDetailsOpensEmptyAndSkipsTheResume) {
    auto bare = Media::initFromScrape("s5", "Sin detalles", "2001", "", "6", "");
    write([&] { database->add(bare); });
    site::recordCurrentSeasonEpisode("s5", std::string("1x1"));
    auto* screen = show<ChapterView>(bare, true);
    EXPECT_EQ(screen->seasonCollectionView->numberOfItemsInSection(0), 0);
    EXPECT_EQ(screen->chapterCollectionView->numberOfItemsInSection(0), 0);
    screen->didSelectItemAt(*screen->chapterCollectionView, {0, 0});
    EXPECT_EQ(sheetOn(*screen), nullptr);
    EXPECT_FALSE(screen->comesFromCurrentSeason);
    site::recordCurrentSeasonEpisode("s5", std::nullopt);
}

TEST_F(ChapterViewTest, RecordedPositionsReadAsTwoIntegers) {
    struct Case {
        std::optional<std::string> text;
        std::int64_t season, episode;
    };
    for (const Case& c : {Case{"2x5", 2, 5}, Case{std::nullopt, 0, 0}, Case{"12x", 12, 0}, Case{"x3", 3, 0},
                          Case{"3xx7", 3, 7}, Case{"ax5", 0, 5}, Case{"2x5b", 2, 0}, Case{"", 0, 0}}) {
        SCOPED_TRACE(c.text.value_or("(none)"));
        EXPECT_EQ(seasonEpisodeNumbers(c.text), std::make_pair(c.season, c.episode));
    }
}

TEST_F(ChapterViewTest, TheResumeGoesToTheRecordedSeasonAndOffersItsEpisodeOnce) {
    struct Case {
        std::optional<std::string> recorded;
        int season;                // index expected in the strip
        std::optional<std::string> episode;  // the sheet's episode, none: no sheet
    };
    const std::vector<Case> cases = {
        {"3x5", 3, "s-res-3-5"},
        {std::nullopt, 0, "s-res-0-0"},  // nothing recorded: season 0, episode 0
        {"2x9", 2, std::nullopt},        // past the last episode: the season, no sheet
        {"7x1", 1, std::nullopt},        // no such season: the screen stays as it opened, on season 1
    };
    auto title = storeFourSeasons("s-res");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recorded.value_or("(none)"));
        site::recordCurrentSeasonEpisode("s-res", c.recorded);
        if (!c.recorded) {
            // Recorded for another title only: nothing for this one.
            site::recordCurrentSeasonEpisode("s-other", std::string("3x5"));
        }
        auto* screen = show<ChapterView>(title, true);
        ASSERT_NE(screen, nullptr);
        EXPECT_FALSE(screen->comesFromCurrentSeason);
        EXPECT_EQ(screen->selectedSeason(), c.season);
        EXPECT_EQ(stripSelection(*screen), (std::vector<ui::IndexPath>{{0, c.season}}));
        auto shownSeason = title->mediaDetails()->temporadas().at(static_cast<std::size_t>(c.season));
        EXPECT_EQ(labelAfterTheQueue(*screen), "Cap\u00edtulos Temporada " + std::to_string(shownSeason->numero()));
        EXPECT_EQ(static_cast<std::size_t>(screen->chapterCollectionView->numberOfItemsInSection(0)),
                  shownSeason->capitulos().count());
        if (!c.episode) {
            EXPECT_EQ(sheetOn(*screen), nullptr);
            EXPECT_EQ(screen->actualChapter, nullptr);
            continue;
        }
        auto* sheet = sheetOn(*screen);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->alertTitle(), "Audio");
        ASSERT_NE(screen->actualChapter, nullptr);
        EXPECT_EQ(screen->actualChapter->id(), *c.episode);

        // Coming back later offers nothing again.
        sheet->pressAction("Cancelar");
        ASSERT_TRUE(testkit::waitUntil([&] { return sheetOn(*screen) == nullptr; }));
        screen->viewDidAppear(false);
        testkit::pumpFor(20ms);
        EXPECT_EQ(sheetOn(*screen), nullptr);
    }
}

TEST_F(ChapterViewTest, TheContinueButtonOfTheDetailsLeadsToTheResume) {
    registerDetailsScenes();
    registerEpisodesScenes();
    auto title = storeFourSeasons("s-res");
    site::recordCurrentSeasonEpisode("s-res", std::string("2x2"));
    DetailsViewController* shown = showDetailsInNavigation(title);
    ASSERT_NE(shown, nullptr);

    // The seasons button: the episodes screen without a resume.
    shown->ShowTemporadasOrEnalcesAction();
    ASSERT_TRUE(testkit::waitUntil([&] { return navigation->viewControllers().size() == 2; }));
    auto* plain = dynamic_cast<ChapterView*>(navigation->viewControllers().back());
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->finalMedia->id(), "s-res");
    testkit::pumpFor(400ms);
    EXPECT_EQ(sheetOn(*plain), nullptr);
    navigation->popViewController(false);
    ASSERT_TRUE(testkit::waitUntil([&] { return navigation->viewControllers().size() == 1; }));

    shown->tappedCurrent();
    ASSERT_TRUE(testkit::waitUntil([&] { return navigation->viewControllers().size() == 2; }));
    auto* resumed = dynamic_cast<ChapterView*>(navigation->viewControllers().back());
    ASSERT_NE(resumed, nullptr);
    ASSERT_TRUE(testkit::waitUntil([&] { return sheetOn(*resumed) != nullptr; }));
    EXPECT_EQ(resumed->actualChapter->id(), "s-res-2-2");
    EXPECT_EQ(resumed->selectedSeason(), 2);
}

// From a series' details, "Ver" and then the episodes screen's "Temporadas" button lead to the
// seasons table of the same series.
TEST_F(ChapterViewTest, TheSeasonsTableIsReachedFromTheDetailsThroughTheEpisodesScreen) {
    registerDetailsScenes();
    registerEpisodesScenes();
    auto title = storeFourSeasons("s-path");
    DetailsViewController* shown = showDetailsInNavigation(title);
    ASSERT_NE(shown, nullptr);

    shown->PlayButton->sendActions(ui::ControlEvent::touchUpInside);
    ASSERT_TRUE(testkit::waitUntil([&] { return navigation->viewControllers().size() == 2; }));
    auto* episodes = dynamic_cast<ChapterView*>(navigation->viewControllers().back());
    ASSERT_NE(episodes, nullptr);

    std::shared_ptr<ui::BarButtonItem> seasons;
    for (const auto& item : episodes->navigationItem().rightBarButtonItems())
        if (item->title() == "Temporadas") seasons = item;
    ASSERT_NE(seasons, nullptr);
    seasons->press();
    ASSERT_TRUE(testkit::waitUntil([&] { return navigation->viewControllers().size() == 3; }));
    auto* table = dynamic_cast<TemporadasYcapitulos*>(navigation->viewControllers().back());
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table->finalMedia, nullptr);
    EXPECT_EQ(table->finalMedia->id(), "s-path");
    EXPECT_EQ(table->numberOfSections(*table->tableView), 4);
}

TEST_F(ChapterViewTest, OpenEpisodeScreensFollowWhatIsStoredWhileTheyAreOpen) {
    auto& api = testkit::FakeMediaApi::shared();
    api.reset();
    auto title = storeSeries("fol", {{1, {1, 2}}, {3, {1}}});
    auto* screen = show<ChapterView>(title);
    ASSERT_NE(screen, nullptr);
    screen->seasonCollectionView->touchItem({0, 1});  // season 3 on screen
    auto table = ui::Storyboard::named(kBoard).instantiate<TemporadasYcapitulos>("TemporadasYcapitulos");
    table->finalMedia = title;
    table->view();
    ASSERT_EQ(table->tableView->numberOfSections(), 2);

    // A media-API record brings season 2 and season 1's E3.
    api.putTitle(testkit::seriesRecord("fol", {{1, {1, 2, 3}}, {2, {1, 2}}}));
    bool answered = false;
    Scrapper::shared().getMedia("fol", [&](bool failed, std::shared_ptr<Media>) {
        EXPECT_FALSE(failed);
        answered = true;
    });
    ASSERT_TRUE(testkit::waitUntil([&] { return answered; }));
    ASSERT_TRUE(testkit::waitUntil([&] { return screen->seasonCollectionView->numberOfItemsInSection(0) == 3; }));
    // Season 3 stays on screen, now third in the strip.
    EXPECT_EQ(screen->selectedSeason(), 2);
    EXPECT_EQ(labelAfterTheQueue(*screen), "Cap\u00edtulos Temporada 3");
    EXPECT_EQ(screen->chapterCollectionView->numberOfItemsInSection(0), 1);
    screen->seasonCollectionView->touchItem({0, 0});
    EXPECT_EQ(screen->chapterCollectionView->numberOfItemsInSection(0), 3);
    EXPECT_EQ(table->tableView->numberOfSections(), 3);
    EXPECT_EQ(table->tableView->numberOfRowsInSection(0), 3);

    // The user's mark on the other screen, stored with a title page's answer, shows here.
    write([&] { episode("fol-1-2")->setVisto(true); });
    site::postTitleStored("fol");
    auto* second = dynamic_cast<ChapterCell*>(screen->chapterCollectionView->cellForItem({0, 1}));
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(testkit::waitUntil([&] { return second->seenBackground && !second->seenBackground->isHidden(); }));
}

TEST_F(ChapterViewTest, AnOpenLinksScreenFollowsItsLinksPage) {
    auto title = storeSeries("lk", {{1, {1}}});
    auto shown = episode("lk-1-1");
    MyMedia::shared().capituloActual = shown;
    auto links = ui::Storyboard::named(kBoard).instantiate<Enlaces>("Enlaces");
    links->finalMedia = title;
    links->view();
    ASSERT_EQ(links->table->numberOfRowsInSection(0), 0);

    // The links page lands after the screen opened.
    bool answered = false;
    db::ThreadSafeReference<Capitulo> reference(shown);
    site::getPage(site->url() + "/aportes/capitulo/lk-1-1", [&](const net::HttpResponse& answer) {
        parseEnlacesPage(answer, reference, site::Account::shared().session(), nullptr, [&](bool failed) {
            EXPECT_FALSE(failed);
            answered = true;
        });
    });
    ASSERT_TRUE(testkit::waitUntil([&] { return answered; }));
    EXPECT_TRUE(testkit::waitUntil([&] { return links->table->numberOfRowsInSection(0) == 3; }));
    MyMedia::shared().capituloActual = nullptr;
}

// The details' continue button follows the marks made on the episodes screen at once: the first
// episode not seen from the current season on, the next season once the current one is seen.
TEST_F(ChapterViewTest, TheContinueButtonFollowsTheMarksOfTheEpisodesScreenAtOnce) {
    registerDetailsScenes();
    registerEpisodesScenes();
    // Season 2 has episodes 1 and 2 seen; the user would go on with 2x3.
    auto title = storeSeries("s-res", {{1, {1, 2}, {1, 2}}, {2, {1, 2, 3}, {1, 2}}, {3, {1, 2}}});
    site::recordCurrentSeasonEpisode("s-res", std::string("2x3"));
    DetailsViewController* shown = showDetailsInNavigation(title);
    ASSERT_NE(shown, nullptr);
    shown->updateContinueButton();
    ASSERT_EQ(shown->SeguirViendoButton->title(), "Seguir viendo\n2x3");

    shown->PlayButton->sendActions(ui::ControlEvent::touchUpInside);
    ASSERT_TRUE(testkit::waitUntil([&] { return navigation->viewControllers().size() == 2; }));
    auto* episodes = dynamic_cast<ChapterView*>(navigation->viewControllers().back());
    ASSERT_NE(episodes, nullptr);
    episodes->didSelectItemAt(*episodes->seasonCollectionView, {0, 1});  // season 2
    const auto toggle = [&](int item) {
        auto* cell = dynamic_cast<ChapterCell*>(episodes->chapterCollectionView->cellForItem({0, item}));
        ASSERT_NE(cell, nullptr);
        cell->seenUnseen->sendActions(ui::ControlEvent::touchUpInside);
        ASSERT_TRUE(testkit::mainQueuePassed());
    };
    const struct {
        int item;
        std::string position;
    } steps[] = {
        {1, "2x2"},  // 2x2 unseen again: back to it
        {1, "2x3"},  // and seen again
        {2, "3x1"},  // 2x3 seen: season 2 is all seen, on to season 3
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.position);
        toggle(step.item);
        EXPECT_EQ(shown->SeguirViendoButton->title(), "Seguir viendo\n" + step.position);
        EXPECT_FALSE(shown->SeguirViendoButton->isHidden());
        EXPECT_EQ(site::currentSeasonEpisode("s-res"), step.position);
    }
    ASSERT_TRUE(testkit::waitUntil([&] { return site->requestsTo("/set/episode/s-res-2-3/seen").size() == 1; }));
    navigation->popViewController(false);
    ASSERT_TRUE(testkit::waitUntil([&] { return navigation->viewControllers().size() == 1; }));
    EXPECT_EQ(shown->SeguirViendoButton->title(), "Seguir viendo\n3x1");
}
