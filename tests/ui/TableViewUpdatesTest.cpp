/*
 * Tests for table view row updates, the empty-state background, swipe actions, footer heights,
 * sizing cells and a progress bar. Two local data sources drive a ui::TableView. Devices is a
 * controller whose names vector is the model and which counts cell requests per row in asked.
 * Sections is a fixed three-section source with a footer and a delete swipe action. Each test
 * first changes the model, then tells the table about the change, then checks visible cells,
 * frames, rendered pixels, or animation state advanced by a manual clock.
 */
#include "UiScopes.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/ProgressView.h"
#include "platform/ui/controllers/Render.h"
#include "platform/ui/controllers/TableViewController.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <map>

namespace {

// A device list as the Cast screen keeps it: rows come and go one at a time.
class Devices : public ui::TableViewController {
public:
    // The model: row i of section 0 shows names[i]. Tests edit it directly before announcing
    // insertions or deletions, so it must already match by the time the table asks for counts or
    // cells.
    std::vector<std::string> names;
    // Filled by cellForRowAt. Tests clear it and then compare it, to show which rows an update
    // configured again.
    std::map<int, int> asked;  // row -> times its cell was asked for

    // Registers the reuse identifier that cellForRowAt dequeues.
    void viewDidLoad() override { tableView()->registerClass<ui::TableViewCell>("cell"); }
    int numberOfSections(ui::TableView& table) override {
        // The empty state is set up each time the table asks, as the screen does.
        if (names.empty()) {
            auto label = std::make_unique<ui::Label>(ui::Rect(0, 0, 100, 100));
            label->setText("No devices available");
            label->setTextAlignment(ui::TextAlignment::center);
            table.setBackgroundView(std::move(label));
            table.setSeparatorStyle(ui::TableView::SeparatorStyle::none);
        } else {
            table.setBackgroundView(nullptr);
            table.setSeparatorStyle(ui::TableView::SeparatorStyle::singleLine);
        }
        // Always one section, even when there are no names, so numberOfRowsInSection(0) answers 0
        // instead of there being no section at all.
        return 1;
    }
    int numberOfRowsInSection(ui::TableView&, int) override { return static_cast<int>(names.size()); }
    // Counts the request before dequeuing. The row indexes names directly, so names must hold at
    // least row+1 entries when the table asks.
    ui::TableViewCell* cellForRowAt(ui::TableView& table, ui::IndexPath p) override {
        ++asked[p.row()];
        auto* cell = table.dequeueReusableCell("cell", p);
        cell->textLabel()->setText(names[static_cast<std::size_t>(p.row())]);
        return cell;
    }
    // Appends to the model and inserts the last index inside a batch update. Afterwards every
    // visible row is reloaded without animation, so each visible cell is asked for again. Example:
    // with names {Salon}, online("Cocina") makes names size 2 and inserts row 1.
    void online(std::string name) {
        names.push_back(std::move(name));
        ui::TableView& table = *tableView();
        table.performBatchUpdates([&] {
            table.insertRows({ui::IndexPath::forRow(static_cast<int>(names.size()) - 1, 0)}, ui::RowAnimation::middle);
        });
        table.reloadRows(table.indexPathsForVisibleRows(), ui::RowAnimation::none);
    }
    void offline(const std::string& name) {
        // Unknown names return early without touching the table. Otherwise the row is computed
        // before the erase, because erase invalidates the iterator. Removing Salon from
        // {Dormitorio, Salon, Cocina} gives row 1, and Cocina then sits at row 1.
        auto it = std::find(names.begin(), names.end(), name);
        if (it == names.end()) return;
        const int row = static_cast<int>(it - names.begin());
        names.erase(it);
        tableView()->deleteRows({ui::IndexPath::forRow(row, 0)}, ui::RowAnimation::middle);
    }
};

// Returns the texts of the visible cells in index-path order. The paths are sorted first so the
// comparison with an expected list does not depend on the order indexPathsForVisibleRows returns.
std::vector<std::string> shownTexts(ui::TableView& table) {
    std::vector<std::string> texts;
    auto paths = table.indexPathsForVisibleRows();
    std::sort(paths.begin(), paths.end());
    for (auto p : paths) texts.push_back(table.cellForRow(p)->textLabel()->text());
    return texts;
}

}  // namespace

// Checks that inserting or deleting one row asks only for the new row's cell and moves the
// existing cells instead of recreating them. Rows are 44 tall here, so Cocina at row 2 has y 88
// and at row 1 has y 44.
TEST(TableViewUpdates, InsertAndDeleteRowsKeepTheOtherCells) {
    testkit::ManualClock clock;
    Devices screen;
    ui::TableView* table = screen.tableView();
    table->setFrame(ui::Rect(0, 0, 320, 400));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(table->numberOfRowsInSection(0), 0);

    screen.online("Salon");
    screen.online("Cocina");
    EXPECT_EQ(shownTexts(*table), (std::vector<std::string>{"Salon", "Cocina"}));
    // Keeps Cocina's cell pointer, to check later that the same object moves rather than being
    // replaced.
    ui::TableViewCell* cocina = table->cellForRow({0, 1});
    screen.asked.clear();

    // A row in the middle goes: the one after it moves up with its own cell, nothing is asked.
    screen.names.insert(screen.names.begin(), "Dormitorio");
    // The model already has Dormitorio at index 0, so announcing one insertion at row 0 keeps the
    // counts consistent: 2 + 1 = 3.
    table->insertRows({ui::IndexPath::forRow(0, 0)}, ui::RowAnimation::none);
    EXPECT_EQ(screen.asked, (std::map<int, int>{{0, 1}}));  // only the inserted row
    EXPECT_EQ(table->cellForRow({0, 2}), cocina);
    // Row 2 at 44 points per row: y = 2 × 44 = 88.
    EXPECT_EQ(cocina->frame(), (ui::Rect(0, 88, 320, 44)));
    screen.asked.clear();
    // offline deletes row 1. Cocina moves from row 2 to row 1 (y 44), and since it keeps its cell,
    // nothing is asked for.
    screen.offline("Salon");
    EXPECT_TRUE(screen.asked.empty());
    EXPECT_EQ(shownTexts(*table), (std::vector<std::string>{"Dormitorio", "Cocina"}));
    EXPECT_EQ(table->cellForRow({0, 1}), cocina);
    EXPECT_EQ(table->rectForRow(ui::IndexPath{0, 1}), (ui::Rect(0, 44, 320, 44)));
    // A device that is not listed changes nothing.
    screen.offline("Garaje");
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);

    // Animated: the moving row slides on the clock, the new one fades in.
    clock->finishAll();
    screen.names.insert(screen.names.begin(), "Terraza");
    table->insertRows({ui::IndexPath::forRow(0, 0)}, ui::RowAnimation::fade);
    // The frame is final at once (row 2, y 88), while the presentation frame still starts at the
    // old y of 44. After 400 ms the two agree and the faded-in row is fully opaque.
    EXPECT_EQ(cocina->frame(), (ui::Rect(0, 88, 320, 44)));
    EXPECT_EQ(cocina->presentationFrame().y(), 44);
    EXPECT_DOUBLE_EQ(table->cellForRow({0, 0})->presentationAlpha(), 0.0);
    clock->advance(std::chrono::milliseconds(400));
    EXPECT_EQ(cocina->presentationFrame().y(), 88);
    EXPECT_DOUBLE_EQ(table->cellForRow({0, 0})->presentationAlpha(), 1.0);
}

// Checks that when the announced insertions or deletions do not match the change in row count, the
// table reloads from the data source. First, 1 row plus 1 insertion gives 2, but the model holds
// 3. Then a deletion at a nonexistent row 7 is announced against a model of 2.
TEST(TableViewUpdates, AnUpdateThatDoesNotAddUpReloadsInstead) {
    Devices screen;
    ui::TableView* table = screen.tableView();
    table->setFrame(ui::Rect(0, 0, 320, 400));
    screen.online("Salon");
    // Two rows appear in the data, one insertion is announced.
    screen.names.push_back("Cocina");
    screen.names.push_back("Patio");
    table->insertRows({ui::IndexPath::forRow(1, 0)});
    EXPECT_EQ(shownTexts(*table), (std::vector<std::string>{"Salon", "Cocina", "Patio"}));
    // A deletion of a row that never was: the same.
    screen.names.pop_back();
    table->deleteRows({ui::IndexPath::forRow(7, 0)});
    EXPECT_EQ(shownTexts(*table), (std::vector<std::string>{"Salon", "Cocina"}));
}

// The empty-state label fills the table bounds and is visible. Once one device comes online, the
// label is removed and single-line separators return.
TEST(TableViewUpdates, BackgroundViewAndSeparatorsForTheEmptyState) {
    testkit::ManualClock clock;
    Devices screen;
    ui::TableView* table = screen.tableView();
    table->setFrame(ui::Rect(0, 0, 320, 400));
    QCoreApplication::sendPostedEvents();
    auto* empty = dynamic_cast<ui::Label*>(table->backgroundView());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(), "No devices available");
    EXPECT_FALSE(empty->isHidden());
    EXPECT_EQ(empty->frame(), table->bounds());
    EXPECT_EQ(table->separatorStyle(), ui::TableView::SeparatorStyle::none);

    screen.online("Salon");
    clock->finishAll();  // the new row has faded in
    EXPECT_EQ(table->backgroundView(), nullptr);
    EXPECT_EQ(table->separatorStyle(), ui::TableView::SeparatorStyle::singleLine);
    // The separator is drawn under the row, and not with style none.
    const QColor line = ui::theme::color(ui::theme::cellSeparator);
    ASSERT_NE(table->cellForRow({0, 0}), nullptr);
    EXPECT_TRUE(table->cellForRow({0, 0})->showsSeparator());
    EXPECT_EQ(ui::renderToImage(*table).pixelColor(100, 43), line);
    table->setSeparatorStyle(ui::TableView::SeparatorStyle::none);
    EXPECT_NE(ui::renderToImage(*table).pixelColor(100, 43), line);
}

namespace {

// Three sections: downloading (not editable), downloaded and failed; a footer under the first.
class Sections : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    // Handler log: each swipe action that runs appends "Borrar section.row".
    std::vector<std::string> performed;
    int numberOfSections(ui::TableView&) override { return 3; }
    // Sections 0 and 1 have two rows each and section 2 has none, so there are four rows of 44 in
    // all.
    int numberOfRowsInSection(ui::TableView&, int section) override { return section == 2 ? 0 : 2; }
    ui::TableViewCell* cellForRowAt(ui::TableView& table, ui::IndexPath p) override {
        return table.dequeueReusableCell("DownloadingCell", p);
    }
    // Rows in section 0 refuse editing, so the table offers no swipe actions there.
    bool canEditRowAt(ui::TableView&, ui::IndexPath p) override { return p.section != 0; }
    // Only section 0 gets a 12-point footer. nullopt leaves the others at the table's own value,
    // which the test expects to be 0.
    std::optional<double> heightForFooterInSection(ui::TableView&, int section) override {
        if (section == 0) return 12;
        return std::nullopt;
    }
    // Builds one red delete action with a blue 16×16 image. The handler captures the row's index
    // path by value and reports success through done(true).
    std::optional<ui::SwipeActionsConfiguration> trailingSwipeActionsConfigurationForRowAt(ui::TableView&,
                                                                                          ui::IndexPath p) override {
        ui::ContextualAction erase;
        erase.title = "Borrar";
        erase.backgroundColor = QColor(Qt::red);
        QImage icon(16, 16, QImage::Format_ARGB32);
        icon.fill(Qt::blue);
        erase.image = icon;
        erase.handler = [this, p](const ui::ContextualAction&, ui::View*, std::function<void(bool)> done) {
            performed.push_back("Borrar " + std::to_string(p.section) + "." + std::to_string(p.row()));
            done(true);
        };
        return ui::SwipeActionsConfiguration{{erase}};
    }
};

}  // namespace

// Checks that swipe actions follow canEditRowAt, and that the revealed strip draws the action's
// colour and image at the row's right edge. It also checks that a tap runs the action once and
// closes the strip, and it checks footer geometry.
TEST(TableViewUpdates, EditableRowsPerSectionAndSwipeActionsInTheirColours) {
    Sections sections;
    ui::TableView table(ui::Rect(0, 0, 320, 500));
    table.registerClass<ui::TableViewCell>("DownloadingCell");
    table.setDataSource(&sections);
    table.setDelegate(&sections);

    // Section 0 cannot be edited: no actions, nothing revealed, nothing run.
    EXPECT_TRUE(table.swipeActionTitles({0, 0}).empty());
    EXPECT_FALSE(table.revealSwipeActions({0, 0}));
    EXPECT_FALSE(table.performSwipeAction({0, 0}, "Borrar"));
    EXPECT_TRUE(sections.performed.empty());

    // Section 1 can: the swipe shows the action in its colour with its image.
    ASSERT_TRUE(table.revealSwipeActions({1, 1}));
    ui::View* strip = table.swipeActionsView();
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(strip->subviews().size(), 1u);
    auto* button = dynamic_cast<ui::Button*>(strip->subviews()[0]);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->backgroundColor(), QColor(Qt::red));
    EXPECT_EQ(button->image().pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(button->title(), "Borrar");
    const ui::Rect row = *table.rectForRow({1, 1});
    EXPECT_EQ(strip->frame().right(), row.right());
    EXPECT_EQ(strip->frame().top(), row.top());
    const QImage picture = ui::renderToImage(table);
    // Two points in from the strip's left edge shows its red background; the centre near the top
    // shows the blue image.
    EXPECT_EQ(picture.pixelColor(static_cast<int>(strip->frame().left()) + 2, static_cast<int>(row.top()) + 2), QColor(Qt::red));
    EXPECT_EQ(picture.pixelColor(static_cast<int>(strip->frame().center().x()),
                                 static_cast<int>(strip->frame().top() + 10)), QColor(Qt::blue));
    // Its tap runs the action and closes the strip; the row goes back in place.
    button->sendActions(ui::ControlEvent::touchUpInside);
    EXPECT_EQ(sections.performed, std::vector<std::string>{"Borrar 1.1"});
    EXPECT_EQ(table.swipeActionsView(), nullptr);
    EXPECT_EQ(table.cellForRow({1, 1})->frame(), row);

    // Ending editing closes revealed actions without running them.
    ASSERT_TRUE(table.revealSwipeActions({1, 0}));
    // Ending editing closes the strip without calling the handler, so performed still holds only
    // the first run.
    table.setEditing(false, true);
    EXPECT_EQ(table.swipeActionsView(), nullptr);
    EXPECT_EQ(sections.performed.size(), 1u);

    // Footer heights per section: 12 under section 0, none elsewhere.
    EXPECT_EQ(table.rectForFooterInSection(0), (ui::Rect(0, 88, 320, 12)));
    EXPECT_EQ(table.rectForFooterInSection(1).height(), 0);
    EXPECT_EQ(table.rectForRow(ui::IndexPath{1, 0})->top(), 100);
    EXPECT_EQ(table.contentSize().height(), 4 * 44 + 12);
}

// A cell dequeued without an index path is only used for measuring. It stays hidden while its
// content view is fitted to widths and heights.
TEST(TableViewUpdates, RowHeightFromASizingCell) {
    ui::TableView table(ui::Rect(0, 0, 320, 400));
    table.registerClass<ui::TableViewCell>("cell");
    ui::TableViewCell* sizing = table.dequeueReusableCell("cell");  // for no row
    ASSERT_NE(sizing, nullptr);
    EXPECT_TRUE(sizing->isHidden());
    // Sets the text and line count, lays out, then fits the content view to the table's width at
    // required priority with its height at fitting level, and returns that height.
    auto height = [&](const std::string& text, int lines) {
        sizing->textLabel()->setText(text);
        sizing->textLabel()->setNumberOfLines(lines);
        sizing->setNeedsLayout();
        sizing->layoutIfNeeded();
        return sizing->contentView()
            ->systemLayoutSizeFitting(ui::Size(table.frame().width(), 0), ui::layoutPriority::required,
                                      ui::layoutPriority::fittingSizeLevel)
            .height();
    };
    // One line of text should give about a standard row height, between 38 and 48.
    const double one = height("Salon", 1);
    EXPECT_GE(one, 38);
    EXPECT_LE(one, 48);
    // With zero lines, the 401-character text wraps over several lines, so it must be more than 15
    // taller than one line.
    const double many = height(std::string(200, 'x') + " " + std::string(200, 'y'), 0);
    EXPECT_GT(many, one + 15);
    // The width is the target's when it is required.
    EXPECT_EQ(sizing->contentView()
                  ->systemLayoutSizeFitting(ui::Size(250, 0), ui::layoutPriority::required,
                                            ui::layoutPriority::fittingSizeLevel)
                  .width(),
              250);
    // A required height takes the target's.
    EXPECT_EQ(sizing->contentView()
                  ->systemLayoutSizeFitting(ui::Size(250, 77), ui::layoutPriority::required, ui::layoutPriority::required)
                  .height(),
              77);
}

// Checks that setProgress clamps to 0..1 and that the bar fills from the left in the tint colour
// over the grey track. It also checks that an animated set updates progress() at once while
// presentationProgress catches up.
TEST(ProgressView, FillsFromTheLeadingEdgeAndClamps) {
    testkit::ManualClock clock;
    ui::ProgressView bar(ui::Rect(0, 0, 200, 4));
    bar.setProgressTintColor(Qt::green);
    bar.setTrackTintColor(Qt::gray);
    struct Case {
        double set, stored;
    };
    // Each case sets a value and expects the stored one: -1 becomes 0, and 7 becomes 1.
    for (const Case c : {Case{0.5, 0.5}, Case{-1, 0}, Case{7, 1}, Case{0.25, 0.25}}) {
        bar.setProgress(c.set);
        EXPECT_DOUBLE_EQ(bar.progress(), c.stored) << c.set;
    }
    QImage picture = ui::renderToImage(bar);
    // At progress 0.25 on a 200-wide bar the fill ends at x 50, so x 10 is green and x 100 is
    // grey.
    EXPECT_EQ(picture.pixelColor(10, 2), QColor(Qt::green));
    EXPECT_EQ(picture.pixelColor(100, 2), QColor(Qt::gray));
    // Animated: the model is final, the drawn bar catches up on the clock.
    bar.setProgress(1, true);
    EXPECT_DOUBLE_EQ(bar.progress(), 1);
    // The drawn value stays at the previous 0.25 until the clock advances 300 ms.
    EXPECT_DOUBLE_EQ(bar.presentationProgress(), 0.25);
    clock->advance(std::chrono::milliseconds(300));
    EXPECT_DOUBLE_EQ(bar.presentationProgress(), 1);
    EXPECT_EQ(ui::renderToImage(bar).pixelColor(190, 2), QColor(Qt::green));
}
