// The seasons table: sections and rows from the stored seasons, gray headers whose taps only
// write a console line, row texts and seen images, and a tapped episode's "Audio" sheet.

#include "DebugLines.h"
#include "EpisodesFixture.h"

#include "platform/ui/controls/Button.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/core/SystemColors.h"
#include "screens/AudioLanguageSheet.h"
#include "screens/CapitulosCell.h"
#include "screens/LinkCountText.h"
#include "site/StoreChanges.h"

#include <tuple>

using namespace episodes_test;
using namespace std::chrono_literals;

// The helpers used below (storeSeries, show, episode, sheetOn, linksScreen, navigation, click,
// write) come through EpisodesTest or the episodes_test namespace; this fixture adds nothing of
// its own.
class SeasonsTableTest : public EpisodesTest {};

TEST_F(SeasonsTableTest, SectionsRowsAndGrayHeadersFromTheStoredSeasons) {
    // The seasons are stored as 1, 2 and 0, and the table keeps that order: season 0 lands in
    // section 2 under "Extra", and season 2, with no episodes, still gets a section of zero rows.
    auto* screen = show<TemporadasYcapitulos>(
        storeSeries("s1", {{1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}, {2, {}}, {0, {1, 2, 3, 4, 5}}}));
    ASSERT_NE(screen, nullptr);
    ui::TableView& table = *screen->tableView;
    ASSERT_EQ(table.numberOfSections(), 3);
    EXPECT_EQ(table.numberOfRowsInSection(0), 10);
    EXPECT_EQ(table.numberOfRowsInSection(1), 0);
    EXPECT_EQ(table.numberOfRowsInSection(2), 5);
    EXPECT_EQ(screen->titleForHeaderInSection(table, 2), "Extra");

    // Section 1 is the empty season 2, so a header is built even for a section without rows; its
    // tag is the section index.
    auto header = screen->viewForHeaderInSection(table, 1);
    EXPECT_EQ(header->tag(), 1);
    EXPECT_EQ(header->frame().height(), 30);
    EXPECT_EQ(header->frame().width(), table.bounds().width());
    EXPECT_EQ(header->backgroundColor(), ui::systemColor::gray());
    ASSERT_EQ(header->subviews().size(), 1u);
    auto* label = dynamic_cast<ui::Label*>(header->subviews().front());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Temporada 2");
    // The label is inset 5 from the left and 3 from the top. Inside a 30-point header that leaves
    // 30 - 3 = 27 of height, and its right end meets the table's right edge.
    EXPECT_EQ(label->frame(), ui::Rect(5, 3, table.bounds().width() - 5, 27));
    EXPECT_EQ(table.rectForHeaderInSection(1).height(), 30);
    EXPECT_EQ(table.rectForRow({0, 3})->height(), 92);

    // The bar as the screen leaves it, and the base class's Cast button.
    ui::NavigationBar& bar = navigation->navigationBar();
    EXPECT_FALSE(bar.hasBackgroundImage());
    EXPECT_FALSE(bar.hasShadowImage());
    EXPECT_FALSE(bar.isTranslucent());
    EXPECT_EQ(bar.backgroundColor(), QColor("#1F2124"));
    EXPECT_EQ(screen->navigationItem().rightBarButtonItems().size(), 1u);
}

// The title is stored without details, so the screen has no seasons to list.
TEST_F(SeasonsTableTest, ASeriesWithoutDetailsShowsAnEmptyTableAndIgnoresTaps) {
    auto bare = Media::initFromScrape("s2", "Sin detalles", "2001", "", "6", "");
    write([&] { database->add(bare); });
    auto* screen = show<TemporadasYcapitulos>(bare);
    EXPECT_EQ(screen->tableView->numberOfSections(), 0);
    EXPECT_EQ(screen->titleForHeaderInSection(*screen->tableView, 0), "");
    // Tapping row {0, 0} of a table with no sections must neither offer a sheet nor pick an
    // episode.
    screen->didSelectRowAt(*screen->tableView, {0, 0});
    EXPECT_EQ(sheetOn(*screen), nullptr);
    EXPECT_EQ(screen->actualChapter, nullptr);
}

// The rows of a season out of view are read when they come into view, with their texts and
// seen marks, and follow what is stored after the table opened.
TEST_F(SeasonsTableTest, RowsScrolledToShowTheirEpisodesAndFollowTheStore) {
    const std::vector<int> ten = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // The third element lists the seen episodes: season 3 has ten episodes, and only the ninth is
    // seen.
    auto title = storeSeries("s5", {{1, ten}, {2, ten}, {3, ten, {9}}});
    auto* screen = show<TemporadasYcapitulos>(title);
    ui::TableView& table = *screen->tableView;
    ASSERT_EQ(table.numberOfSections(), 3);
    // Thirty rows of 92 points reach past the window, so the last season's cells are not built
    // until they are scrolled into view.
    ASSERT_EQ(table.cellForRow({2, 8}), nullptr);  // out of view: not built
    struct Row {
        int row;
        std::string title, status;
    };
    for (const Row& expected : {Row{8, "Episodio 9", "Visto"}, Row{9, "Episodio 10", "No visto"}}) {
        SCOPED_TRACE(expected.title);
        table.scrollToRow({2, expected.row}, false);
        // Laying out after the scroll builds the cells for the new position before cellForRow asks
        // for them.
        table.layoutIfNeeded();
        auto* cell = dynamic_cast<CapitulosCell*>(table.cellForRow({2, expected.row}));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->capituloTitle->text(), expected.title);
        EXPECT_EQ(cell->status->text(), expected.status);
    }

    // Season 3 gets an eleventh episode and its ninth is marked unseen, stored while the table is open.
    write([&] {
        // The id follows the series-season-episode pattern that episode() reads, and the episode
        // is appended to the stored season "s5T3".
        auto added = Capitulo::initFromScrape("s5-3-11", 3, 11, "Episodio 11", "01/06/2014", "", "", "2");
        database->add(added);
        database->object<Temporada>("s5T3")->capitulos().append(added);
        episode("s5-3-9")->setVisto(false);
    });
    // Posting that the title was stored is what the open table follows; the reload arrives through
    // the event loop, hence the wait.
    site::postTitleStored("s5");
    ASSERT_TRUE(testkit::waitUntil([&] { return table.numberOfRowsInSection(2) == 11; }));
    table.scrollToRow({2, 10}, false);
    table.layoutIfNeeded();
    auto* added = dynamic_cast<CapitulosCell*>(table.cellForRow({2, 10}));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->capituloTitle->text(), "Episodio 11");
    auto* ninth = dynamic_cast<CapitulosCell*>(table.cellForRow({2, 8}));
    ASSERT_NE(ninth, nullptr);
    EXPECT_EQ(ninth->status->text(), "No visto");
    // Selecting the new row must pick the episode added after the table opened.
    screen->didSelectRowAt(table, {2, 10});
    ASSERT_NE(screen->actualChapter, nullptr);
    EXPECT_EQ(screen->actualChapter->id(), "s5-3-11");
    ASSERT_NE(sheetOn(*screen), nullptr);
    // The sheet goes away after the press returns, so the test waits for it before ending.
    sheetOn(*screen)->pressAction("Cancelar");
    ASSERT_TRUE(testkit::waitUntil([&] { return sheetOn(*screen) == nullptr; }));
}

// One link is "1 enlace"; a count the page did not give as a number says nothing.
TEST(LinkCountText, OneLinkIsSingularAndAnUnknownCountSaysNothing) {
    // With capitals set, the text is upper case. "01" reads as the number 1 and is singular. "3 "
    // with a trailing space, "Undefined" and the empty string are not numbers and give no text.
    const std::vector<std::tuple<std::string, bool, std::string>> cases{
        {"1", false, "1 enlace"},   {"2", false, "2 enlaces"}, {"0", false, "0 enlaces"},
        {"12", true, "12 ENLACES"}, {"1", true, "1 ENLACE"},   {"01", false, "1 enlace"},
        {"", false, ""},            {"Undefined", true, ""},   {"3 ", false, ""},
    };
    for (const auto& [count, capitals, text] : cases) EXPECT_EQ(linkCountText(count, capitals), text) << count;
}

TEST_F(SeasonsTableTest, RowTextsSeenImagesAndReuse) {
    // Season 1 has two episodes, and the second is seen.
    auto title = storeSeries("s3", {{1, {1, 2}, {2}}});
    write([&] {
        episode("s3-1-1")->setNumeroEnlaces("");
        // A count of "1" shows as "1 ENLACE" in the expected row, so the cell asks for capitals.
        episode("s3-1-2")->setNumeroEnlaces("1");
    });
    auto* screen = show<TemporadasYcapitulos>(title);
    ui::TableView& table = *screen->tableView;
    struct Row {
        int row;
        std::string title, links, status, image;
    };
    for (const Row& expected : {Row{0, "Episodio 1", "", "No visto", "unseen"},
                                Row{1, "Episodio 2", "1 ENLACE", "Visto", "seen"}}) {
        SCOPED_TRACE(expected.title);
        auto* cell = dynamic_cast<CapitulosCell*>(table.cellForRow({0, expected.row}));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->capituloTitle->text(), expected.title);
        EXPECT_EQ(cell->numeroDeEnlaces->text(), expected.links);
        EXPECT_EQ(cell->status->text(), expected.status);
        EXPECT_EQ(cell->backgroundColor(), QColor("#343535"));
        // The image follows from the main queue.
        ASSERT_TRUE(testkit::waitUntil([&] { return !cell->statusImage->image().isNull(); }));
        // The image is compared with both names, which also proves that the seen and unseen images
        // differ.
        EXPECT_EQ(cell->statusImage->image(), ui::imageNamed(expected.image));
        EXPECT_NE(cell->statusImage->image(), ui::imageNamed(expected.image == "seen" ? "unseen" : "seen"));
    }

    // No episode at all.
    CapitulosCell bare;
    // With no episode, both texts are emptied and the status falls back to "No visto".
    bare.configure(nullptr);
    EXPECT_EQ(bare.capituloTitle->text(), "");
    EXPECT_EQ(bare.numeroDeEnlaces->text(), "");
    EXPECT_EQ(bare.status->text(), "No visto");

    // Cells that come back from reuse with a view tagged 99 over their content show it no
    // more; their own views stay.
    const std::size_t created = table.createdCellCount();
    std::size_t ownViews = 0;
    for (ui::TableViewCell* cell : table.visibleCells()) {
        // Every row's cell is of one kind, so the last count read stands for all of them.
        ownViews = cell->contentView()->subviews().size();
        cell->contentView()->addSubview(std::make_unique<ui::View>())->setTag(99);
    }
    table.reloadData();
    table.layoutIfNeeded();
    // Season 1 has two episodes, so two rows are visible.
    ASSERT_EQ(table.visibleCells().size(), 2u);
    EXPECT_EQ(table.createdCellCount(), created);  // the same cells again
    for (ui::TableViewCell* cell : table.visibleCells()) {
        EXPECT_EQ(cell->contentView()->viewWithTag(99), nullptr);
        EXPECT_EQ(cell->contentView()->subviews().size(), ownViews);
    }
}

TEST_F(SeasonsTableTest, AHeaderTapWritesOneLineAndChangesNothing) {
    auto* screen = show<TemporadasYcapitulos>(storeSeries("s4", {{1, {1}}, {2, {1}}, {3, {1, 2}}}));
    ui::TableView& table = *screen->tableView;
    // The header views exist only after a layout pass, so headerViewForSection would find none
    // before it.
    table.layoutIfNeeded();
    ui::View* header = table.headerViewForSection(2);
    ASSERT_NE(header, nullptr);
    ASSERT_EQ(header->tag(), 2);
    const testkit::DebugLinesOn debugLines;  // the line is a debug line
    testing::internal::CaptureStderr();
    // The click lands on the label and reaches the header, whose tag 2 is the section written as
    // "Tapped: 2".
    click(header->subviews().front(), {10, 10});  // on the label, up to the header
    const std::string console = testing::internal::GetCapturedStderr();
    EXPECT_NE(console.find("Tapped: 2\n"), std::string::npos) << console;
    EXPECT_EQ(sheetOn(*screen), nullptr);
    // A header tap selects no row.
    EXPECT_EQ(table.indexPathForSelectedRow(), std::nullopt);
    EXPECT_EQ(screen->actualChapter, nullptr);
}

TEST_F(SeasonsTableTest, ARowTapOffersTheSheetForItsEpisodeAndAllLinksLeadToTheLinksScreen) {
    auto title = storeSeries("s5", {{1, {1, 2}}, {2, {1, 2, 3}}});
    // A stored link: the choice runs at once, without the links page.
    write([&] {
        // Episode 3 of season 2 is section 1, row 2, because the seasons are stored as 1 and 2 in
        // that order.
        episode("s5-2-3")->enlaces().append(
            Enlace::initFromScrape("openload", "ana", "HD", "Buena", "Espa\u00f1ol", "", site->url() + "/aportes/ver/1"));
    });
    auto* screen = show<TemporadasYcapitulos>(title);
    screen->tableView->touchRow({1, 2});
    auto* sheet = sheetOn(*screen);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->alertTitle(), "Audio");
    ASSERT_NE(screen->actualChapter, nullptr);
    EXPECT_EQ(screen->actualChapter->id(), "s5-2-3");
    // The tapped row stays selected while the sheet is up.
    EXPECT_EQ(screen->tableView->indexPathForSelectedRow(), (ui::IndexPath{1, 2}));

    // Cancelling keeps the episode.
    sheet->pressAction("Cancelar");
    ASSERT_TRUE(testkit::waitUntil([&] { return sheetOn(*screen) == nullptr; }));
    ASSERT_NE(screen->actualChapter, nullptr);
    EXPECT_EQ(screen->actualChapter->id(), "s5-2-3");

    // Tapping again offers the sheet once more for the same episode.
    screen->tableView->touchRow({1, 2});
    ASSERT_NE(sheetOn(*screen), nullptr);
    sheetOn(*screen)->pressAction(kAllLinksChoice);
    ASSERT_TRUE(testkit::waitUntil([&] { return linksScreen() != nullptr; }));
    ASSERT_NE(linksScreen()->finalMedia, nullptr);
    // The links screen is given the series "s5", not the episode chosen in the table.
    EXPECT_EQ(linksScreen()->finalMedia->id(), "s5");
}
