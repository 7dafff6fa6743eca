#include "EventLoop.h"
#include "PaintCounter.h"
#include "UiScopes.h"
#include "UserInput.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/PickerView.h"
#include "platform/ui/controls/ScrollIndicators.h"
#include "platform/ui/controllers/TableViewController.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace {

class TitleCell : public ui::CollectionViewCell {
public:
    TitleCell() { title = contentView()->addSubview(std::make_unique<ui::Label>(ui::Rect(0, 0, 100, 20))); }
    void prepareForReuse() override { ++reuses; }
    ui::Label* title;
    int reuses = 0;
};

// A grid of numbered titles, three to a row.
class Titles : public ui::CollectionViewDataSource, public ui::CollectionViewDelegate {
public:
    int count = 10000;
    int asked = 0;
    std::vector<ui::IndexPath> selected;
    int numberOfItemsInSection(ui::CollectionView&, int) override { return count; }
    ui::CollectionViewCell* cellForItemAt(ui::CollectionView& view, ui::IndexPath p) override {
        ++asked;
        auto* cell = view.dequeue<TitleCell>("MediaCell", p);
        cell->title->setText("Title " + std::to_string(p.item));
        return cell;
    }
    void didSelectItemAt(ui::CollectionView&, ui::IndexPath p) override { selected.push_back(p); }
};

ui::FlowLayout grid() {
    ui::FlowLayout layout;
    layout.itemSize = ui::Size(110, 220);
    layout.minimumLineSpacing = 10;
    layout.minimumInteritemSpacing = 5;
    layout.sectionInset = {5, 5, 5, 5};
    return layout;
}

// The grid of numbered titles in a window on screen, its first cells made.
struct ShownTitleGrid {
    Titles titles;
    ui::CollectionView view{ui::Rect(0, 0, 375, 600), grid()};
    ShownTitleGrid() {
        view.registerClass<TitleCell>("MediaCell");
        view.setDataSource(&titles);
        view.setDelegate(&titles);
        view.show();
        QCoreApplication::sendPostedEvents();
    }
};

}  // namespace

TEST(CollectionView, TenThousandItemsMakeOnlyVisibleCellsAndReuseThem) {
    Titles titles;
    ui::CollectionView view(ui::Rect(0, 0, 375, 600), grid());
    view.registerClass<TitleCell>("MediaCell");
    view.setDataSource(&titles);
    view.setDelegate(&titles);
    EXPECT_EQ(titles.asked, 0);  // cells come at the next layout pass
    QCoreApplication::sendPostedEvents();

    // Rows of 230 points: rows 0, 1 and 2 reach into 600 points, three items each.
    EXPECT_EQ(view.visibleCells().size(), 9u);
    EXPECT_EQ(view.createdCellCount(), 9u);
    EXPECT_EQ(view.numberOfItemsInSection(0), 10000);
    EXPECT_GT(view.contentSize().height(), 3333 * 230.0);
    ASSERT_NE(view.cellForItem({0, 4}), nullptr);
    EXPECT_EQ(static_cast<TitleCell*>(view.cellForItem({0, 4}))->title->text(), "Title 4");
    EXPECT_EQ(view.cellForItem(ui::IndexPath{0, 9}), nullptr);

    // Scroll through the whole grid: the cells that left are handed out again.
    for (double y = 0; y < view.contentSize().height(); y += 300) view.setContentOffset(ui::Point(0, y));
    EXPECT_LE(view.createdCellCount(), 12u);
    view.scrollToItem({0, 9999}, ui::ScrollPosition::bottom, false);
    auto* last = static_cast<TitleCell*>(view.cellForItem({0, 9999}));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->title->text(), "Title 9999");
    EXPECT_GT(last->reuses, 0);
    EXPECT_LE(view.createdCellCount(), 12u);
    std::set<ui::IndexPath> shown;
    for (auto p : view.indexPathsForVisibleItems()) shown.insert(p);
    EXPECT_TRUE(shown.count({0, 9999}));
    EXPECT_LE(shown.size(), 9u);

    // A reload with fewer items reuses the same cells.
    titles.count = 4;
    view.setContentOffset(ui::Point(0, 0));
    view.reloadData();
    EXPECT_EQ(view.visibleCells().size(), 4u);
    EXPECT_LE(view.createdCellCount(), 12u);

    view.touchItem({0, 2});
    EXPECT_EQ(titles.selected, (std::vector<ui::IndexPath>{ui::IndexPath{0, 2}}));
    EXPECT_TRUE(view.cellForItem({0, 2})->isSelected());
}

// A scroll or a reload hands the cells out again in one pass: a cell that stays on screen, with
// another item or the same, is not hidden and shown again on the way (each show of a hidden
// subview costs a round trip to the window system while the pointer is over the window), and a
// cell no longer needed is hidden once.
TEST(CollectionView, ACellThatStaysOnScreenIsNotHiddenAndShownAgain) {
    ShownTitleGrid shown;
    Titles& titles = shown.titles;
    ui::CollectionView& view = shown.view;
    ASSERT_EQ(view.visibleCells().size(), 9u);

    struct Toggles : QObject {
        std::map<const QObject*, std::vector<QEvent::Type>> seen;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
                seen[watched].push_back(event->type());
            return false;
        }
    } toggles;
    const auto watchCells = [&] {
        toggles.seen.clear();
        for (TitleCell* cell : view.findChildren<TitleCell*>()) cell->installEventFilter(&toggles);
    };

    watchCells();
    view.reloadData();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(view.visibleCells().size(), 9u);
    EXPECT_TRUE(toggles.seen.empty()) << "a reload of the same items";

    // One row down: the first row's cells show the row that came into view.
    watchCells();
    const std::vector<ui::CollectionViewCell*> before = view.visibleCells();
    view.setContentOffset(ui::Point(0, 230));
    ASSERT_TRUE(view.cellForItem({0, 9}));
    EXPECT_EQ(static_cast<TitleCell*>(view.cellForItem({0, 9}))->title->text(), "Title 9");
    EXPECT_EQ(view.cellForItem({0, 0}), nullptr);
    EXPECT_LE(view.createdCellCount(), 9u);
    EXPECT_TRUE(toggles.seen.empty()) << "a scroll by a row";
    for (ui::CollectionViewCell* cell : before) EXPECT_TRUE(cell->isVisible());

    // Fewer items: the cells left over are hidden, each once; the others stay as they were.
    watchCells();
    titles.count = 4;
    view.setContentOffset(ui::Point(0, 0));
    view.reloadData();
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(view.visibleCells().size(), 4u);
    int hidden = 0;
    for (TitleCell* cell : view.findChildren<TitleCell*>()) {
        const auto& seen = toggles.seen[cell];
        if (cell->isVisible()) {
            EXPECT_TRUE(seen.empty());
        } else {
            EXPECT_EQ(seen, std::vector<QEvent::Type>{QEvent::HideToParent});
            ++hidden;
        }
    }
    EXPECT_EQ(hidden, 5);
}

// A reload (a page added to a grid, the same titles or more) gives each item that stays in view
// the cell that showed it, whose picture and texts are made for it already; a scroll still hands
// the cells that left to the items that came.
TEST(CollectionView, AReloadGivesEachItemBackTheCellThatShowedIt) {
    ShownTitleGrid shown;
    ui::CollectionView& view = shown.view;
    const auto cellsByItem = [&] {
        std::map<int, ui::CollectionViewCell*> cells;
        for (auto p : view.indexPathsForVisibleItems()) cells[p.item] = view.cellForItem(p);
        return cells;
    };
    view.setContentOffset(ui::Point(0, 460));
    const auto before = cellsByItem();
    ASSERT_EQ(before.size(), 9u);
    for (int count : {10000, 20000}) {
        shown.titles.count = count;
        view.reloadData();
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(cellsByItem(), before) << count << " items";
    }
    view.setContentOffset(ui::Point(0, 690));
    EXPECT_EQ(static_cast<TitleCell*>(view.cellForItem({0, 15}))->title->text(), "Title 15");
    EXPECT_LE(view.createdCellCount(), 12u);
}

// A next page added at the end lays out only the new items (and the last line they join), to
// the places a whole layout gives them, and the cells shown stay; fewer items than laid out
// lay the grid out anew.
TEST(CollectionView, ItemsAddedAtTheEndAreLaidOutAloneAndTheShownCellsStay) {
    struct SizedTitles : Titles {
        int sized = 0;
        std::optional<ui::Size> sizeForItemAt(ui::CollectionView&, const ui::FlowLayout&, ui::IndexPath) override {
            ++sized;
            return ui::Size(110, 220);
        }
    } titles;
    titles.count = 61;  // twenty rows of three and one title
    ui::CollectionView view{ui::Rect(0, 0, 375, 600), grid()};
    view.registerClass<TitleCell>("MediaCell");
    view.setDataSource(&titles);
    view.setDelegate(&titles);
    view.show();
    QCoreApplication::sendPostedEvents();
    view.setContentOffset(view.maximumContentOffset());
    QCoreApplication::sendPostedEvents();
    std::map<int, ui::CollectionViewCell*> shown;
    std::map<int, int> reusesBefore;
    for (auto p : view.indexPathsForVisibleItems()) {
        shown[p.item] = view.cellForItem(p);
        reusesBefore[p.item] = static_cast<TitleCell*>(shown[p.item])->reuses;
    }
    ASSERT_TRUE(shown.count(60));
    const double heightBefore = view.contentSize().height();

    titles.sized = 0;
    titles.asked = 0;
    titles.count = 121;
    view.appendedItems();
    EXPECT_EQ(titles.sized, 61);  // the sixty new titles and the one of the last line
    EXPECT_EQ(view.numberOfItemsInSection(0), 121);
    for (auto [item, cell] : shown) {
        EXPECT_EQ(view.cellForItem({0, item}), cell) << item;
        EXPECT_EQ(static_cast<TitleCell*>(cell)->reuses, reusesBefore[item]) << item;
    }
    EXPECT_GT(view.contentSize().height(), heightBefore + 19 * 230);
    std::vector<ui::Rect> appended;
    for (int i = 0; i < 121; ++i) appended.push_back(view.frameForItem({0, i}).value_or(ui::Rect()));
    const auto appendedSize = view.contentSize();
    view.reloadData();
    QCoreApplication::sendPostedEvents();
    for (int i = 0; i < 121; ++i) EXPECT_EQ(view.frameForItem({0, i}), appended[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(view.contentSize(), appendedSize);
    view.setContentOffset(view.maximumContentOffset());
    QCoreApplication::sendPostedEvents();
    ASSERT_NE(view.cellForItem({0, 120}), nullptr);
    EXPECT_EQ(static_cast<TitleCell*>(view.cellForItem({0, 120}))->title->text(), "Title 120");

    // Fewer items: laid out anew.
    titles.count = 10;
    view.appendedItems();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(view.numberOfItemsInSection(0), 10);
    EXPECT_EQ(view.cellForItem({0, 120}), nullptr);
}

TEST(CollectionView, HorizontalRowOfItems) {
    Titles titles;
    titles.count = 20;
    ui::FlowLayout layout = grid();
    layout.scrollDirection = ui::ScrollDirection::horizontal;
    ui::CollectionView view(ui::Rect(0, 0, 375, 230), layout);
    view.registerClass<TitleCell>("MediaCell");
    view.setDataSource(&titles);
    // One item per column; columns are lines, 10 points apart: 5 + n * 120.
    EXPECT_EQ(view.frameForItem(ui::IndexPath{0, 3}), (ui::Rect(5 + 3 * 120, 5, 110, 220)));
    EXPECT_EQ(view.visibleCells().size(), 4u);  // 5..375 covers items 0..3
    view.setContentOffset(ui::Point(120 * 10, 0));
    EXPECT_NE(view.cellForItem({0, 12}), nullptr);
    EXPECT_EQ(view.cellForItem(ui::IndexPath{0, 0}), nullptr);
}

namespace {

class Account : public ui::TableViewController {
public:
    std::vector<std::string> titles{"Descargas", "Canales de informaci\u00f3n y ayuda"};
    std::vector<std::string> values{"Ver descargas.", "M\u00e1s"};
    std::vector<std::string> log;
    void viewDidLoad() override {
        tableView()->registerCell("cell", [] {
            return std::make_unique<ui::TableViewCell>(ui::TableViewCell::Style::subtitle);
        });
        tableView()->setTableFooterView(std::make_unique<ui::View>());
    }
    int numberOfRowsInSection(ui::TableView&, int) override { return static_cast<int>(titles.size()); }
    ui::TableViewCell* cellForRowAt(ui::TableView& table, ui::IndexPath p) override {
        auto* cell = table.dequeueReusableCell("cell", p);
        cell->textLabel()->setText(values[static_cast<std::size_t>(p.row())]);
        if (auto* detail = cell->detailTextLabel()) detail->setText(titles[static_cast<std::size_t>(p.row())]);
        return cell;
    }
    std::optional<std::string> titleForHeaderInSection(ui::TableView&, int) override { return "Cuenta"; }
    void willDisplayHeaderView(ui::TableView&, ui::View& header, int) override {
        header.setBackgroundColor(QColor("#F96805"));
    }
    void didSelectRowAt(ui::TableView&, ui::IndexPath p) override { log.push_back("select " + std::to_string(p.row())); }
    std::optional<ui::SwipeActionsConfiguration> trailingSwipeActionsConfigurationForRowAt(ui::TableView&,
                                                                                          ui::IndexPath p) override {
        ui::ContextualAction download;
        download.title = "Download";
        download.backgroundColor = QColor::fromRgbF(0, 0.8f, 0, 1);
        download.handler = [this, p](const ui::ContextualAction&, ui::View*, std::function<void(bool)> done) {
            log.push_back("download " + std::to_string(p.row()));
            done(true);
        };
        return ui::SwipeActionsConfiguration{{download}};
    }
};

}  // namespace

TEST(TableView, RowsHeaderSelectionAndSwipeActions) {
    Account screen;
    ui::TableView* table = screen.tableView();
    table->setFrame(ui::Rect(0, 0, 375, 600));
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(table->visibleCells().size(), 2u);
    auto* first = table->cellForRow({0, 0});
    EXPECT_EQ(first->textLabel()->text(), "Ver descargas.");
    EXPECT_EQ(first->detailTextLabel()->text(), "Descargas");
    EXPECT_EQ(table->rectForRow(ui::IndexPath{0, 1}), (ui::Rect(0, 28 + 44, 375, 44)));
    auto* header = dynamic_cast<ui::Label*>(table->headerViewForSection(0));
    ASSERT_NE(header, nullptr);
    EXPECT_NE(header->text().find("Cuenta"), std::string::npos);
    EXPECT_EQ(header->backgroundColor(), QColor("#F96805"));

    table->touchRow({0, 1});
    EXPECT_EQ(screen.log.back(), "select 1");
    EXPECT_EQ(table->indexPathForSelectedRow(), (ui::IndexPath{0, 1}));
    EXPECT_TRUE(table->cellForRow({0, 1})->isSelected());  // the screen does not deselect

    EXPECT_EQ(table->swipeActionTitles({0, 0}), std::vector<std::string>{"Download"});
    EXPECT_TRUE(table->performSwipeAction({0, 0}, "Download"));
    EXPECT_EQ(screen.log.back(), "download 0");
    EXPECT_FALSE(table->performSwipeAction({0, 5}, "Download"));
}

TEST(TableView, ManyRowsScrollWithFewCells) {
    struct Rows : ui::TableViewDataSource {
        int numberOfRowsInSection(ui::TableView&, int) override { return 5000; }
        ui::TableViewCell* cellForRowAt(ui::TableView& t, ui::IndexPath p) override {
            auto* cell = t.dequeueReusableCell("EnlacesCell", p);
            cell->textLabel()->setText(std::to_string(p.row()));
            return cell;
        }
    } rows;
    ui::TableView table(ui::Rect(0, 0, 320, 440));
    table.registerClass<ui::TableViewCell>("EnlacesCell");
    table.setDataSource(&rows);
    EXPECT_EQ(table.visibleCells().size(), 10u);
    table.scrollToRow({0, 4000}, false);
    ASSERT_NE(table.cellForRow({0, 4000}), nullptr);
    EXPECT_EQ(table.cellForRow({0, 4000})->textLabel()->text(), "4000");
    EXPECT_LE(table.createdCellCount(), 11u);
}

// A list scrolled down and then given a larger window (more columns, so fewer rows; or a taller
// view) shows the end of its content, never an empty area; a smaller window keeps the titles
// at the top in view.
TEST(ScrollView, ALargerWindowBringsAnOffsetPastTheEndBackIntoRange) {
    Titles titles;
    titles.count = 30;
    ui::CollectionView grid(ui::Rect(0, 0, 375, 600), ::grid());
    grid.registerClass<TitleCell>("MediaCell");
    grid.setDataSource(&titles);
    QCoreApplication::sendPostedEvents();
    grid.scrollToItem({0, 29}, ui::ScrollPosition::bottom, false);
    const double phoneEnd = grid.contentOffset().y();
    ASSERT_GT(phoneEnd, 1000);  // ten rows of three
    // Narrower and shorter: two columns, more to scroll; the title at the top stays there.
    const std::vector<ui::IndexPath> shownOnThePhone = grid.indexPathsForVisibleItems();
    ASSERT_FALSE(shownOnThePhone.empty());
    const ui::IndexPath top = *std::min_element(shownOnThePhone.begin(), shownOnThePhone.end());
    const double into = phoneEnd - grid.frameForItem(top)->top();
    grid.setFrame(ui::Rect(0, 0, 320, 500));
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(grid.frameForItem(top).has_value());
    EXPECT_NEAR(grid.contentOffset().y(), grid.frameForItem(top)->top() + into, 0.5);
    EXPECT_NE(grid.cellForItem(top), nullptr);
    // Eight columns at 1024 wide leave four rows: the last of them is in view.
    grid.setFrame(ui::Rect(0, 0, 1024, 600));
    QCoreApplication::sendPostedEvents();
    EXPECT_DOUBLE_EQ(grid.contentOffset().y(), grid.maximumContentOffset().y());
    EXPECT_LT(grid.contentOffset().y(), 400);
    EXPECT_NE(grid.cellForItem({0, 29}), nullptr);
    EXPECT_FALSE(grid.visibleCells().empty());
    // A window tall enough for everything shows it from the top.
    grid.setFrame(ui::Rect(0, 0, 1024, 1200));
    QCoreApplication::sendPostedEvents();
    EXPECT_DOUBLE_EQ(grid.contentOffset().y(), 0);
    EXPECT_NE(grid.cellForItem({0, 0}), nullptr);

    struct Rows : ui::TableViewDataSource {
        int numberOfRowsInSection(ui::TableView&, int) override { return 40; }
        ui::TableViewCell* cellForRowAt(ui::TableView& t, ui::IndexPath p) override {
            return t.dequeueReusableCell("Row", p);
        }
    } rows;
    ui::TableView table(ui::Rect(0, 0, 320, 440));
    table.registerClass<ui::TableViewCell>("Row");
    table.setDataSource(&rows);
    table.scrollToRow({0, 39}, false);
    ASSERT_GT(table.contentOffset().y(), 1000);
    // A taller window: the offset moves up to the new end and the last row stays in view.
    table.setFrame(ui::Rect(0, 0, 320, 1400));
    QCoreApplication::sendPostedEvents();
    EXPECT_DOUBLE_EQ(table.contentOffset().y(), table.maximumContentOffset().y());
    EXPECT_NE(table.cellForRow({0, 39}), nullptr);
    EXPECT_NE(table.cellForRow({0, 10}), nullptr);
}

// A catalogue scrolled to its end in a wide window and then made narrow (1920 -> 375 points)
// shows the same titles, not those that now lie at the old pixel offset; and back.
TEST(CollectionView, ANewWidthKeepsTheTitlesInView) {
    Titles titles;
    titles.count = 180;
    ui::CollectionView grid(ui::Rect(0, 0, 1920, 1000), ::grid());
    grid.registerClass<TitleCell>("MediaCell");
    grid.setDataSource(&titles);
    QCoreApplication::sendPostedEvents();
    grid.scrollToItem({0, 179}, ui::ScrollPosition::bottom, false);
    const auto topOf = [&] {
        const auto shown = grid.indexPathsForVisibleItems();
        return shown.empty() ? -1 : std::min_element(shown.begin(), shown.end())->item;
    };
    const int wideTop = topOf();
    ASSERT_GT(wideTop, 100);  // sixteen columns: the last rows
    for (const ui::Size size : {ui::Size(375, 667), ui::Size(320, 400), ui::Size(1024, 768), ui::Size(1920, 1000)}) {
        SCOPED_TRACE(size.width());
        grid.setFrame(ui::Rect(ui::Point(0, 0), size));
        QCoreApplication::sendPostedEvents();
        EXPECT_NE(grid.cellForItem({0, wideTop}), nullptr);
        EXPECT_LE(grid.contentOffset().y(), grid.maximumContentOffset().y());
    }
}

// Content that shrinks for any reason (other data, a shorter list) leaves no offset past its
// end; content that grows keeps the offset.
TEST(ScrollView, ContentThatShrinksBringsTheOffsetBackIntoRange) {
    ui::ScrollView view(ui::Rect(0, 0, 375, 300));
    view.setContentSize(ui::Size(375, 1000));
    view.setContentOffset(ui::Point(0, 700));
    view.setContentSize(ui::Size(375, 2000));
    EXPECT_DOUBLE_EQ(view.contentOffset().y(), 700);
    view.setContentSize(ui::Size(375, 400));
    EXPECT_DOUBLE_EQ(view.contentOffset().y(), 100);
    view.setContentSize(ui::Size(375, 120));
    EXPECT_DOUBLE_EQ(view.contentOffset().y(), 0);
}

// Wheel and drag as a desktop user scrolls: the view that scrolls along the wheel's or the
// drag's axis moves, a drag is no click, and the indicators show while the view moves.
namespace {

// A page that scrolls vertically with a row of posters in it that scrolls sideways.
struct PageWithRow {
    Titles titles;
    ui::ScrollView page{ui::Rect(0, 0, 375, 400)};
    ui::CollectionView* row = nullptr;
    PageWithRow() {
        titles.count = 20;
        page.setContentSize(ui::Size(375, 1200));
        ui::FlowLayout layout = grid();
        layout.scrollDirection = ui::ScrollDirection::horizontal;
        row = page.addSubview(std::make_unique<ui::CollectionView>(ui::Rect(0, 100, 375, 230), layout));
        row->registerClass<TitleCell>("MediaCell");
        row->setDataSource(&titles);
        row->setDelegate(&titles);
        page.show();
        QCoreApplication::sendPostedEvents();
    }
};

}  // namespace

TEST(ScrollInput, WheelMovesTheViewThatScrollsAlongItsAxis) {
    struct Case {
        const char* name;
        QPoint at;
        QPoint angle;
        Qt::KeyboardModifiers modifiers;
        double pageMoves;  // down
        double rowMoves;   // sideways
    };
    const Case cases[] = {
        {"vertical wheel over the row moves the page", {100, 200}, {0, -120}, Qt::NoModifier, 45, 0},
        {"vertical wheel beside the row moves the page", {100, 50}, {0, -120}, Qt::NoModifier, 45, 0},
        {"horizontal wheel over the row moves the row", {100, 200}, {-120, 0}, Qt::NoModifier, 0, 45},
        {"shift and a vertical wheel move the row", {100, 200}, {0, -120}, Qt::ShiftModifier, 0, 45},
        {"horizontal wheel beside the row moves nothing", {100, 50}, {-120, 0}, Qt::NoModifier, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageWithRow screen;
        const bool taken = testkit::wheel(screen.page, c.at, c.angle, c.modifiers);
        EXPECT_EQ(taken, c.pageMoves > 0 || c.rowMoves > 0);
        EXPECT_DOUBLE_EQ(screen.page.contentOffset().y(), c.pageMoves);
        EXPECT_DOUBLE_EQ(screen.row->contentOffset().x(), c.rowMoves);
    }
}

TEST(ScrollInput, DragPansTheGridAndGlidesWithoutSelectingAClickStillSelects) {
    ShownTitleGrid shown;
    Titles& titles = shown.titles;
    ui::CollectionView& view = shown.view;

    // The content follows the pointer (300 points) and, let go while moving, glides on
    // further before it comes to rest.
    testkit::drag(view, QPoint(60, 500), QPoint(60, 200));
    EXPECT_TRUE(testkit::waitUntil([&] { return view.contentOffset().y() > 320 && !view.isDecelerating(); }));
    EXPECT_TRUE(titles.selected.empty());
    for (auto* cell : view.visibleCells()) EXPECT_FALSE(cell->isSelected());

    // A press while it glides only stops it.
    testkit::drag(view, QPoint(60, 500), QPoint(60, 200));
    ASSERT_TRUE(testkit::waitUntil([&] { return view.isDecelerating(); }));
    testkit::click(view, QPoint(60, 100));
    EXPECT_FALSE(view.isDecelerating());
    EXPECT_TRUE(titles.selected.empty());

    // A click without movement selects the item under it (the middle of a row of items).
    const double at = view.contentOffset().y();
    const double rowTop = 5 + 230 * std::floor((300 + at - 5) / 230);
    const int y = static_cast<int>(rowTop + 100 - at);
    testkit::click(view, QPoint(60, y));
    ASSERT_EQ(titles.selected.size(), 1u);
    EXPECT_DOUBLE_EQ(view.contentOffset().y(), at);
    const auto frame = view.frameForItem(titles.selected.front());
    ASSERT_TRUE(frame.has_value());
    EXPECT_TRUE(frame->contains(ui::Point(60, y + at)));
}

TEST(ScrollInput, DragAlongARowOffersItsActionsDragAcrossScrollsTheList) {
    struct Links : ui::TableViewDataSource, ui::TableViewDelegate {
        std::vector<std::string> log;
        int numberOfRowsInSection(ui::TableView&, int) override { return 100; }
        ui::TableViewCell* cellForRowAt(ui::TableView& t, ui::IndexPath p) override {
            auto* cell = t.dequeueReusableCell("EnlacesCell", p);
            cell->textLabel()->setText(std::to_string(p.row()));
            return cell;
        }
        void didSelectRowAt(ui::TableView&, ui::IndexPath p) override { log.push_back("select " + std::to_string(p.row())); }
        std::optional<ui::SwipeActionsConfiguration> trailingSwipeActionsConfigurationForRowAt(ui::TableView&,
                                                                                              ui::IndexPath) override {
            ui::ContextualAction download;
            download.title = "Download";
            return ui::SwipeActionsConfiguration{{download}};
        }
    } links;
    ui::TableView table(ui::Rect(0, 0, 320, 440));
    table.registerClass<ui::TableViewCell>("EnlacesCell");
    table.setDataSource(&links);
    table.setDelegate(&links);
    table.show();
    QCoreApplication::sendPostedEvents();

    // Mostly sideways: the row's actions, the list stays.
    testkit::drag(table, QPoint(280, 66), QPoint(200, 70));
    ASSERT_TRUE(table.swipedRow().has_value());
    EXPECT_EQ(table.swipedRow()->row(), 1);
    EXPECT_DOUBLE_EQ(table.contentOffset().y(), 0);
    table.hideSwipeActions();

    // Mostly up: the list scrolls; no row is selected or swiped.
    testkit::drag(table, QPoint(200, 400), QPoint(190, 100));
    EXPECT_TRUE(testkit::waitUntil([&] { return table.contentOffset().y() >= 250 && !table.isDecelerating(); }));
    EXPECT_FALSE(table.swipedRow().has_value());
    EXPECT_TRUE(links.log.empty());

    // A click still selects.
    testkit::click(table, QPoint(100, 20));
    EXPECT_EQ(links.log.size(), 1u);
}

TEST(ScrollInput, IndicatorsShowWhileTheViewScrollsAndFadeAfter) {
    testkit::ManualClock clock;
    PageWithRow screen;
    auto* indicators = screen.page.findChild<ui::ScrollIndicators*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(indicators, nullptr);
    EXPECT_FALSE(indicators->isVisible());
    screen.page.setContentOffset(ui::Point(0, 100));  // a move in code shows nothing
    EXPECT_FALSE(indicators->isVisible());

    ASSERT_TRUE(testkit::wheel(screen.page, QPoint(100, 50), QPoint(0, -120)));
    EXPECT_TRUE(indicators->isVisible());
    EXPECT_DOUBLE_EQ(indicators->opacity(), 1);
    // The vertical bar only (the page does not scroll sideways), a third of the track long
    // (400 of 1200 points), a sixth of the way down (145 of 800 points of travel).
    const QRectF bar = indicators->verticalBar();
    EXPECT_TRUE(indicators->horizontalBar().isEmpty());
    EXPECT_NEAR(bar.height(), (400 - 6) / 3.0, 0.5);
    EXPECT_NEAR(bar.top(), 3 + (400 - 6 - bar.height()) * 145 / 800, 0.5);
    EXPECT_GT(bar.left(), 360);
    // Drawn over the content: the bar's middle is darker than the white page beside it.
    screen.page.setBackgroundColor(QColor(Qt::white));
    const QImage shot = screen.page.grab().toImage();
    const QColor onBar = shot.pixelColor(bar.center().toPoint());
    const QColor beside = shot.pixelColor(bar.center().toPoint() - QPoint(20, 0));
    EXPECT_LT(onBar.lightness(), beside.lightness() - 60) << onBar.name().toStdString();

    clock->advance(std::chrono::milliseconds(400));
    EXPECT_DOUBLE_EQ(indicators->opacity(), 1);  // still for a moment
    clock->advance(std::chrono::milliseconds(250));
    EXPECT_GT(indicators->opacity(), 0);
    EXPECT_LT(indicators->opacity(), 1);  // fading
    clock->advance(std::chrono::milliseconds(300));
    EXPECT_FALSE(indicators->isVisible());
}

// Escape hides a row's revealed swipe actions.
TEST(TableView, EscapeHidesRevealedSwipeActions) {
    struct Rows : ui::TableViewDataSource, ui::TableViewDelegate {
        int numberOfRowsInSection(ui::TableView&, int) override { return 5; }
        ui::TableViewCell* cellForRowAt(ui::TableView& t, ui::IndexPath p) override { return t.dequeueReusableCell("Row", p); }
        std::vector<ui::TableViewRowAction> editActionsForRowAt(ui::TableView&, ui::IndexPath) override {
            return {ui::TableViewRowAction{ui::TableViewRowAction::Style::destructive, "Borrar", {}, {}}};
        }
    } rows;
    ui::TableView table(ui::Rect(0, 0, 375, 400));
    table.registerClass<ui::TableViewCell>("Row");
    table.setDataSource(&rows);
    table.setDelegate(&rows);
    table.show();
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(table.revealSwipeActions({0, 1}));
    ASSERT_NE(table.swipeActionsView(), nullptr);
    testkit::keyClick(table, Qt::Key_Escape);
    EXPECT_EQ(table.swipeActionsView(), nullptr);
    EXPECT_EQ(table.swipedRow(), std::nullopt);
    EXPECT_DOUBLE_EQ(table.cellForRow({0, 1})->frame().left(), 0);
}

// A picker on a page that scrolls turns with a vertical mouse drag (the page stays), and a drag
// beside it scrolls the page.
TEST(ScrollInput, APickerTurnsWithADragOnAPageThatScrolls) {
    struct Rows : ui::PickerViewDataSource, ui::PickerViewDelegate {
        std::vector<int> chosen;
        int numberOfRowsInComponent(ui::PickerView&, int) override { return 4; }
        std::string titleForRow(ui::PickerView&, int row, int) override { return "Fila " + std::to_string(row); }
        void didSelectRow(ui::PickerView&, int row, int) override { chosen.push_back(row); }
    } rows;
    ui::ScrollView page(ui::Rect(0, 0, 320, 400));
    page.setContentSize(ui::Size(320, 900));
    auto* picker = page.addSubview(std::make_unique<ui::PickerView>(ui::Rect(20, 100, 280, 150)));
    picker->setDataSource(&rows);
    picker->setDelegate(&rows);
    page.show();
    QCoreApplication::sendPostedEvents();

    // Two rows up (32 points each): the third row comes to the middle line.
    testkit::drag(page, QPoint(160, 200), QPoint(160, 136));
    EXPECT_EQ(picker->selectedRow(0), 2);
    EXPECT_EQ(rows.chosen, std::vector<int>{2});
    EXPECT_DOUBLE_EQ(page.contentOffset().y(), 0);
    // Far past the last row: the last row.
    testkit::drag(page, QPoint(160, 240), QPoint(160, 110));
    EXPECT_EQ(picker->selectedRow(0), 3);
    // Beside the picker the drag scrolls the page.
    testkit::drag(page, QPoint(10, 350), QPoint(10, 150));
    EXPECT_TRUE(testkit::waitUntil([&] { return page.contentOffset().y() > 150 && !page.isDecelerating(); }));
    EXPECT_EQ(picker->selectedRow(0), 3);
}

namespace {

// What is painted now: posted events, then the paint a frame asks for.
void paintNow() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

QImage comparable(const QImage& image) { return image.convertToFormat(QImage::Format_RGB32); }

}  // namespace

// A grid that paints all of itself (an opaque background), scrolled, has Qt move its cells and
// what it painted by the whole pixels its cells move: a cell that stays in view is not painted
// again, and the window shows what painting the grid anew shows, also while the wheel shows the
// scroll indicators over it, and for a move by part of a point. A see-through grid, or one whose
// cells would not all move by the same pixels, is painted anew.
TEST(ScrollView, AnOpaqueGridScrolledByWholePointsMovesWhatItPainted) {
    struct Case {
        const char* what;
        QColor background;
        double step;  // 0: two notches of the wheel
        bool cellPaintedAgain;
    };
    const Case cases[] = {{"opaque, whole points", QColor(250, 250, 250), 40, false},
                          {"opaque, by the wheel", QColor(250, 250, 250), 0, false},
                          {"see-through", QColor(0, 0, 0, 0), 40, true},
                          // The cells land on whole pixels all the same, all moved alike...
                          {"opaque, part of a point", QColor(250, 250, 250), 40.25, false},
                          // ...unless rounding puts rows apart (at -35.5 and 194.5 points: a row
                          // above the top moves by 41 pixels, one in view by 40).
                          {"opaque, rows rounded apart", QColor(250, 250, 250), 40.5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShownTitleGrid shown;
        shown.view.setBackgroundColor(c.background);
        ASSERT_TRUE(testkit::waitUntil([&] { return shown.view.isPaintedWhereItStands(); }));
        auto* kept = shown.view.cellForItem({0, 3});  // the second row stays in view
        ASSERT_NE(kept, nullptr);
        ASSERT_TRUE(testkit::waitUntil([&] { return kept->isPaintedWhereItStands(); }));
        auto* indicators = shown.view.findChild<ui::ScrollIndicators*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_NE(indicators, nullptr);
        double moved = c.step;
        if (c.step == 0) {
            // The first notch shows the indicators; the second scrolls under them.
            ASSERT_TRUE(testkit::wheel(shown.view, QPoint(100, 100), QPoint(0, -120)));
            paintNow();
            ASSERT_TRUE(indicators->isVisible());
            moved = shown.view.contentOffset().y();
        }
        testkit::PaintCounter paints(*kept);
        const QRect stripBefore = indicators->geometry();
        if (c.step == 0) ASSERT_TRUE(testkit::wheel(shown.view, QPoint(100, 100), QPoint(0, -120)));
        else shown.view.setContentOffset(ui::Point(0, c.step));
        paintNow();
        if (c.step == 0) moved = shown.view.contentOffset().y();
        EXPECT_EQ(shown.view.cellForItem({0, 3}), kept);
        EXPECT_EQ(kept->geometry().top(), static_cast<int>(std::lround(235 - moved)));
        EXPECT_EQ(paints.count > 0, c.cellPaintedAgain);
        if (c.step == 0) {
            // The indicators stay along the right edge, a narrow strip over the grid.
            EXPECT_TRUE(indicators->isVisible());
            EXPECT_EQ(indicators->geometry(), stripBefore);
            EXPECT_EQ(indicators->geometry().right(), shown.view.width() - 1);
            EXPECT_LT(indicators->width(), 20);
        }
        if (c.background.alpha() < 255) continue;  // a see-through window's own pixels are the desktop's
        const QImage painted = shown.view.paintedPixels();
        ASSERT_FALSE(painted.isNull());
        EXPECT_EQ(comparable(painted), comparable(shown.view.grab().toImage()));
    }
}
