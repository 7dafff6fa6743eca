// The details, episodes and seasons screens at the phone's width and in a 1024-point window:
// their header pictures, texts, strips and grids span the window, also after a resize.

#include "EpisodesFixture.h"

#include "controls/RatingStarsView.h"
#include "model/Artistas.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controls/ScrollView.h"
#include "screens/CapitulosCell.h"
#include "screens/DetailsViewController.h"

using namespace episodes_test;
using namespace std::chrono_literals;

namespace {

constexpr double kPhone = 375;
constexpr double kWide = 1024;

// Four lines at the phone's text width need more than four; at 1024 points they fit in three.
const std::string kSynopsis =
    "Una familia hereda una casa junto al mar y con ella un secreto que nadie quiso contar. "
    "Durante un verano largo, cada habitaci\u00f3n abre una historia distinta y cada vecino "
    "guarda una parte de la verdad sobre lo que ocurri\u00f3 aquella noche de tormenta.";

void expectSpans(const ui::View& view, double left, double right, const std::string& what) {
    EXPECT_DOUBLE_EQ(view.frame().left(), left) << what;
    EXPECT_DOUBLE_EQ(view.frame().right(), right) << what;
}

}  // namespace

class ScreenWidthsTest : public EpisodesTest {
protected:
    // The window at `width` points; the screens re-lay out from the new bounds.
    void resizeWindow(double width) {
        window->setFrame(ui::Rect(0, 0, width, width == kPhone ? 667 : 768));
        testkit::pumpFor(20ms);
    }

    std::shared_ptr<Media> seriesWithCast(const std::string& id) {
        auto title = storeSeries(id, {{1, {1, 2, 3, 4, 5}}});
        write([&] {
            title->mediaDetails()->setSinopsis(kSynopsis);
            for (int i = 0; i < 3; ++i) {
                auto member = Artistas::initFromScrape("Actriz " + std::to_string(i), "", "Como Ana",
                                                       "/a/" + id + "/" + std::to_string(i));
                database->add(member);
                title->mediaDetails()->artistas().append(member);
            }
        });
        return title;
    }

    DetailsViewController* showDetails(const std::shared_ptr<Media>& title) {
        auto screen = std::make_unique<DetailsViewController>();
        screen->finalMedia = title;
        return showInNavigation(std::move(screen));
    }
};

TEST_F(ScreenWidthsTest, DetailsSpanTheWindowAtEveryWidth) {
    auto* screen = showDetails(seriesWithCast("w1"));
    ASSERT_NE(screen, nullptr);
    // Out to the wide window, and back to the phone's width.
    for (double width : {kPhone, kWide, kPhone}) {
        SCOPED_TRACE(width);
        resizeWindow(width);
        ASSERT_DOUBLE_EQ(screen->view()->bounds().width(), width);
        EXPECT_DOUBLE_EQ(screen->scrollView->frame().width(), width);
        expectSpans(*screen->bigImage, 0, width, "cover");
        EXPECT_GE(screen->bigImage->frame().height(), 160);
        for (const auto& [label, name] : {std::pair{screen->titleOutlet.data(), "title"},
                                          std::pair{screen->generoOutlet.data(), "genres"},
                                          std::pair{screen->resumenTextOutlet.data(), "synopsis"}})
            expectSpans(*label, 16, width - 16, name);
        EXPECT_DOUBLE_EQ(screen->fechaOutlet->frame().left(), 16);
        EXPECT_DOUBLE_EQ(screen->duracionOutlet->frame().right(), width - 16);
        EXPECT_DOUBLE_EQ(screen->markButton->frame().right(), width - 16);
        expectSpans(*screen->castStrip, 0, width, "cast strip");
        EXPECT_DOUBLE_EQ(screen->scrollView->contentSize().width(), width);

        // The two buttons share the width, side by side.
        const ui::Rect play = screen->PlayButton->frame();
        const ui::Rect more = screen->moreInfoButton->frame();
        EXPECT_DOUBLE_EQ(play.left(), 16);
        EXPECT_DOUBLE_EQ(more.right(), width - 16);
        EXPECT_DOUBLE_EQ(play.width(), more.width());
        EXPECT_GT(more.left(), play.right());
        EXPECT_LT(more.left() - play.right(), 20);
        // The stack below the buttons keeps its order.
        EXPECT_GE(screen->resumenTextOutlet->frame().top(), play.bottom());
        EXPECT_GE(screen->castStrip->frame().top(), screen->resumenTextOutlet->frame().bottom());
    }
}

TEST_F(ScreenWidthsTest, DetailsKeepTheTitleAndItsButtonsInViewInAShortWindow) {
    auto* screen = showDetails(seriesWithCast("w4"));
    ASSERT_NE(screen, nullptr);
    struct Case {
        double width, height;
        double cover;    // the cover's height from the width alone
        bool shortened;  // made shorter to leave the buttons in view
    };
    const Case cases[] = {{kPhone, 667, 160, false}, {kWide, 768, 300, false}, {kWide, 400, 300, true},
                          {kWide, 300, 300, true},   {320, 400, 160, false},   {kWide, 768, 300, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        window->setFrame(ui::Rect(0, 0, c.width, c.height));
        testkit::pumpFor(20ms);
        const double visible = screen->view()->bounds().height();
        ASSERT_LT(visible, c.height);
        const double cover = screen->bigImage->frame().height();
        if (c.shortened) EXPECT_LT(cover, c.cover);
        else EXPECT_DOUBLE_EQ(cover, c.cover);
        EXPECT_GE(cover, 80);
        // Unscrolled, the title and both buttons are inside the visible part of the screen.
        EXPECT_DOUBLE_EQ(screen->scrollView->contentOffset().y(), 0);
        for (const ui::View* view : {static_cast<const ui::View*>(screen->titleOutlet.data()),
                                     static_cast<const ui::View*>(screen->PlayButton.data()),
                                     static_cast<const ui::View*>(screen->moreInfoButton.data())})
            EXPECT_LE(view->frame().bottom(), visible);
    }
}

TEST_F(ScreenWidthsTest, DetailsOfferMoreSynopsisOnlyWhereTheWidthCutsIt) {
    auto* screen = showDetails(seriesWithCast("w2"));
    ASSERT_NE(screen, nullptr);
    resizeWindow(kPhone);
    EXPECT_FALSE(screen->seeMoreButton->isHidden());
    EXPECT_GE(screen->castStrip->frame().top(), screen->seeMoreButton->frame().bottom());
    resizeWindow(kWide);
    EXPECT_TRUE(screen->seeMoreButton->isHidden());
    EXPECT_GE(screen->castStrip->frame().top(), screen->resumenTextOutlet->frame().bottom());
    resizeWindow(kPhone);
    ASSERT_FALSE(screen->seeMoreButton->isHidden());
    // Once pressed it stays gone at every width.
    screen->seeMoreAction();
    testkit::pumpFor(300ms);
    EXPECT_TRUE(screen->seeMoreButton->isHidden());
    resizeWindow(kWide);
    resizeWindow(kPhone);
    EXPECT_TRUE(screen->seeMoreButton->isHidden());
}

TEST_F(ScreenWidthsTest, EpisodesStripLabelAndGridSpanTheWindow) {
    auto* screen = show<ChapterView>(storeSeries("w3", {{1, {1, 2, 3, 4}}, {2, {1, 2}}}));
    ASSERT_NE(screen, nullptr);
    for (double width : {kPhone, kWide}) {
        SCOPED_TRACE(width);
        resizeWindow(width);
        expectSpans(*screen->seasonCollectionView, 0, width, "season strip");
        expectSpans(*screen->chaptersLabel, 10, width - 10, "season label");
        expectSpans(*screen->chapterCollectionView, 0, width, "episode grid");
        // The first row of episode cells fills the grid between its margins.
        const auto first = screen->chapterCollectionView->frameForItem({0, 0});
        ASSERT_TRUE(first.has_value());
        EXPECT_DOUBLE_EQ(first->left(), 10);
        double rowRight = first->right();
        for (int item = 1; item < 4; ++item) {
            const auto next = screen->chapterCollectionView->frameForItem({0, item});
            ASSERT_TRUE(next.has_value());
            if (next->top() != first->top()) break;
            rowRight = next->right();
        }
        EXPECT_GT(rowRight, width - 10 - 1);
        EXPECT_LE(rowRight, width - 10);
        // The cell lays its buttons out at its own right edge.
        auto* cell = screen->chapterCollectionView->cellForItem({0, 0});
        ASSERT_NE(cell, nullptr);
        EXPECT_DOUBLE_EQ(cell->frame().width(), first->width());
    }
}

TEST_F(ScreenWidthsTest, AWiderWindowBringsBackSeasonsScrolledOutOfTheStripAndANarrowerOneKeepsTheSeasonShown) {
    auto* screen = show<ChapterView>(storeSeries("w5", {{1, {1}}, {2, {1}}, {3, {1}}, {4, {1}}}));
    ASSERT_NE(screen, nullptr);
    resizeWindow(kPhone);
    ui::CollectionView& strip = *screen->seasonCollectionView;
    // At the phone's width the last season is reached by scrolling, as the resume sheet does.
    strip.touchItem({0, 3});
    strip.scrollToItem({0, 3}, ui::ScrollPosition::centeredHorizontally, false);
    ASSERT_GT(strip.contentOffset().x(), 0);
    // In the wide window every season fits, so none may stay scrolled out on the left.
    resizeWindow(kWide);
    EXPECT_DOUBLE_EQ(strip.contentOffset().x(), 0);
    const auto first = strip.frameForItem({0, 0});
    ASSERT_TRUE(first.has_value());
    EXPECT_GE(first->left() - strip.contentOffset().x(), 0);
    // Back at the phone's width, the season whose episodes show is in view, whole.
    resizeWindow(kPhone);
    const auto shown = strip.frameForItem({0, 3});
    ASSERT_TRUE(shown.has_value());
    EXPECT_GE(shown->left(), strip.contentOffset().x());
    EXPECT_LE(shown->right(), strip.contentOffset().x() + strip.frame().width());
    EXPECT_EQ(screen->chaptersLabel->text(), "Cap\u00edtulos Temporada 4");
}

TEST_F(ScreenWidthsTest, EpisodeCellWidthsFromTheGridsWidth) {
    // {grid width, cell width}: one column down to the phone's, then as many as fit.
    const std::vector<std::pair<double, double>> cases{
        {375, 355}, {320, 300}, {739, 719}, {740, 355}, {1024, 497}, {1400, 453}};
    for (const auto& [grid, cell] : cases) EXPECT_DOUBLE_EQ(chapterCellWidth(grid), cell) << grid;
}

TEST_F(ScreenWidthsTest, SeasonsTableRowsAndHeadersSpanTheWindow) {
    auto* screen = show<TemporadasYcapitulos>(storeSeries("w4", {{1, {1, 2, 3}}, {2, {1}}}));
    ASSERT_NE(screen, nullptr);
    for (double width : {kPhone, kWide}) {
        SCOPED_TRACE(width);
        resizeWindow(width);
        ui::TableView& table = *screen->tableView;
        EXPECT_DOUBLE_EQ(table.frame().width(), width);
        auto* cell = dynamic_cast<CapitulosCell*>(table.cellForRow({0, 1}));
        ASSERT_NE(cell, nullptr);
        EXPECT_DOUBLE_EQ(cell->frame().width(), width);
        EXPECT_DOUBLE_EQ(cell->statusImage->frame().right(), width - 15);
        EXPECT_DOUBLE_EQ(cell->capituloTitle->frame().left(), 15);
        EXPECT_GT(cell->capituloTitle->frame().right(), width - 100);
        EXPECT_DOUBLE_EQ(screen->viewForHeaderInSection(table, 1)->frame().width(), width);
    }
}

TEST_F(ScreenWidthsTest, TheBarNamesAFilmWithoutLogoUntilALogoComes) {
    auto film = storeSeries("w5", {});
    write([&] { film->mediaDetails()->setIsSerie(false); });
    auto* screen = showDetails(film);
    ASSERT_NE(screen, nullptr);
    ui::NavigationBar& bar = navigation->navigationBar();
    EXPECT_EQ(bar.shownTitle(), "FARGO");
    // The logo takes the title's place.
    screen->navigationItem().setTitleView(std::make_unique<ui::ImageView>(ui::Rect(0, 0, 120, 40)));
    testkit::pumpFor(10ms);
    EXPECT_EQ(bar.shownTitle(), "");
}
