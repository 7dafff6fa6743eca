#include "LoadTimeLimit.h"
#include "ScreenReaderLog.h"
#include "ScreensTest.h"
#include "UiScopes.h"

#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/TabBar.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/controls/SearchBar.h"
#include <QLineEdit>
#include "UserInput.h"
#include "controls/RatingStarsView.h"
#include "screens/CatalogPaging.h"
#include "screens/DetailsViewController.h"
#include "screens/MediaBaseViewController.h"
#include "screens/MediaCollectionViewCell.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

TEST(CatalogPaging, AsksForTheNextPageOnlyNearTheEndOfAGridOfMoreThanFiftyTitles) {
    struct Case {
        int count;
        int index;
        bool locked;
        bool asks;
    };
    const Case cases[] = {
        {50, 49, false, false},  // 50 titles never page
        {51, 32, false, true},   // 51 - 32 = 19: the first item that asks
        {51, 31, false, false},  // 20 from the end
        {51, 50, false, true},   // the last item
        {51, 50, true, false},   // a page on its way, or search answers shown
        {120, 101, false, true}, {120, 100, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wantsNextCatalogPage(c.count, c.index, c.locked), c.asks)
            << c.count << " titles, item " << c.index << (c.locked ? ", locked" : "");
}

// The catalogue tab counting the cells it makes: a grid that is drawn again makes them again.
class CountingCatalogue : public MediaBaseViewController {
public:
    int cellsMade = 0;
    ui::CollectionViewCell* cellForItemAt(ui::CollectionView& grid, ui::IndexPath indexPath) override {
        ++cellsMade;
        return MediaBaseViewController::cellForItemAt(grid, indexPath);
    }
};

std::vector<std::string> numbered(const std::string& prefix, int from, int to) {
    std::vector<std::string> ids;
    for (int i = from; i <= to; ++i) ids.push_back(std::string(prefix).append(std::to_string(i)));
    return ids;
}

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class CatalogueTest : public ScreensTest {
protected:
    MediaBaseViewController* show(int tab = 2) {
        screen = showInTab(ui::Storyboard::named("Main").instantiate<MediaBaseViewController>("Catalogo"), tab);
        return screen;
    }
    std::vector<std::string> gridIds() const {
        std::vector<std::string> ids;
        for (const auto& media : screen->dataSource) ids.push_back(media->id());
        return ids;
    }
    std::vector<std::string> gridTitles() const {
        std::vector<std::string> titles;
        for (const auto& media : screen->dataSource) titles.push_back(media->title());
        return titles;
    }
    void display(int item) {
        ui::CollectionViewCell cell;
        screen->willDisplayCell(*screen->collectionView, cell, ui::IndexPath{0, item});
    }
    // The alert of a load that did not come ("Reintentar"), when it is up.
    ui::AlertController* retryAlert() const {
        return window ? dynamic_cast<ui::AlertController*>(window->topmostViewController()) : nullptr;
    }
    // Until every answer the fakes held back has been written and handled.
    bool heldAnswersHandled() {
        return testkit::waitUntil([&] { return site->server().answering() == 0 && api->server().answering() == 0; }) &&
               testkit::mainQueuePassed() && testkit::titleStoresPassed() && testkit::mainQueuePassed();
    }
    MediaBaseViewController* screen = nullptr;
};

TEST_F(CatalogueTest, LoadsTheFirstPageOnlyAtTabZeroOrTwo) {
    for (int tab : {0, 1, 2, 3}) {
        SCOPED_TRACE(tab);
        site->reset();
        show(tab);
        const bool loads = tab == 0 || tab == 2;
        EXPECT_EQ(screen->title(), loads ? "Catálogo" : "");
        if (loads) {
            // The second screen may show the titles the first one stored before its request arrives.
            ASSERT_TRUE(testkit::waitUntil([&] { return !screen->dataSource.empty(); }));
            EXPECT_TRUE(testkit::waitUntil([&] { return site->requestsTo("/series/top/0").size() == 1u; }));
        } else {
            testkit::pumpFor(200ms);
            EXPECT_TRUE(site->requestsTo("/series/top/0").empty());
            EXPECT_TRUE(screen->dataSource.empty());
        }
        window.reset();
    }
}

TEST_F(CatalogueTest, StoredTitlesShowAtOnceAndTheCastButtonIsTheLastItem) {
    storeCatalogPage(3);
    show();
    EXPECT_EQ(gridTitles(), (std::vector<std::string>{"Serie 0", "Serie 1", "Serie 2"}));
    ASSERT_FALSE(screen->navigationItem().rightBarButtonItems().empty());
    auto* cast = screen->navigationItem().rightBarButtonItems().back()->customView();
    ASSERT_NE(cast, nullptr);
    EXPECT_EQ(cast->frame().size(), ui::Size(24, 24));
    EXPECT_EQ(cast->tintColor(), QColor("#F96805"));
}

// Under the header the grid always shows a whole row of posters: a short window (320 x 400)
// makes them smaller, in the same shape; a tall one keeps the device's size.
TEST_F(CatalogueTest, AShortWindowStillShowsAWholeRowOfPosters) {
    storeCatalogPage(6);
    show();
    const ui::Size phone = *screen->sizeForItemAt(*screen->collectionView, screen->collectionView->layout(), {0, 0});
    const std::pair<double, double> sizes[] = {{320, 400}, {375, 667}, {1024, 768}, {320, 300}};
    for (const auto& [width, height] : sizes) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        window->setFrame(ui::Rect(0, 0, width, height));
        window->layoutIfNeeded();
        testkit::pumpFor(20ms);
        ui::CollectionView& grid = *screen->collectionView;
        const ui::Size item = *screen->sizeForItemAt(grid, grid.layout(), {0, 0});
        EXPECT_LE(item.height(), grid.bounds().height());
        EXPECT_DOUBLE_EQ(item.height(), 2 * item.width());
        if (grid.bounds().height() >= phone.height()) {
            EXPECT_EQ(item, phone);
        }
        auto* first = grid.cellForItem(ui::IndexPath{0, 0});
        ASSERT_NE(first, nullptr);
        EXPECT_LE(first->frame().bottom() - grid.contentOffset().y(), grid.bounds().height());
    }
}

TEST_F(CatalogueTest, AFirstPageThatFailsOffersToTryAgainAndKeepsTheGridAndAnEmptyOneEmptiesIt) {
    storeCatalogPage(2);
    show();
    ASSERT_EQ(screen->dataSource.size(), 2u);
    struct Case {
        const char* what;
        std::string body;
        int status;
        bool fails;  // the retry alert, the grid kept; else the section's empty grid, no alert
        std::string message = "No ha llegado el cat\u00e1logo. Comprueba tu conexi\u00f3n e int\u00e9ntalo de nuevo.";
    };
    const Case cases[] = {
        {"the site fails", "<html><body><div class='media-list'></div></body></html>", 500, true,
         "La web no responde ahora (error 500)."},
        {"a notice in the page's place", site->page("notice.html"), 200, true},
        {"the login form in the page's place", site->page("login.html"), 200, true},
        {"the site's page has no titles", "<html><body><div class='media-list'></div></body></html>", 200, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        site->serveText("/pelis/top/.*", c.body, c.status);
        screen->segmentedControlSeries_o_pelis->setSelectedSegmentIndex(1);
        screen->didChangeSerie_o_peli();
        EXPECT_FALSE(screen->segmentedControlSeries_o_pelis->isEnabled());
        if (c.fails) {
            ui::AlertController* alert = nullptr;
            ASSERT_TRUE(testkit::waitUntil([&] { return (alert = retryAlert()) != nullptr; }));
            EXPECT_EQ(alert->alertTitle(), "No se ha podido cargar");
            EXPECT_EQ(alert->message(), c.message);
            testkit::pumpFor(20ms);
            EXPECT_EQ(screen->dataSource.size(), 2u);
            // Cancelled: the controls name the catalogue the grid shows again.
            ASSERT_TRUE(alert->pressAction("Cancelar"));
            EXPECT_TRUE(testkit::waitUntil([&] { return screen->segmentedControlSeries_o_pelis->selectedSegmentIndex() == 0; }));
            ASSERT_TRUE(testkit::waitUntil([&] { return screen->presentedViewController() == nullptr; }));
        } else {
            ASSERT_TRUE(testkit::waitUntil([&] { return screen->dataSource.empty(); }));
            testkit::pumpFor(50ms);
            EXPECT_EQ(visibleAlert(), nullptr);
        }
        EXPECT_TRUE(screen->segmentedControlSeries_o_pelis->isEnabled());
        closeAlerts();
        testkit::waitUntil([] { return ui::AlertView::visibleAlerts().empty(); });
    }
}

// Each slow load of the catalogue tab with the site held: a section (a type or a section of
// the controls) and a search. Its wait shows; Escape or Alt+Left leaves it, the controls naming
// the catalogue the grid still shows; its answer after that changes nothing on screen; and one
// still held at the time limit says so and loads when tried again. (Each attempt asks for
// another section or text: a late answer is stored, and would answer the next ask at once.)
TEST_F(CatalogueTest, ASlowSectionOrSearchShowsAWaitThatCanBeLeftAndEndsWithRetry) {
    storeCatalogPage(3);
    const std::vector<std::string> stored{"s0", "s1", "s2"};
    show();
    ASSERT_EQ(gridIds(), stored);
    // {type segment, section segment, the site's path, its titles}
    struct Section {
        int type, section;
        const char* path;
        std::vector<std::string> ids;
    };
    const std::vector<Section> sections{{1, 0, "/pelis/top/0", {"p1", "p2"}},
                                        {0, 1, "/series/index/0", {"n1"}},
                                        {0, 2, "/series/all/0", {"a1", "a2"}}};
    for (const auto& section : sections) site->serveTitles(section.path, section.ids);
    site->serveTitles("/search/.*", {"q1"});
    const std::vector<std::string> texts{"x", "y", "z"};
    auto choose = [&](int type, int section) {
        screen->segmentedControlSeries_o_pelis->setSelectedSegmentIndex(type);
        screen->segmentedControlVisto_novedades_todo->setSelectedSegmentIndex(section);
        screen->didChangeVisto_novedades_todo();
    };
    struct Load {
        const char* name;
        std::function<void(std::size_t attempt)> start;
        std::function<std::vector<std::string>(std::size_t attempt)> loaded;  // the grid once loaded
        std::function<void()> undo;                                            // back to the stored page
    };
    const std::vector<Load> loads{
        {"a section", [&](std::size_t n) { choose(sections[n].type, sections[n].section); },
         [&](std::size_t n) { return sections[n].ids; }, [&] { choose(0, 0); }},
        {"a search",
         [&](std::size_t n) {
             screen->searchBar->setText(texts[n]);
             screen->searchBarSearchButtonClicked(*screen->searchBar);
         },
         [&](std::size_t) { return std::vector<std::string>{"q1"}; },
         [&] { screen->searchBarCancelButtonClicked(*screen->searchBar); }},
    };
    const std::vector<std::pair<const char*, std::function<void()>>> ways{
        {"Escape", [&] { testkit::keyClick(*window, Qt::Key_Escape); }},
        {"Alt+Left", [&] { testkit::keyClick(*window, Qt::Key_Left, Qt::AltModifier); }},
    };
    auto holdTheSite = [&] {
        site->pages().close();
        api->answers().close();
    };
    auto letTheSiteAnswer = [&] {
        site->pages().open();
        api->answers().open();
    };
    auto showsTheStoredPage = [&] {
        EXPECT_EQ(gridIds(), stored);
        EXPECT_EQ(screen->segmentedControlSeries_o_pelis->selectedSegmentIndex(), 0);
        EXPECT_EQ(screen->segmentedControlVisto_novedades_todo->selectedSegmentIndex(), 0);
        EXPECT_FALSE(screen->isShowingSearch());
    };
    for (const auto& load : loads) {
        for (std::size_t attempt = 0; attempt < ways.size(); ++attempt) {
            const auto& [way, leave] = ways[attempt];
            SCOPED_TRACE(std::string(load.name) + ", left by " + way);
            holdTheSite();
            load.start(attempt);
            ASSERT_TRUE(testkit::waitUntil([&] { return overlayShown(screen->view()); }));
            leave();
            EXPECT_FALSE(overlayShown(screen->view()));
            EXPECT_TRUE(screen->segmentedControlSeries_o_pelis->isEnabled());
            showsTheStoredPage();
            letTheSiteAnswer();
            ASSERT_TRUE(heldAnswersHandled());
            showsTheStoredPage();
            EXPECT_EQ(retryAlert(), nullptr);
            EXPECT_EQ(visibleAlert(), nullptr);
        }
    }

    testkit::ShortLoadTimeLimit limit(300ms);
    const std::size_t attempt = ways.size();
    for (const auto& load : loads) {
        SCOPED_TRACE(std::string(load.name) + ", held past the time limit");
        holdTheSite();
        load.start(attempt);
        ui::AlertController* alert = nullptr;
        ASSERT_TRUE(testkit::waitUntil([&] { return (alert = retryAlert()) != nullptr; }));
        EXPECT_EQ(alert->alertTitle(), "No se ha podido cargar");
        EXPECT_FALSE(overlayShown(screen->view()));
        letTheSiteAnswer();
        ASSERT_TRUE(heldAnswersHandled());
        showsTheStoredPage();  // the answer came after the wait ended: nothing changes
        ASSERT_TRUE(alert->pressAction("Reintentar"));
        const auto loaded = load.loaded(attempt);
        EXPECT_TRUE(testkit::waitUntil([&] { return gridIds() == loaded; })) << testing::PrintToString(gridIds());
        ASSERT_TRUE(testkit::waitUntil([&] { return !overlayShown(screen->view()); }));
        EXPECT_EQ(retryAlert(), nullptr);
        load.undo();
        ASSERT_TRUE(testkit::waitUntil([&] { return gridIds() == stored; }));
        ASSERT_TRUE(heldAnswersHandled());
    }
}

TEST_F(CatalogueTest, APageTheSiteServesEmptyTakesItsStoredTitlesOutOfTheGrid) {
    // Pages 0 and 1 are stored with 60 titles each. The site's page 1 is now empty (a section
    // that shrank), or its page 0 is (a section the site emptied); the site's pages are held
    // back until the stored ones are shown.
    const auto page0 = numbered("s", 0, 59);
    for (bool firstEmpty : {false, true}) {
        SCOPED_TRACE(firstEmpty ? "the site emptied the section" : "the section shrank to one page");
        site->reset();
        storeCatalogPage(60);
        storeCatalogPage(60, 1, "t");
        if (firstEmpty) site->serveTitles("/series/top/0", {});
        site->serveTitles("/series/top/1", {});
        site->pages().close();
        show();
        ASSERT_EQ(gridIds(), page0);
        if (!firstEmpty) {
            display(45);
            ASSERT_EQ(gridIds(), joined(page0, numbered("t", 0, 59)));  // the stored page 1, at once
        }
        site->pages().open();
        const auto expected = firstEmpty ? std::vector<std::string>{} : page0;
        ASSERT_TRUE(testkit::waitUntil([&] { return gridIds() == expected; }));
        ASSERT_TRUE(testkit::waitUntil([&] { return site->server().answering() == 0; }));
        testkit::pumpFor(100ms);
        EXPECT_EQ(gridIds(), expected);
        EXPECT_EQ(screen->actualPage, 0);
        EXPECT_FALSE(screen->searching);
        EXPECT_EQ(visibleAlert(), nullptr);
        EXPECT_TRUE(screen->segmentedControlSeries_o_pelis->isEnabled());
        window.reset();
    }
}

TEST_F(CatalogueTest, AScreenGoneBeforeItsPageIsStoredIsLeftAloneAndThePageStored) {
    {
        testkit::TitleStoresHeld held;
        show();
        // The site's page and the media API answered; their titles wait on the held store queue.
        ASSERT_TRUE(testkit::waitUntil([&] {
            return site->requestsTo("/series/top/0").size() == 1 && site->server().answering() == 0 &&
                   api->server().answering() == 0;
        }));
        ASSERT_TRUE(testkit::mainQueuePassed());
        EXPECT_TRUE(screen->dataSource.empty());
        window.reset();
        screen = nullptr;
    }
    // The page is stored all the same.
    auto database = db::Database::open();
    ASSERT_TRUE(database);
    EXPECT_TRUE(testkit::waitUntil([&] { return !storedCatalogPage(*database, "CatalogoSeriesMasVistas", 0).empty(); }));
    ASSERT_TRUE(testkit::titleStoresPassed());
}

TEST_F(CatalogueTest, ScrollingNearTheEndAsksForOneNextPageAtATime) {
    storeCatalogPage(51);
    show();
    ASSERT_EQ(screen->dataSource.size(), 51u);
    site->pages().close();
    display(31);
    testkit::pumpFor(100ms);
    EXPECT_TRUE(site->requestsTo("/series/top/1").empty());
    display(32);
    display(40);
    ASSERT_TRUE(testkit::waitUntil([&] { return site->requestsTo("/series/top/1").size() == 1; }));
    EXPECT_TRUE(screen->searching);
    site->pages().open();
    // The site's page 1 brings its titles: appended, the page count grows, paging unlocks.
    ASSERT_TRUE(testkit::waitUntil([&] { return screen->dataSource.size() > 51; }));
    EXPECT_EQ(screen->actualPage, 1);
    EXPECT_FALSE(screen->searching);
    EXPECT_EQ(site->requestsTo("/series/top/1").size(), 1u);
}

TEST_F(CatalogueTest, AFailedNextPageIsSilentAndAskedForAgainOnTheNextScroll) {
    storeCatalogPage(51);
    show();
    site->serveText("/series/top/1", "down", 500);
    display(45);
    ASSERT_TRUE(testkit::waitUntil([&] { return !screen->searching; }));
    testkit::pumpFor(50ms);
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
    EXPECT_EQ(screen->actualPage, 0);
    EXPECT_EQ(screen->dataSource.size(), 51u);
    display(46);
    ASSERT_TRUE(testkit::waitUntil([&] { return site->requestsTo("/series/top/1").size() == 2; }));
}

TEST_F(CatalogueTest, APageAskedForBeforeAChangeOfSectionIsDropped) {
    storeCatalogPage(51);
    show();
    site->pages().close();
    display(40);  // next page of the most viewed, held back
    ASSERT_TRUE(testkit::waitUntil([&] { return site->requestsTo("/series/top/1").size() == 1; }));
    screen->segmentedControlVisto_novedades_todo->setSelectedSegmentIndex(2);
    screen->didChangeVisto_novedades_todo();
    EXPECT_EQ(screen->cuestomVisto_novedades_todo, CatalogSection::todo);
    EXPECT_FALSE(screen->searching);  // the lock goes with the old section
    site->pages().open();
    // The site's "all" page arrives; the held next page of the old section changes nothing.
    ASSERT_TRUE(testkit::waitUntil([&] { return screen->dataSource.size() != 51; }));
    testkit::pumpFor(200ms);
    EXPECT_EQ(screen->actualPage, 0);
    const auto titles = gridTitles();
    EXPECT_TRUE(std::find(titles.begin(), titles.end(), "Serie 0") == titles.end());
}

// A new section, or the other kind, opens at its first row wherever the grid stood: after the
// most viewed was scrolled to the end of its second page, and after the user scrolled the old
// titles while the new section's page was on its way.
TEST_F(CatalogueTest, ANewSectionOrKindStartsAtItsFirstRow) {
    testkit::ManualClock clock;  // an animated scroll would stand still: only a direct one counts
    site->serveTitles("/series/top/0", numbered("a", 1, 60));
    site->serveTitles("/series/top/1", numbered("a", 61, 120));
    site->serveTitles("/series/index/0", numbered("b", 1, 60));
    site->serveTitles("/pelis/index/0", numbered("p", 1, 60));
    show();
    ASSERT_TRUE(testkit::waitUntil([&] { return gridIds().size() == 60; }));
    display(50);
    ASSERT_TRUE(testkit::waitUntil([&] { return gridIds().size() == 120; }));
    ui::CollectionView* grid = screen->collectionView;
    const auto laidOut = [&] {
        testkit::pumpFor(50ms);
        window->layoutIfNeeded();
        grid->layoutIfNeeded();
    };
    laidOut();
    grid->setContentOffset(grid->maximumContentOffset());
    ASSERT_GT(grid->contentOffset().y(), 2000);

    screen->segmentedControlVisto_novedades_todo->setSelectedSegmentIndex(1);
    screen->didChangeVisto_novedades_todo();
    ASSERT_TRUE(testkit::waitUntil([&] { return gridIds() == numbered("b", 1, 60); }));
    laidOut();
    EXPECT_EQ(grid->contentOffset(), grid->minimumContentOffset());

    grid->setContentOffset(ui::Point(0, 600));
    site->pages().close();
    screen->segmentedControlSeries_o_pelis->setSelectedSegmentIndex(1);
    screen->didChangeSerie_o_peli();
    grid->setContentOffset(ui::Point(0, 400));  // the user scrolls the news while the films load
    site->pages().open();
    ASSERT_TRUE(testkit::waitUntil([&] { return gridIds() == numbered("p", 1, 60); }));
    laidOut();
    EXPECT_EQ(grid->contentOffset(), grid->minimumContentOffset());
}

TEST_F(CatalogueTest, MostViewedNewsMostViewedShowsEachWholePageInTheSitesOrderAndPagesOn) {
    // The sections share thirty titles.
    const auto top = numbered("a", 1, 60);
    const auto news = joined(numbered("a", 31, 60), numbered("b", 1, 30));
    site->serveTitles("/series/top/0", top);
    site->serveTitles("/series/index/0", news);
    show();
    ASSERT_TRUE(testkit::waitUntil([&] { return gridIds() == top; }));
    screen->segmentedControlVisto_novedades_todo->setSelectedSegmentIndex(1);
    screen->didChangeVisto_novedades_todo();
    ASSERT_TRUE(testkit::waitUntil([&] { return gridIds() == news; }));
    // Back on the most viewed: its stored page shows at once, whole, before the site answers.
    site->pages().close();
    screen->segmentedControlVisto_novedades_todo->setSelectedSegmentIndex(0);
    screen->didChangeVisto_novedades_todo();
    EXPECT_EQ(gridIds(), top);
    site->pages().open();
    ASSERT_TRUE(testkit::waitUntil([&] { return site->requestsTo("/series/top/0").size() == 2 && site->server().answering() == 0; }));
    testkit::pumpFor(100ms);
    EXPECT_EQ(gridIds(), top);
    display(45);
    ASSERT_TRUE(testkit::waitUntil([&] { return site->requestsTo("/series/top/1").size() == 1; }));
    ASSERT_TRUE(testkit::waitUntil([&] { return screen->actualPage == 1; }));
}

TEST_F(CatalogueTest, TheSitesPageTakesThePlaceOfAStoredOrMediaApiPageAndPagingGoesOn) {
    // 40 of the site's 60 titles, stored earlier or mirrored by the media API; the site's page
    // answers after them.
    const auto site60 = numbered("n", 1, 60);
    const auto first40 = numbered("n", 1, 40);
    for (bool stored : {true, false}) {
        SCOPED_TRACE(stored ? "a stored page" : "a media-API page");
        site->reset();
        api->reset();
        if (stored) {
            StoredTitles titles;
            for (const auto& id : first40) titles.push_back(storeTitle(id, "Guardada " + id));
            write([&] { setStoredCatalogPage(*database, "CatalogoSeriesMasVistas", true, 0, titles); });
        } else {
            write([&] { setStoredCatalogPage(*database, "CatalogoSeriesMasVistas", true, 0, {}); });
            nlohmann::json records = nlohmann::json::array();
            for (const auto& id : first40) records.push_back({{"id", id}, {"title", "API " + id}, {"isSerie", true}});
            api->putCatalogPage("CatalogoSeriesMasVistas", 0, records);
        }
        site->serveTitles("/series/top/0", site60, 400ms);
        show();
        ASSERT_TRUE(testkit::waitUntil([&] { return gridIds() == first40; }));
        display(30);  // 40 titles never page
        ASSERT_TRUE(testkit::waitUntil([&] { return gridIds() == site60; }));
        EXPECT_TRUE(site->requestsTo("/series/top/1").empty());
        display(45);
        ASSERT_TRUE(testkit::waitUntil([&] { return site->requestsTo("/series/top/1").size() == 1; }));
        window.reset();
    }
}

TEST_F(CatalogueTest, AMediaApiPageAfterTheSitesPageChangesNothing) {
    const auto site60 = numbered("n", 1, 60);
    nlohmann::json records = nlohmann::json::array();
    for (const auto& id : numbered("n", 1, 40)) records.push_back({{"id", id}, {"title", "API " + id}, {"isSerie", true}});
    api->putCatalogPage("CatalogoSeriesMasVistas", 0, records);
    site->serveTitles("/series/top/0", site60);
    api->answers().close();
    show();
    ASSERT_TRUE(testkit::waitUntil([&] { return gridIds() == site60; }));
    api->answers().open();
    ASSERT_TRUE(testkit::waitUntil([&] { return api->server().answering() == 0; }));
    testkit::pumpFor(200ms);
    EXPECT_EQ(gridIds(), site60);
}

TEST_F(CatalogueTest, OverlappingPagesShowEachTitleOnce) {
    // The stored page 0 is stale: the site has gained a title, so its page 1 starts with the
    // stored page's last title. Page 0's answer comes before page 1's, or after it.
    const auto stale = numbered("t", 1, 60);
    const auto page0 = joined({"t0"}, numbered("t", 1, 59));
    const auto page1 = numbered("t", 60, 119);
    for (bool page0First : {true, false}) {
        SCOPED_TRACE(page0First ? "page 0 first" : "page 1 first");
        site->reset();
        StoredTitles titles;
        for (const auto& id : stale) titles.push_back(storeTitle(id, "Título " + id));
        write([&] { setStoredCatalogPage(*database, "CatalogoSeriesMasVistas", true, 0, titles); });
        site->serveTitles("/series/top/0", page0, page0First ? 0ms : 600ms);
        site->serveTitles("/series/top/1", page1);
        site->pages().close();
        show();
        ASSERT_EQ(gridIds(), stale);
        site->pages().open();
        if (page0First) {
            ASSERT_TRUE(testkit::waitUntil([&] { return gridIds() == page0; }));
        }
        display(50);
        if (page0First) {
            ASSERT_TRUE(testkit::waitUntil([&] { return gridIds().size() == 120; }));
        } else {
            // Page 1 first: t60 is shown once, on page 0 as stored.
            ASSERT_TRUE(testkit::waitUntil([&] { return gridIds().size() == 119; }));
            EXPECT_EQ(gridIds(), joined(stale, numbered("t", 61, 119)));
            ASSERT_TRUE(testkit::waitUntil([&] { return gridIds().size() == 120; }));
        }
        EXPECT_EQ(gridIds(), joined(page0, page1));
        window.reset();
    }
}

TEST_F(CatalogueTest, TheSitesPageRedrawsTheGridOnlyWhenItChangesAndKeepsItsPlace) {
    for (bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "a changed page" : "the same page");
        storeCatalogPage(60);
        if (changed) {
            // The site has renamed one title.
            auto ids = numbered("s", 0, 59);
            site->serveTitles("/series/top/0", ids, 0ms, [](const std::string& id) {
                return id == "s3" ? std::string("Serie renombrada") : "Serie " + id.substr(1);
            });
        }
        site->pages().close();
        auto* counting = showInTab(std::make_unique<CountingCatalogue>(), 2);
        screen = counting;
        ASSERT_EQ(screen->dataSource.size(), 60u);
        ASSERT_TRUE(testkit::waitUntil([&] { return counting->cellsMade > 0; }));
        screen->collectionView->setContentOffset(ui::Point(0, 300));
        testkit::pumpFor(100ms);
        const int made = counting->cellsMade;
        site->pages().open();
        ASSERT_TRUE(testkit::waitUntil([&] { return site->requestsTo("/series/top/0").size() == 1 && site->server().answering() == 0; }));
        if (changed) {
            // Read, compared and redrawn: how long that takes depends on the machine.
            EXPECT_TRUE(testkit::waitUntil([&] { return counting->cellsMade > made; }));
        } else {
            testkit::pumpFor(200ms);
            EXPECT_EQ(counting->cellsMade, made);
        }
        EXPECT_EQ(screen->collectionView->contentOffset(), ui::Point(0, 300));
        EXPECT_EQ(screen->dataSource.size(), 60u);
        window.reset();
        site->reset();
    }
}

// A cell that scrolls into view shows what was read of its title when the page answered: the
// grid reads nothing from the store while it scrolls, whatever was written there since.
TEST_F(CatalogueTest, CellsScrolledIntoViewShowThePagesTextsWithoutReadingTheStore) {
    storeCatalogPage(60);
    site->pages().close();
    show();
    ASSERT_EQ(screen->dataSource.size(), 60u);
    write([&] {
        auto last = database->object<Media>("s59");
        ASSERT_TRUE(last);
        last->setTitle("Renombrada en el almacén");
        last->setYear("1999");
    });
    auto* grid = screen->collectionView;
    ASSERT_EQ(grid->cellForItem(ui::IndexPath{0, 59}), nullptr);  // below the window
    grid->setContentOffset(grid->maximumContentOffset());
    ASSERT_TRUE(testkit::waitUntil([&] { return grid->cellForItem(ui::IndexPath{0, 59}) != nullptr; }));
    auto* cell = dynamic_cast<MediaCollectionViewCell*>(grid->cellForItem(ui::IndexPath{0, 59}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->title->text(), "Serie 59");
    EXPECT_EQ(cell->year->text(), "2001");
}

TEST_F(CatalogueTest, ASearchShowsEachAnswerAndCancelBringsBackTheListBeforeIt) {
    storeCatalogPage(4);
    storeTitle("s-301", "La casa de papel", "", true, 9);
    show();
    const auto catalogue = gridTitles();
    ASSERT_EQ(catalogue.size(), 4u);
    api->answers().close();
    site->pages().close();

    screen->searchBar->setText("la casa");
    screen->searchBar->pressSearch();
    // The stored match answers at once; the overlay leaves with it.
    EXPECT_EQ(gridTitles(), std::vector<std::string>{"La casa de papel"});
    ASSERT_TRUE(testkit::waitUntil([&] { return !overlayShown(screen->view()); }));
    EXPECT_TRUE(screen->searching);

    site->pages().open();
    ASSERT_TRUE(testkit::waitUntil([&] { return gridTitles().size() > 1; }));
    // Typed with a blank; the blank is encoded once, for the address.
    std::vector<std::string> searches;
    for (const auto& request : site->requests())
        if (request.target.rfind("/search/", 0) == 0) searches.push_back(request.target);
    EXPECT_EQ(searches, std::vector<std::string>{"/search/la%20casa"});

    screen->searchBar->pressCancel();
    EXPECT_EQ(gridTitles(), catalogue);
    EXPECT_FALSE(screen->searching);
    // The media API's answer comes after Cancel: dropped.
    api->answers().open();
    testkit::pumpFor(300ms);
    EXPECT_EQ(gridTitles(), catalogue);
}

// A screen reader hears each answer of a search as it arrives, with its count in the screen's
// words, once (not again as the grid's count change); a search that finds nothing says so.
TEST_F(CatalogueTest, ASearchsResultsAreHeardWithTheirCountAsTheyArrive) {
    storeCatalogPage(4);
    storeTitle("s-301", "La casa de papel", "", true, 9);
    show();
    api->answers().close();
    site->pages().close();
    testkit::ScreenReaderLog reader;
    const auto said = [&](const std::string& text) {
        const auto all = reader.announcements();
        return std::count(all.begin(), all.end(), text);
    };
    screen->searchBar->setText("la casa");
    screen->searchBar->pressSearch();
    ASSERT_TRUE(testkit::waitUntil([&] { return said("1 resultado") == 1; }));
    site->pages().open();
    ASSERT_TRUE(testkit::waitUntil([&] { return gridTitles().size() > 1; }));
    const std::string all = std::to_string(gridTitles().size()) + " resultados";
    EXPECT_TRUE(testkit::waitUntil([&] { return said(all) == 1; }));
    testkit::pumpFor(200ms);
    screen->collectionView->layoutIfNeeded();
    for (const std::string& text : reader.announcements())
        EXPECT_EQ(text.find("elemento"), std::string::npos) << text;

    reader.clear();
    site->serveTitles("/search/.*", {});
    screen->searchBar->setText("zzz");
    screen->searchBar->pressSearch();
    EXPECT_TRUE(testkit::waitUntil([&] { return said("No hay resultados para \u00abzzz\u00bb") == 1; }));
}

TEST_F(CatalogueTest, CancelBeforeAnyAnswerRestoresTheListAndRemovesTheOverlay) {
    storeCatalogPage(3);
    show();
    api->answers().close();
    site->pages().close();
    screen->searchBar->setText("nada");
    screen->searchBar->pressSearch();
    ASSERT_TRUE(testkit::waitUntil([&] { return overlayShown(screen->view()); }));
    screen->searchBar->pressCancel();
    EXPECT_EQ(screen->dataSource.size(), 3u);
    ASSERT_TRUE(testkit::waitUntil([&] { return !overlayShown(screen->view()); }));
    site->pages().open();
    api->answers().open();
    testkit::pumpFor(300ms);
    EXPECT_EQ(screen->dataSource.size(), 3u);
}

TEST_F(CatalogueTest, ASecondSearchKeepsTheListSetAsideByTheFirst) {
    storeCatalogPage(3);
    storeTitle("a1", "Alfa", "", true, 9);
    storeTitle("b1", "Beta", "", true, 9);
    show();
    api->answers().close();
    site->pages().close();
    screen->searchBar->setText("alfa");
    screen->searchBar->pressSearch();
    screen->searchBar->setText("beta");
    screen->searchBar->pressSearch();
    EXPECT_EQ(gridTitles(), std::vector<std::string>{"Beta"});
    screen->searchBar->pressCancel();
    EXPECT_EQ(gridTitles(), (std::vector<std::string>{"Serie 0", "Serie 1", "Serie 2"}));
}

TEST_F(CatalogueTest, ATitleWithStoredDetailsOpensItsDetailsWithoutARequest) {
    storeCatalogPage(3);
    storeDetailsOf("s2");
    show();
    // Nothing the network brings can open it: every answer is held back.
    site->pages().close();
    api->answers().close();
    auto it = std::find_if(screen->dataSource.begin(), screen->dataSource.end(),
                           [](const auto& m) { return m->id() == "s2"; });
    ASSERT_NE(it, screen->dataSource.end());
    screen->collectionView->touchItem(ui::IndexPath{0, static_cast<int>(it - screen->dataSource.begin())});
    ASSERT_NE(openedDetails(*screen, "s2"), nullptr);
    ASSERT_TRUE(testkit::waitUntil([&] { return !overlayShown(screen->view()); }));
}

TEST_F(CatalogueTest, ATitleWithoutStoredDetailsWaitsForTheFirstSourceAndThenOpens) {
    storeCatalogPage(2);
    site->servePage("/t/.*", "title-series.html");
    show();
    site->pages().close();
    api->answers().close();
    screen->collectionView->touchItem(ui::IndexPath{0, 1});
    testkit::pumpFor(200ms);
    EXPECT_EQ(screen->navigationController()->viewControllers().size(), 1u);
    EXPECT_TRUE(overlayShown(screen->view()));
    site->pages().open();  // the title page answers first
    api->answers().open();
    auto* details = openedDetails(*screen, "s1");
    ASSERT_NE(details, nullptr);
    EXPECT_NE(details->finalMedia->mediaDetails(), nullptr);
}

// A second click on a card while its title is on its way opens nothing more: one details
// screen, one Back to leave it.
TEST_F(CatalogueTest, ASecondClickWhileATitleOpensOpensNothingMore) {
    storeCatalogPage(2);
    site->servePage("/t/.*", "title-series.html");
    show();
    site->pages().close();
    api->answers().close();
    screen->collectionView->touchItem(ui::IndexPath{0, 1});
    testkit::pumpFor(20ms);
    screen->collectionView->touchItem(ui::IndexPath{0, 1});
    screen->collectionView->touchItem(ui::IndexPath{0, 2});
    site->pages().open();
    api->answers().open();
    ASSERT_NE(openedDetails(*screen, "s1"), nullptr);
    testkit::pumpFor(300ms);
    EXPECT_EQ(screen->navigationController()->viewControllers().size(), 2u);
}

// A title load the site holds can be left at once: Escape, Alt+Left or the tab bar take the
// wait away, and the answer that comes later opens nothing and shows nothing; the title opens
// again on the next click.
TEST_F(CatalogueTest, AHeldTitleLoadCanBeLeftAndItsLateAnswerOpensNothing) {
    storeCatalogPage(4);
    site->servePage("/t/.*", "title-series.html");
    show();
    const std::vector<std::pair<const char*, std::function<void()>>> ways{
        {"Escape", [&] { testkit::keyClick(*window, Qt::Key_Escape); }},
        {"Alt+Left", [&] { testkit::keyClick(*window, Qt::Key_Left, Qt::AltModifier); }},
        {"another tab and back",
         [&] {
             tabBar->tabBar().onSelect(3);
             tabBar->tabBar().onSelect(2);
         }},
    };
    int item = 0;
    for (const auto& [name, leave] : ways) {
        SCOPED_TRACE(name);
        const std::string id = std::string("s").append(std::to_string(++item));
        site->pages().close();
        api->answers().close();
        screen->collectionView->touchItem(ui::IndexPath{0, item});
        ASSERT_TRUE(testkit::waitUntil([&] { return overlayShown(screen->view()); }));
        leave();
        EXPECT_FALSE(overlayShown(screen->view()));
        EXPECT_EQ(tabBar->selectedIndex(), 2);

        site->pages().open();
        api->answers().open();
        // The late answer stores the title's details; then it reaches the screen, which drops it.
        ASSERT_TRUE(testkit::waitUntil([&] {
            auto stored = database->object<Media>(id);
            return stored && stored->mediaDetails() != nullptr;
        }));
        ASSERT_TRUE(testkit::mainQueuePassed());
        ASSERT_TRUE(testkit::mainQueuePassed());
        EXPECT_EQ(screen->navigationController()->viewControllers().size(), 1u);
        EXPECT_FALSE(overlayShown(screen->view()));
        EXPECT_EQ(visibleAlert(), nullptr);
        EXPECT_EQ(screen->presentedViewController(), nullptr);

        // Nothing is under way any more: the next click opens the title.
        screen->collectionView->touchItem(ui::IndexPath{0, item});
        ASSERT_NE(openedDetails(*screen, id), nullptr);
        screen->navigationController()->popViewController(false);
        testkit::pumpFor(20ms);
    }
}

// A title whose details cannot be had opens no empty details screen: it says it could not be
// loaded, and trying again opens it once the site answers.
TEST_F(CatalogueTest, ATitleThatCannotBeLoadedSaysSoAndCanBeTriedAgain) {
    storeCatalogPage(2);
    site->servePage("/t/.*", "title-series.html", 503);
    show();
    site->pages().close();
    api->answers().close();
    screen->collectionView->touchItem(ui::IndexPath{0, 1});
    ASSERT_TRUE(testkit::waitUntil([&] { return overlayShown(screen->view()); }));
    // The site holds the page: the wait goes on, nothing opens.
    ASSERT_TRUE(testkit::mainQueuePassed());
    EXPECT_EQ(screen->navigationController()->viewControllers().size(), 1u);
    site->pages().open();  // the page fails, and the media API does not know the title
    api->answers().open();
    ui::AlertController* alert = nullptr;
    ASSERT_TRUE(testkit::waitUntil([&] {
        alert = dynamic_cast<ui::AlertController*>(screen->presentedViewController());
        return alert != nullptr;
    }));
    EXPECT_EQ(alert->alertTitle(), "No se ha podido cargar");
    EXPECT_NE(alert->message().find("Serie 1"), std::string::npos);
    ASSERT_EQ(alert->actions().size(), 2u);
    EXPECT_EQ(alert->actions()[0].title, "Reintentar");
    EXPECT_EQ(alert->actions()[1].title, "Cancelar");
    EXPECT_EQ(screen->navigationController()->viewControllers().size(), 1u);
    EXPECT_TRUE(testkit::waitUntil([&] { return !overlayShown(screen->view()); }));

    site->servePage("/t/.*", "title-series.html");
    ASSERT_TRUE(alert->pressAction("Reintentar"));
    auto* details = openedDetails(*screen, "s1");
    ASSERT_NE(details, nullptr);
    EXPECT_NE(details->finalMedia->mediaDetails(), nullptr);
}

TEST_F(CatalogueTest, ATitleThatIsNoLongerStoredEndsWithTheErrorAlert) {
    storeCatalogPage(2);
    show();
    // A title that was never stored cannot cross to the details load.
    screen->dataSource.insert(screen->dataSource.begin(), Media::initFromScrape("x", "Suelto", "", "", "", ""));
    screen->collectionView->reloadData();
    screen->collectionView->touchItem(ui::IndexPath{0, 0});
    ASSERT_TRUE(testkit::waitUntil([] { return visibleAlert() != nullptr; }));
    EXPECT_EQ(visibleAlert()->title(), "Error");
    ASSERT_TRUE(testkit::waitUntil([&] { return !overlayShown(screen->view()); }));
    EXPECT_EQ(screen->navigationController()->viewControllers().size(), 1u);
}

TEST_F(CatalogueTest, TwoTitlesSharingAPersonShowTheirOwnCharacters) {
    storeCatalogPage(3);
    // One person on three titles: on the site's pages of s0 and s1, and in the media API's
    // record of s2, whose page fails.
    const std::string person = site->url() + "/star/lucia-brey";
    const std::string page = site->page("title-series.html");
    const std::string pageCharacter = "<div class=\"text-sub\">Carmen</div>";
    ASSERT_NE(page.find(pageCharacter), std::string::npos);
    for (const auto& [id, character] : {std::pair{"s0", "Como Teresa"}, std::pair{"s1", "Como Adela"}}) {
        std::string body = page;
        body.replace(body.find(pageCharacter), pageCharacter.size(), "<div class=\"text-sub\">" + std::string(character) + "</div>");
        site->server().route("GET", std::string("/t/") + id, [body](const httplib::Request&, httplib::Response& res) {
            res.set_content(body, "text/html; charset=utf-8");
        });
    }
    site->servePage("/t/s2", "error-page.html", 404);
    api->putTitle({{"id", "s2"}, {"title", "Serie 2"}, {"year", "2001"}, {"poster", ""}, {"rating", "7"},
                   {"href", site->url() + "/t/s2"}, {"status", ""}, {"isSerie", true}, {"catalogPage", 0},
                   {"mediaDetails",
                    {{"id", "s2"}, {"sinopsis", ""}, {"cover", ""}, {"fecha", ""}, {"duracion", ""}, {"isSerie", true},
                     {"href", ""}, {"genero", nlohmann::json::array()}, {"imdb", ""}, {"thetvdb", ""}, {"themoviedb", ""},
                     {"enlaces", nlohmann::json::array()}, {"temporadas", nlohmann::json::array()},
                     {"artistas", {{{"nombre", "Luc\u00eda Brey"}, {"interpreta", "Como Julia"}, {"imagen", ""},
                                    {"href", person}}}}}}});
    show();

    // Opens title `id` from the grid and reads what its cast strip and the member's sheet say
    // about the person; back to the grid afterwards.
    auto visit = [&](const std::string& id) -> std::pair<std::string, std::string> {
        auto it = std::find_if(screen->dataSource.begin(), screen->dataSource.end(),
                               [&](const auto& m) { return m->id() == id; });
        if (it == screen->dataSource.end()) return {"not in the grid", ""};
        // The failing page of s2 is held back until the screen has been read, so that the
        // media API's record is what opens it.
        site->pages().close();
        screen->collectionView->touchItem(ui::IndexPath{0, static_cast<int>(it - screen->dataSource.begin())});
        auto* details = dynamic_cast<DetailsViewController*>(openedDetails(*screen, id));
        if (!details) {
            site->pages().open();
            return {"not opened", ""};
        }
        std::pair<std::string, std::string> seen{"not in the cast", ""};
        auto d = details->finalMedia->mediaDetails();
        for (int item = 0; d && item < details->numberOfItemsInSection(*details->castStrip, 0); ++item) {
            if (d->artistas()[static_cast<std::size_t>(item)]->href() != person) continue;
            auto* cell = dynamic_cast<ArtistaCell*>(details->cellForItemAt(*details->castStrip, {0, item}));
            seen.first = cell ? cell->interpreta->text() : "no cell";
            details->didSelectItemAt(*details->castStrip, {0, item});
            if (auto* sheet = dynamic_cast<ui::AlertController*>(details->presentedViewController())) {
                seen.second = sheet->message();
                sheet->pressAction("Salir");
                testkit::waitUntil([&] { return details->presentedViewController() == nullptr; });
            }
        }
        screen->navigationController()->popViewController(false);
        testkit::waitUntil([&] { return screen->navigationController()->viewControllers().size() == 1; });
        // Both sources of the visit store what they bring before the next one.
        site->pages().open();
        testkit::waitUntil([&] { return site->server().answering() == 0 && api->server().answering() == 0; });
        testkit::pumpFor(100ms);
        return seen;
    };
    using Seen = std::pair<std::string, std::string>;
    const Seen teresa{"Como Teresa", "Interpreta el papel de Teresa"};
    const Seen adela{"Como Adela", "Interpreta el papel de Adela"};
    const Seen julia{"Como Julia", "Interpreta el papel de Julia"};
    EXPECT_EQ(visit("s0"), teresa);
    EXPECT_EQ(visit("s1"), adela);
    EXPECT_EQ(visit("s2"), julia);
    // Visited again, with their details stored, each still shows its own.
    EXPECT_EQ(visit("s0"), teresa);
    EXPECT_EQ(visit("s2"), julia);
    EXPECT_EQ(visit("s1"), adela);
}

}  // namespace

// The keyboard alone: Tab through the catalogue in reading order, the arrows to a poster,
// Return opens it; the details screen starts on "Ver" and Tab goes through it in reading
// order; Escape goes back, to the poster it was opened from.
TEST_F(CatalogueTest, TheKeyboardOpensAPosterAndEscapeComesBackToIt) {
    storeCatalogPage(3);
    storeDetailsOf("s1");
    show();
    ASSERT_TRUE(testkit::mainQueuePassed());
    ASSERT_FALSE(screen->navigationItem().rightBarButtonItems().empty());
    QWidget* cast = screen->navigationItem().rightBarButtonItems().back()->customView();
    QWidget* search = screen->searchBar->textField()->editor();
    QWidget* tabs = &tabBar->tabBar();
    const auto searchButtons = screen->searchBar->findChildren<ui::Button*>();
    ASSERT_EQ(searchButtons.size(), 1u);
    QWidget* cancel = searchButtons.front();
    // The screen starts in its first control below the navigation bar: the search field.
    EXPECT_EQ(window->focusWidget(), search);
    const std::vector<QWidget*> order = {cancel,
                                         screen->segmentedControlSeries_o_pelis,
                                         screen->segmentedControlVisto_novedades_todo,
                                         screen->collectionView,
                                         tabs,
                                         cast,
                                         search};
    for (QWidget* expected : order) {
        testkit::keyClick(*window, Qt::Key_Tab);
        EXPECT_EQ(window->focusWidget(), expected);
    }
    for (int i = 0; i < 4; ++i) testkit::keyClick(*window, Qt::Key_Tab);
    ASSERT_EQ(window->focusWidget(), screen->collectionView);

    // Nothing the network brings is needed to open it: every answer is held back.
    site->pages().close();
    api->answers().close();
    testkit::keyClick(*window, Qt::Key_Right);
    ASSERT_EQ(screen->collectionView->focusedItem(), (ui::IndexPath{0, 1}));
    ASSERT_EQ(screen->dataSource[1]->id(), "s1");
    testkit::keyClick(*window, Qt::Key_Return);
    auto* details = dynamic_cast<DetailsViewController*>(openedDetails(*screen, "s1"));
    ASSERT_NE(details, nullptr);
    ASSERT_TRUE(testkit::waitUntil([&] { return details->hasAppeared() && window->focusWidget() == details->PlayButton; }));

    // Its Tab order: the buttons, the cast strip, the tab bar, then the navigation bar's back
    // and Cast buttons, the stars and "Marcar".
    ui::NavigationBar& bar = screen->navigationController()->navigationBar();
    const auto barButtons = bar.findChildren<ui::Button*>(Qt::FindDirectChildrenOnly);
    ui::Button* back = nullptr;
    for (ui::Button* b : barButtons)
        if (b->isVisible() && b->currentTitle() != "") back = b;
    ASSERT_NE(back, nullptr);
    ASSERT_FALSE(details->navigationItem().rightBarButtonItems().empty());
    const std::vector<QWidget*> detailsOrder = {details->moreInfoButton,
                                                tabs,
                                                back,
                                                details->navigationItem().rightBarButtonItems().back()->customView(),
                                                details->RatingStars,
                                                details->markButton,
                                                details->PlayButton};
    for (QWidget* expected : detailsOrder) {
        testkit::keyClick(*window, Qt::Key_Tab);
        EXPECT_EQ(window->focusWidget(), expected);
    }

    testkit::keyClick(*window, Qt::Key_Escape);
    ASSERT_TRUE(testkit::waitUntil([&] { return screen->navigationController()->viewControllers().size() == 1; }));
    ASSERT_TRUE(testkit::waitUntil([&] { return window->focusWidget() == screen->collectionView; }));
    EXPECT_EQ(screen->collectionView->focusedItem(), (ui::IndexPath{0, 1}));
    EXPECT_EQ(window->focusRing()->target(), screen->collectionView->cellForItem(ui::IndexPath{0, 1}));
}

// The keyboard after a search sent with Return: results take it on their first item, where
// the arrows and Return act; a search that finds nothing says so and gives it back to the
// search field, whose next keys go on editing the words; a search left with Escape leaves it
// on the list brought back.
TEST_F(CatalogueTest, AfterASearchSentWithReturnTheKeyboardIsOnWhatTheGridShows) {
    storeCatalogPage(3);
    storeTitle("l1", "Lima", "", true, 9);
    storeTitle("l2", "La lima", "", true, 9);
    storeDetailsOf("l1");
    storeDetailsOf("l2");
    site->serveTitles("/search/.*", {});
    show();
    ASSERT_TRUE(testkit::mainQueuePassed());
    ui::CollectionView* grid = screen->collectionView;
    ui::TextField* field = screen->searchBar->textField();
    // The note shown over the grid, "" when none.
    const auto gridNote = [&]() -> std::string {
        auto* note = screen->view()->findChild<ui::Label*>("catalogueEmptyNote");
        return note && note->isVisible() ? note->text() : "";
    };
    struct Case {
        const char* name;
        const char* text;
        bool fromTheCatalogue;       // else from the grid the last search left (empty)
        bool holdTheSite;            // the search's answers never come: Escape leaves its wait
        std::size_t shown;           // titles in the grid afterwards
        bool onGrid;                 // else in the search field
        const char* note;
    };
    const Case cases[] = {
        {"two results", "lima", true, false, 2, true, ""},
        {"no result", "sol", true, false, 0, false, "No hay resultados para \u00absol\u00bb"},
        {"two results after none", "lima", false, false, 2, true, ""},
        {"a stalled search left with Escape", "zzz", true, true, 3, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fromTheCatalogue && screen->isShowingSearch()) screen->searchBar->pressCancel();
        field->setText("");
        field->editor()->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(testkit::mainQueuePassed());
        if (c.holdTheSite) {
            site->pages().close();
            api->answers().close();
        }
        testkit::typeText(*window, c.text);
        testkit::keyClick(*window, Qt::Key_Return);
        if (c.holdTheSite) {
            ASSERT_TRUE(testkit::waitUntil([&] { return overlayShown(screen->view()); }));
            testkit::keyClick(*window, Qt::Key_Escape);
        }
        ASSERT_TRUE(testkit::waitUntil([&] {
            return screen->dataSource.size() == c.shown && !overlayShown(screen->view()) &&
                   (!c.holdTheSite || !screen->isShowingSearch());
        }));
        if (!c.holdTheSite) {
            ASSERT_TRUE(heldAnswersHandled());
        }
        EXPECT_EQ(gridNote(), c.note);
        if (c.onGrid) {
            EXPECT_EQ(window->focusWidget(), grid);
            EXPECT_EQ(grid->focusedItem(), (ui::IndexPath{0, 0}));
            EXPECT_EQ(window->focusRing()->target(), grid->cellForItem(ui::IndexPath{0, 0}));
            testkit::keyClick(*window, Qt::Key_Right);
            EXPECT_EQ(grid->focusedItem(), (ui::IndexPath{0, 1}));
            // Letters typed now are not the search's.
            testkit::typeText(*window, "q");
            EXPECT_EQ(field->text(), c.text);
        } else {
            EXPECT_EQ(window->focusWidget(), field->editor());
            EXPECT_EQ(window->focusRing()->target(), field);
            testkit::typeText(*window, "a");
            EXPECT_EQ(field->text(), std::string(c.text) + "a");
        }
        site->pages().open();
        api->answers().open();
        ASSERT_TRUE(heldAnswersHandled());
    }
    // Return on a result opens it.
    screen->searchBar->pressCancel();
    field->setText("");
    field->editor()->setFocus(Qt::TabFocusReason);
    testkit::typeText(*window, "lima");
    testkit::keyClick(*window, Qt::Key_Return);
    ASSERT_TRUE(testkit::waitUntil([&] { return screen->dataSource.size() == 2u && window->focusWidget() == grid; }));
    const std::string first = screen->dataSource[0]->id();
    testkit::keyClick(*window, Qt::Key_Return);
    EXPECT_NE(openedDetails(*screen, first), nullptr);
}
