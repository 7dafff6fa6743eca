/*
 * Tests how the ui toolkit moves keyboard focus: Tab order, which control a screen starts on,
 * arrow keys in grids, tables and scroll views, Return and Space as clicks, and where the focus
 * goes after pushes, pops, alerts, sheets and list reloads. Screen builds its content through a
 * callback run in viewDidLoad and can answer Escape itself, and Items serves grids and tables
 * alike while recording selections. CatalogueShape puts a navigation stack inside a two-tab bar in
 * a window. Each test owns a ManualClock, so animations finish only when the test runs the clock.
 * Focus is checked only after settle has let the main queue run.
 */
#include "EventLoop.h"
#include "UiScopes.h"
#include "UserInput.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/focus/KeyboardFocus.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/lists/PickerView.h"
#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/controllers/TabBar.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/controllers/TableViewController.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/controllers/Window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// A view controller whose content comes from a callback, so each test can lay out its own controls
// without writing a subclass.
class Screen : public ui::ViewController {
public:
    // The callback may be empty. closesOnEscape defaults to false, so a Screen ignores Escape
    // unless the test asks for it.
    explicit Screen(std::function<void(Screen&)> build, bool closesOnEscape = false)
        : build_(std::move(build)), closesOnEscape_(closesOnEscape) {}
    // The callback runs only when the view loads, so pointers a test captures inside it stay null
    // until the window is shown or the screen is pushed.
    void viewDidLoad() override {
        // Checked first because an empty std::function would throw std::bad_function_call if
        // called.
        if (build_) build_(*this);
    }
    // Claims only Escape, and only when closesOnEscape_ is set. Every other command returns false
    // so the toolkit can act on it, for example Escape going back through the navigation stack.
    bool performKeyCommand(ui::KeyCommand command) override {
        if (command != ui::KeyCommand::escape || !closesOnEscape_) return false;
        // Counts each Escape this screen handled; the Escape test reads the count to confirm the
        // screen, not the stack, took the key.
        ++escapes;
        return true;
    }
    int escapes = 0;

private:
    std::function<void(Screen&)> build_;
    bool closesOnEscape_;
};

// Numbered items, a cell each; clicks are recorded.
class Items : public ui::CollectionViewDataSource,
              public ui::CollectionViewDelegate,
              public ui::TableViewDataSource,
              public ui::TableViewDelegate {
public:
    // One count serves every section of a grid and every section of a table. Tests set it to 0 to
    // stand for a list still being fetched, then refill it and reload.
    int count = 30;
    // Every grid selection and every table selection, in the order they came, so a test can
    // compare the whole history at once.
    std::vector<ui::IndexPath> clicked;
    int numberOfItemsInSection(ui::CollectionView&, int) override { return count; }
    // Dequeues with the identifier "Cell", which the grid must have registered with registerClass
    // beforehand.
    ui::CollectionViewCell* cellForItemAt(ui::CollectionView& view, ui::IndexPath p) override {
        return view.dequeue<ui::CollectionViewCell>("Cell", p);
    }
    void didSelectItemAt(ui::CollectionView&, ui::IndexPath p) override { clicked.push_back(p); }
    int numberOfRowsInSection(ui::TableView&, int) override { return count; }
    ui::TableViewCell* cellForRowAt(ui::TableView& view, ui::IndexPath p) override {
        // Uses the identifier "Row", which the table must have registered in the same way.
        return view.dequeue<ui::TableViewCell>("Row", p);
    }
    void didSelectRowAt(ui::TableView&, ui::IndexPath p) override { clicked.push_back(p); }
};

// Three 110 x 100 items to a row of a 375-point grid.
ui::FlowLayout threeColumns() {
    // Three columns: 5 + 110 + 10 + 110 + 10 + 110 + 5 = 360 points fits in 375, while a fourth
    // column would need 480. Item i sits in row i / 3 and column i % 3, and row n starts at y = 5
    // + 110n.
    ui::FlowLayout layout;
    layout.itemSize = ui::Size(110, 100);
    layout.minimumLineSpacing = 10;
    layout.minimumInteritemSpacing = 10;
    layout.sectionInset = {5, 5, 5, 5};
    return layout;
}

// Inside a helper, ASSERT_TRUE returns only from settle. On failure the test is marked failed but
// carries on with its next line.
void settle() { ASSERT_TRUE(testkit::mainQueuePassed()); }

// A screen of the app's shape: a navigation bar with a button, a section control, a grid,
// a button under it, in the first of two tabs. The views are made out of reading order.
struct CatalogueShape {
    // Adds the controls bottom first (ver, the three dead buttons, the grid, the section control),
    // so the expected reading order must come from their positions and not from the order they
    // were added.
    CatalogueShape() {
        std::vector<std::unique_ptr<ui::ViewController>> tabs;
        // Captures this, so the member pointers below are filled only when the first tab's view
        // loads, during makeKeyAndVisible or settle.
        auto screen = std::make_unique<Screen>([this](Screen& self) {
            ui::View* root = self.view();
            // At y 480, below the grid's 120 to 460 span, so it comes after the grid in reading
            // order.
            ver = root->addSubview(std::make_unique<ui::Button>(ui::Rect(20, 480, 100, 40)));
            ver->setTitle("Ver");
            ver->addTarget([this](ui::Control&) { ++verPressed; }, ui::ControlEvent::touchUpInside);
            // Three buttons on one row, each ruled out a different way: hidden, fully transparent,
            // disabled. The Tab-order test checks that none of them is a stop.
            hidden = root->addSubview(std::make_unique<ui::Button>(ui::Rect(20, 530, 100, 40)));
            hidden->setHidden(true);
            transparent = root->addSubview(std::make_unique<ui::Button>(ui::Rect(140, 530, 100, 40)));
            transparent->setAlpha(0);
            disabled = root->addSubview(std::make_unique<ui::Button>(ui::Rect(260, 530, 100, 40)));
            disabled->setEnabled(false);
            grid = root->addSubview(std::make_unique<ui::CollectionView>(ui::Rect(0, 120, 375, 340), threeColumns()));
            grid->registerClass<ui::CollectionViewCell>("Cell");
            grid->setDataSource(&items);
            grid->setDelegate(&items);
            // At y 70, above the grid, so it is the first control in the screen's own body.
            sections = root->addSubview(std::make_unique<ui::SegmentedControl>(
                std::vector<std::string>{"Series", "Pelis"}, ui::Rect(20, 70, 335, 30)));
            sections->setSelectedSegmentIndex(0);
            sections->addTarget([this](ui::Control&) { ++sectionChanges; }, ui::ControlEvent::valueChanged);
            // The one right bar item. Its Button widget is looked up in the navigation bar once
            // the window is shown.
            self.navigationItem().setRightBarButtonItems({std::make_shared<ui::BarButtonItem>("Cast")});
        });
        // Kept as a raw pointer before ownership moves into the navigation controller.
        first = screen.get();
        tabs.push_back(std::make_unique<ui::NavigationController>(std::move(screen)));
        // A second tab holding one button, needed only so the tab bar has two tabs.
        tabs.push_back(std::make_unique<Screen>([](Screen& self) {
            self.view()->addSubview(std::make_unique<ui::Button>(ui::Rect(20, 100, 100, 40)));
        }));
        auto bar = std::make_unique<ui::TabBarController>();
        tabBar = bar.get();
        bar->setViewControllers(std::move(tabs));
        window.setRootViewController(std::move(bar));
        window.makeKeyAndVisible();
        // Settles so the screen has picked its starting control before any test reads the focus.
        settle();
        // Taken as the last Button inside the navigation bar, which the tests treat as the Cast
        // item. The Tab-order test asserts it is not null before using it.
        castButton = dynamic_cast<ui::Button*>(first->navigationController()->navigationBar().findChildren<ui::Button*>().back());
    }
    // The window's focus widget, which for a text field is its inner editor and not the field
    // itself.
    QWidget* focus() const { return window.focusWidget(); }
    // Returns null when the window has no focus ring.
    ui::View* ringTarget() const { return window.focusRing() ? window.focusRing()->target() : nullptr; }

    // Declared before the window, so it is built before the window and destroyed after it.
    testkit::ManualClock clock;
    ui::Window window{ui::Rect(0, 0, 375, 667)};
    Items items;
    // Raw pointers into the window's view tree, valid only as long as the window lives.
    Screen* first = nullptr;
    ui::TabBarController* tabBar = nullptr;
    ui::Button* castButton = nullptr;
    ui::SegmentedControl* sections = nullptr;
    ui::CollectionView* grid = nullptr;
    ui::Button* ver = nullptr;
    ui::Button* hidden = nullptr;
    ui::Button* transparent = nullptr;
    ui::Button* disabled = nullptr;
    int verPressed = 0;
    int sectionChanges = 0;
};

}  // namespace

TEST(KeyboardFocus, TabGoesThroughAScreenInReadingOrderAndTheScreenStartsOnItsFirstUsefulControl) {
    CatalogueShape app;
    // Asserted here because the order below compares against this pointer.
    ASSERT_NE(app.castButton, nullptr);
    // The navigation bar's button comes first in reading order, but the screen starts on its
    // section control.
    EXPECT_EQ(app.focus(), app.sections);
    // The ring is drawn around the control that holds the focus.
    EXPECT_EQ(app.ringTarget(), app.sections);

    // Starting from the section control, Tab goes to the grid (y 120), then ver (y 480), then the
    // tab bar at the bottom. It then wraps to the bar's Cast button and back to the section
    // control.
    const std::vector<QWidget*> order = {app.grid, app.ver, &app.tabBar->tabBar(), app.castButton, app.sections};
    for (QWidget* expected : order) {
        testkit::keyClick(app.window, Qt::Key_Tab);
        EXPECT_EQ(app.focus(), expected);
    }
    // Starts one back from the end because the focus is already on the section control, the last
    // entry. Shift+Tab visits the rest in reverse and ends on the grid.
    for (auto it = order.rbegin() + 1; it != order.rend(); ++it) {
        testkit::keyClick(app.window, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(app.focus(), *it);
    }
    // From the grid, Shift+Tab wraps back to the section control.
    testkit::keyClick(app.window, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(app.focus(), app.sections);
    // Hidden, transparent and disabled controls are never stops.
    const auto chain = ui::focusChain(app.window);
    // Each skipped button is still in the view tree but must appear in the focus chain zero times.
    for (QWidget* skipped : {static_cast<QWidget*>(app.hidden), static_cast<QWidget*>(app.transparent),
                             static_cast<QWidget*>(app.disabled)})
        EXPECT_EQ(std::count(chain.begin(), chain.end(), skipped), 0);
}

TEST(KeyboardFocus, ArrowsMoveThroughTheGridAndReturnOrSpaceClicksTheItemInTheRing) {
    CatalogueShape app;
    // One Tab from the section control reaches the grid, which starts on item 0.
    testkit::keyClick(app.window, Qt::Key_Tab);
    ASSERT_EQ(app.focus(), app.grid);
    ASSERT_EQ(app.grid->focusedItem(), (ui::IndexPath{0, 0}));
    struct Step {
        Qt::Key key;
        int item;
    };
    // Three items per row: 0, Right 1, Down 4, Down 7, Left 6, Left 5, Up 2. Up again stays on 2
    // because it is in the top row. Right from 2, the end of its row, goes on to 3. End goes to
    // 29, and Right from the last item stays there. Home goes to 0, and Left from the first item
    // stays there.
    const Step steps[] = {
        {Qt::Key_Right, 1}, {Qt::Key_Down, 4},  {Qt::Key_Down, 7}, {Qt::Key_Left, 6}, {Qt::Key_Left, 5},
        {Qt::Key_Up, 2},    {Qt::Key_Up, 2},    {Qt::Key_Right, 3}, {Qt::Key_End, 29}, {Qt::Key_Right, 29},
        {Qt::Key_Home, 0},  {Qt::Key_Left, 0},
    };
    for (const Step& step : steps) {
        // Labels a failure with the key code of the step that failed.
        SCOPED_TRACE(step.key);
        testkit::keyClick(app.window, step.key);
        // ASSERT stops the test at the first wrong step, so later steps do not report failures
        // caused by an earlier one.
        ASSERT_EQ(app.grid->focusedItem(), (ui::IndexPath{0, step.item}));
        // The item's cell is in view and wears the ring.
        ui::CollectionViewCell* cell = app.grid->cellForItem(ui::IndexPath{0, step.item});
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(app.ringTarget(), cell);
        // Item 29 is row 9, at y 5 + 990 = 995, far below the 340-point frame. So End must scroll
        // the grid for the cell to fall between the content offset and the offset plus the height.
        EXPECT_GE(cell->frame().top(), app.grid->contentOffset().y());
        EXPECT_LE(cell->frame().bottom(), app.grid->contentOffset().y() + app.grid->frame().height());
    }
    // Arrows, Home and End only move the focus; they never select.
    EXPECT_TRUE(app.items.clicked.empty());
    // From item 0, Down goes to 3. Return and Space then select item 3 once each.
    testkit::keyClick(app.window, Qt::Key_Down);
    testkit::keyClick(app.window, Qt::Key_Return);
    testkit::keyClick(app.window, Qt::Key_Space);
    EXPECT_EQ(app.items.clicked, (std::vector<ui::IndexPath>{{0, 3}, {0, 3}}));
    // A click moves the grid's place too.
    app.grid->scrollToItem(ui::IndexPath{0, 0}, ui::ScrollPosition::top, false);
    // x = 5 + 120 + 50 = 175 falls inside the second column (125 to 235), and y = 50 inside the
    // first row (5 to 105), so the click hits item 1.
    const QPoint onSecond = app.grid->mapTo(&app.window, QPoint(5 + 120 + 50, 50));
    testkit::click(app.window, onSecond);
    // A mouse click moves the keyboard place as well as selecting.
    EXPECT_EQ(app.grid->focusedItem(), (ui::IndexPath{0, 1}));
    EXPECT_EQ(app.items.clicked.back(), (ui::IndexPath{0, 1}));
}

TEST(KeyboardFocus, UpAndDownMoveThroughATableAndReturnClicksTheRow) {
    testkit::ManualClock clock;
    ui::Window window(ui::Rect(0, 0, 375, 667));
    Items rows;
    auto screen = std::make_unique<Screen>([&](Screen& self) {
        auto* table = self.view()->addSubview(std::make_unique<ui::TableView>(ui::Rect(0, 0, 375, 667)));
        table->registerClass<ui::TableViewCell>("Row");
        table->setDataSource(&rows);
        table->setDelegate(&rows);
    });
    window.setRootViewController(std::move(screen));
    window.makeKeyAndVisible();
    settle();
    // The table is the screen's only control, so the window starts on it. qobject_cast gives null
    // if the focus is anywhere else.
    auto* table = qobject_cast<ui::TableView*>(window.focusWidget());
    ASSERT_NE(table, nullptr);  // the only control of the screen
    EXPECT_EQ(table->focusedItem(), (ui::IndexPath{0, 0}));
    // Right does nothing in a one-column table, so row 1 stays. End goes to 29, and Down on the
    // last row stays there.
    const std::pair<Qt::Key, int> steps[] = {{Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_Up, 1},
                                             {Qt::Key_Right, 1}, {Qt::Key_End, 29}, {Qt::Key_Down, 29}};
    for (const auto& [key, row] : steps) {
        testkit::keyClick(window, key);
        EXPECT_EQ(table->focusedItem(), (ui::IndexPath{0, row}));
    }
    ASSERT_NE(table->cellForRow(ui::IndexPath{0, 29}), nullptr);  // scrolled into view
    EXPECT_EQ(window.focusRing()->target(), table->cellForRow(ui::IndexPath{0, 29}));
    // Keypad Enter acts the same as Return.
    testkit::keyClick(window, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(rows.clicked, (std::vector<ui::IndexPath>{{0, 29}}));
    // Activating the row by keyboard also leaves it selected.
    EXPECT_EQ(table->indexPathForSelectedRow(), (ui::IndexPath{0, 29}));
}

// A screen that is one table whose rows have a button each, as the seasons table's eyes.
class RowsWithButtons : public ui::TableViewController {
public:
    // Registers "Row" before the table asks for its first cell.
    void viewDidLoad() override { tableView()->registerClass<ui::TableViewCell>("Row"); }
    int numberOfRowsInSection(ui::TableView&, int) override { return rows; }
    ui::TableViewCell* cellForRowAt(ui::TableView& table, ui::IndexPath p) override {
        auto* cell = table.dequeue<ui::TableViewCell>("Row", p);
        // Cells are reused, so a cell keeps the button it was given the first time it was
        // dequeued.
        auto* button = cell->findChild<ui::Button*>();
        if (!button) {
            button = cell->contentView()->addSubview(std::make_unique<ui::Button>(ui::Rect(300, 5, 40, 30)));
            // Reads the tag when pressed, not when created, so each press reports the row the cell
            // shows at that moment.
            button->addTarget([this, button](ui::Control&) { pressed.push_back(button->tag()); },
                              ui::ControlEvent::touchUpInside);
        }
        // Rewritten on every dequeue to the row now shown in this cell.
        button->setTag(p.item);
        return cell;
    }
    // Tests lower this to 19 before calling deleteRows, so the data source agrees with the
    // deletion.
    int rows = 20;
    // The rows whose buttons were pressed, by the row each button showed then.
    std::vector<int> pressed;
};

TEST(KeyboardFocus, AScreenThatIsOneTableStartsOnTheTableAndTabGoesOnToTheFocusedRowsButton) {
    testkit::ManualClock clock;
    ui::Window window(ui::Rect(0, 0, 375, 667));
    auto screen = std::make_unique<RowsWithButtons>();
    // Taken before the controller moves into the window; the table belongs to the controller.
    ui::TableView* table = screen->tableView();
    window.setRootViewController(std::move(screen));
    window.makeKeyAndVisible();
    settle();
    // A screen that is one table starts on the table itself, not on a button inside a row.
    EXPECT_EQ(window.focusWidget(), table);
    EXPECT_EQ(table->focusedItem(), (ui::IndexPath{0, 0}));
    ASSERT_NE(table->cellForRow(ui::IndexPath{0, 0}), nullptr);
    EXPECT_EQ(window.focusRing()->target(), table->cellForRow(ui::IndexPath{0, 0}));
    // Down the rows, then Tab to the button of the row in the ring, and round to the table.
    testkit::keyClick(window, Qt::Key_Down);
    testkit::keyClick(window, Qt::Key_Down);
    ui::TableViewCell* third = table->cellForRow(ui::IndexPath{0, 2});
    ASSERT_NE(third, nullptr);
    // Tab goes to the button in the row that has the ring (row 2), not to row 0's button.
    testkit::keyClick(window, Qt::Key_Tab);
    EXPECT_EQ(window.focusWidget(), third->findChild<ui::Button*>());
    // The other rows' buttons are not stops: the next Tab returns to the table, which keeps row 2.
    testkit::keyClick(window, Qt::Key_Tab);
    EXPECT_EQ(window.focusWidget(), table);
    EXPECT_EQ(table->focusedItem(), (ui::IndexPath{0, 2}));
}

// A row's button pressed by keyboard redraws its list (a seen mark, a download): the cells are
// handed out again in another order, and the focus stays on the button of the row pressed, in
// whichever cell now shows it. A row that left gives the focus to the table, on the row now in
// its place.
TEST(KeyboardFocus, TheFocusStaysOnTheControlOfTheRowPressedWhenItsListRedraws) {
    struct Case {
        const char* what;
        // Changes the list after the press; each case gets the screen, so deleting cases can lower
        // the row count first.
        std::function<void(RowsWithButtons&, ui::TableView&)> redraw;
        // Whether the focus should end on a row button (true) or go back to the table (false).
        bool buttonStays;
    };
    const std::vector<Case> cases = {
        {"reload", [](RowsWithButtons&, ui::TableView& t) { t.reloadData(); }, true},
        {"row reloaded", [](RowsWithButtons&, ui::TableView& t) { t.reloadRows({{0, 2}}); }, true},
        {"other rows reloaded", [](RowsWithButtons&, ui::TableView& t) { t.reloadRows({{0, 0}, {0, 1}, {0, 3}}); }, true},
        {"row above deleted", [](RowsWithButtons& s, ui::TableView& t) { s.rows = 19; t.deleteRows({{0, 0}}); }, true},
        {"row deleted", [](RowsWithButtons& s, ui::TableView& t) { s.rows = 19; t.deleteRows({{0, 2}}); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testkit::ManualClock clock;
        // A fresh clock, window and screen for each case, so earlier focus state and reused cells
        // cannot carry over.
        ui::Window window(ui::Rect(0, 0, 375, 667));
        auto owned = std::make_unique<RowsWithButtons>();
        RowsWithButtons& screen = *owned;
        ui::TableView* table = screen.tableView();
        window.setRootViewController(std::move(owned));
        window.makeKeyAndVisible();
        settle();
        testkit::keyClick(window, Qt::Key_Down);
        testkit::keyClick(window, Qt::Key_Down);
        // Down twice then Tab puts the focus on the button of row 2.
        testkit::keyClick(window, Qt::Key_Tab);
        ui::TableViewCell* third = table->cellForRow(ui::IndexPath{0, 2});
        ASSERT_NE(third, nullptr);
        ASSERT_EQ(window.focusWidget(), third->findChild<ui::Button*>());
        testkit::keyClick(window, Qt::Key_Return);
        EXPECT_EQ(screen.pressed, (std::vector<int>{2}));

        // layoutIfNeeded makes the table hand out its cells again before the focus is checked.
        c.redraw(screen, *table);
        table->layoutIfNeeded();
        settle();
        // With row 0 deleted, the row that was pressed now shows at index 1. In every other case
        // index 2 is checked, which after "row deleted" shows what used to be row 3.
        const int row = c.what == std::string("row above deleted") ? 1 : 2;
        ui::TableViewCell* now = table->cellForRow(ui::IndexPath{0, row});
        ASSERT_NE(now, nullptr);
        if (c.buttonStays) {
            // The same row's button, in whichever cell now shows it.
            EXPECT_EQ(window.focusWidget(), now->findChild<ui::Button*>());
            EXPECT_EQ(window.focusRing()->target(), now->findChild<ui::Button*>());
        } else {
            // The pressed row is gone, so the table takes the focus and keeps index 2, the row now
            // in its place.
            EXPECT_EQ(window.focusWidget(), table);
            EXPECT_EQ(table->focusedItem(), (ui::IndexPath{0, 2}));
            EXPECT_EQ(window.focusRing()->target(), now);
        }
        // A second Return presses the same row again, never another.
        testkit::keyClick(window, Qt::Key_Return);
        // pressed records only button presses, so the second press is checked only in the cases
        // where the focus is on a button.
        if (c.buttonStays) {
            EXPECT_EQ(screen.pressed, (std::vector<int>{2, 2}));
        }
    }
}

TEST(KeyboardFocus, AnAlertUpBeforeTheScreenSettledGivesTheFocusToTheScreenOnceAnswered) {
    // The start-up notice (the kit's alert) or a system alert can come before the first screen
    // has given anything the focus.
    struct Case {
        const char* name;
        // Gets the root controller so the system alert can be presented on it.
        std::function<void(ui::ViewController&)> show;
    };
    const Case cases[] = {
        {"kit alert", [](ui::ViewController&) { ui::AlertView::make()->showNotice("IMPORTANTE", "Aviso", "OK"); }},
        {"system alert",
         [](ui::ViewController& root) {
             auto alert = std::make_unique<ui::AlertController>("Aviso", "", ui::AlertController::Style::alert);
             alert->addAction({"OK", ui::AlertActionStyle::defaultStyle, {}});
             root.present(std::move(alert), false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::ManualClock clock;
        ui::Window window(ui::Rect(0, 0, 375, 667));
        ui::TextField* field = nullptr;
        window.setRootViewController(std::make_unique<Screen>([&](Screen& self) {
            field = self.view()->addSubview(std::make_unique<ui::TextField>(ui::Rect(20, 300, 300, 40)));
        }));
        window.makeKeyAndVisible();
        // Shown before settle, so the alert is up before the screen has given any control the
        // focus.
        c.show(*window.rootViewController());
        settle();
        ASSERT_NE(field, nullptr);
        EXPECT_FALSE(field->isEditing());  // the alert holds the keyboard
        // Return answers the alert through its only button.
        testkit::keyClick(window, Qt::Key_Return);
        // Runs the dismissal animation so the alert has fully gone before the focus is checked.
        clock->finishAll();
        settle();
        // The focus goes to the field's editor, while the ring is drawn around the field itself.
        EXPECT_EQ(window.focusWidget(), field->editor());
        EXPECT_EQ(window.focusRing()->target(), field);
    }
}

// The episodes screen opened to continue watching shows its sheet as it arrives: the control
// that had the focus left with the screen below, and the window only held the focus for it.
TEST(KeyboardFocus, ASheetOverAScreenJustPushedLeavesTheFocusOnThatScreenOnceClosed) {
    CatalogueShape app;
    ASSERT_EQ(app.focus(), app.sections);
    ui::Button* next = nullptr;
    ui::NavigationController* stack = app.first->navigationController();
    // Pushed without animation, and the sheet is presented on it before settle, so the new screen
    // never had a chance to take the focus.
    stack->pushViewController(std::make_unique<Screen>([&](Screen& self) {
        next = self.view()->addSubview(std::make_unique<ui::Button>(ui::Rect(20, 300, 100, 40)));
    }), false);
    auto sheet = std::make_unique<ui::AlertController>("Audio", "", ui::AlertController::Style::actionSheet);
    sheet->addAction({"VOSE", ui::AlertActionStyle::defaultStyle, {}});
    sheet->addAction({"Cancelar", ui::AlertActionStyle::cancel, {}});
    stack->topViewController()->present(std::move(sheet), false);
    settle();
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(next->hasFocus());  // the sheet holds the keyboard
    // Escape closes the sheet through its cancel action.
    testkit::keyClick(app.window, Qt::Key_Escape);
    app.clock->finishAll();
    settle();
    EXPECT_EQ(stack->topViewController()->presentedViewController(), nullptr);
    // The focus goes to the pushed screen's button, not back to the screen underneath.
    EXPECT_EQ(app.focus(), next);
    EXPECT_EQ(app.ringTarget(), next);
}

TEST(KeyboardFocus, AScreenWhoseListsFillAfterItArrivedStartsOnTheFirstUntilAKeyIsPressed) {
    // {a key pressed while the lists were empty}
    for (bool keyPressed : {false, true}) {
        SCOPED_TRACE(keyPressed ? "a key pressed first" : "no key pressed");
        testkit::ManualClock clock;
        ui::Window window(ui::Rect(0, 0, 375, 667));
        Items items;
        // With no items the grid offers nothing to focus, so the screen starts elsewhere.
        items.count = 0;  // the lists are still being asked for
        ui::CollectionView* grid = nullptr;
        // Raw pointer kept before ownership moves into the window.
        auto tabs = std::make_unique<ui::TabBarController>();
        ui::TabBarController* bar = tabs.get();
        std::vector<std::unique_ptr<ui::ViewController>> screens;
        screens.push_back(std::make_unique<Screen>([&](Screen& self) {
            grid = self.view()->addSubview(std::make_unique<ui::CollectionView>(ui::Rect(0, 60, 375, 400), threeColumns()));
            grid->registerClass<ui::CollectionViewCell>("Cell");
            grid->setDataSource(&items);
            grid->setDelegate(&items);
        }));
        screens.push_back(std::make_unique<Screen>([](Screen&) {}));
        bar->setViewControllers(std::move(screens));
        window.setRootViewController(std::move(tabs));
        window.makeKeyAndVisible();
        settle();
        ASSERT_NE(grid, nullptr);
        EXPECT_NE(window.focusWidget(), grid);  // nothing to focus yet
        // A Tab pressed while the grid is empty counts as the user's own choice of focus.
        if (keyPressed) testkit::keyClick(window, Qt::Key_Tab);
        QWidget* before = window.focusWidget();

        items.count = 30;
        grid->reloadData();
        grid->visibleCells();  // laid out, as the next paint would
        settle();
        // After a key press the refill leaves the focus alone. Otherwise the grid takes it,
        // starting on item 0 with the ring on that cell.
        if (keyPressed) {
            EXPECT_EQ(window.focusWidget(), before);
        } else {
            EXPECT_EQ(window.focusWidget(), grid);
            EXPECT_EQ(grid->focusedItem(), (ui::IndexPath{0, 0}));
            EXPECT_EQ(window.focusRing()->target(), grid->cellForItem(ui::IndexPath{0, 0}));
        }
        // Later loads of a list that had items move nothing.
        bar->tabBar().setFocus(Qt::TabFocusReason);
        items.count = 0;
        grid->reloadData();
        grid->visibleCells();
        items.count = 30;
        grid->reloadData();
        grid->visibleCells();
        settle();
        EXPECT_EQ(window.focusWidget(), &bar->tabBar());
    }
}

// The lists screen after sign-in: its sections fill one by one, a later one first. The screen
// started on that one; the first section takes the focus when it fills, unless a key was
// pressed meanwhile.
TEST(KeyboardFocus, AListBeforeTheControlTheScreenStartedOnTakesTheFocusWhenItFills) {
    for (bool keyPressed : {false, true}) {
        SCOPED_TRACE(keyPressed ? "a key pressed first" : "no key pressed");
        testkit::ManualClock clock;
        ui::Window window(ui::Rect(0, 0, 375, 667));
        Items first;
        first.count = 0;
        Items second;
        ui::CollectionView* top = nullptr;
        ui::CollectionView* below = nullptr;
        window.setRootViewController(std::make_unique<Screen>([&](Screen& self) {
            top = self.view()->addSubview(std::make_unique<ui::CollectionView>(ui::Rect(0, 60, 375, 200), threeColumns()));
            below = self.view()->addSubview(std::make_unique<ui::CollectionView>(ui::Rect(0, 300, 375, 200), threeColumns()));
            // Only data sources are set here; no delegate, so nothing records selections in this
            // test.
            for (auto [grid, items] : {std::pair{top, &first}, std::pair{below, &second}}) {
                grid->registerClass<ui::CollectionViewCell>("Cell");
                grid->setDataSource(items);
            }
        }));
        window.makeKeyAndVisible();
        settle();
        // The screen starts on the lower grid because the upper one is still empty.
        ASSERT_EQ(window.focusWidget(), below);
        // Right moves the lower grid from item 0 to 1, which counts as a key press.
        if (keyPressed) testkit::keyClick(window, Qt::Key_Right);

        first.count = 30;
        top->reloadData();
        top->visibleCells();
        settle();
        // Unless a key was pressed, the upper grid takes the focus when it fills, because it comes
        // earlier in reading order.
        EXPECT_EQ(window.focusWidget(), keyPressed ? below : top);
        EXPECT_EQ(window.focusRing()->target(), keyPressed ? below->cellForItem(ui::IndexPath{0, 1})
                                                           : top->cellForItem(ui::IndexPath{0, 0}));
    }
}

// A page that scrolls by keyboard (the calendar's legend) is a stop of Tab only while it holds
// more than it shows; the arrows, Page Up and Down, Home and End scroll it within its content.
TEST(KeyboardFocus, APageThatScrollsByKeyboardIsAStopWhileItHoldsMoreThanItShows) {
    testkit::ManualClock clock;
    ui::Window window(ui::Rect(0, 0, 375, 667));
    ui::ScrollView* legend = nullptr;
    ui::Button* button = nullptr;
    window.setRootViewController(std::make_unique<Screen>([&](Screen& self) {
        button = self.view()->addSubview(std::make_unique<ui::Button>(ui::Rect(20, 100, 100, 40)));
        legend = self.view()->addSubview(std::make_unique<ui::ScrollView>(ui::Rect(0, 400, 375, 100)));
        legend->setScrollsByKeyboard(true);
        // 90 points of content fit inside the 100-point frame, so there is nothing to scroll and
        // no Tab stop.
        legend->setContentSize(ui::Size(375, 90));
    }));
    window.makeKeyAndVisible();
    settle();
    const auto stops = [&] { return ui::focusChain(*window.rootViewController()->view()); };
    EXPECT_EQ(stops(), (std::vector<QWidget*>{button}));

    // 500 points of content in a 100-point frame, so the page now holds more than it shows and
    // becomes a stop.
    legend->setContentSize(ui::Size(375, 500));
    ASSERT_EQ(stops(), (std::vector<QWidget*>{button, legend}));
    button->setFocus(Qt::TabFocusReason);
    testkit::keyClick(window, Qt::Key_Tab);
    ASSERT_EQ(window.focusWidget(), legend);
    EXPECT_EQ(window.focusRing()->target(), legend);
    // Down adds 20 each time: 20, 40. Page Down adds 80, giving 120. End goes to 500 - 100 = 400,
    // and Down there stays at 400. Page Up gives 320, Home 0, and Up at the top stays at 0.
    const std::pair<Qt::Key, double> steps[] = {{Qt::Key_Down, 20},     {Qt::Key_Down, 40},  {Qt::Key_PageDown, 120},
                                                {Qt::Key_End, 400},      {Qt::Key_Down, 400}, {Qt::Key_PageUp, 320},
                                                {Qt::Key_Home, 0},       {Qt::Key_Up, 0}};
    for (const auto& [key, offset] : steps) {
        testkit::keyClick(window, key);
        EXPECT_EQ(legend->contentOffset().y(), offset) << key;
    }
}

// A bar button that opens a page ("Idiomas" of the account screen) has the focus again when
// the user comes back from the page, not the screen's first control.
TEST(KeyboardFocus, BackFromAPageTheFocusIsOnTheBarButtonThatOpenedIt) {
    testkit::ManualClock clock;
    ui::Window window(ui::Rect(0, 0, 375, 667));
    ui::TableView* table = nullptr;
    // stack is declared before the callbacks that capture it by reference, so the Idiomas action
    // reads it when pressed, after it has been set.
    std::unique_ptr<ui::NavigationController> owned;
    ui::NavigationController* stack = nullptr;
    Items rows;
    auto account = std::make_unique<Screen>([&](Screen& self) {
        table = self.view()->addSubview(std::make_unique<ui::TableView>(ui::Rect(0, 0, 375, 500)));
        table->registerClass<ui::TableViewCell>("Row");
        table->setDataSource(&rows);
        self.navigationItem().setRightBarButtonItems(
            {std::make_shared<ui::BarButtonItem>("Cerrar sesi\u00f3n", [](ui::BarButtonItem&) {}),
             std::make_shared<ui::BarButtonItem>("Idiomas", [&](ui::BarButtonItem&) {
                 stack->pushViewController(std::make_unique<Screen>([](Screen& page) {
                     page.view()->addSubview(std::make_unique<ui::Button>(ui::Rect(20, 100, 100, 40)));
                 }), false);
             })});
    });
    owned = std::make_unique<ui::NavigationController>(std::move(account));
    stack = owned.get();
    window.setRootViewController(std::move(owned));
    window.makeKeyAndVisible();
    settle();
    // The table is the account screen's first control.
    ASSERT_EQ(window.focusWidget(), table);
    ui::Button* idiomas = nullptr;
    // Looks for the visible bar button titled Idiomas; the last match wins.
    for (auto* button : stack->navigationBar().findChildren<ui::Button*>())
        if (button->title() == "Idiomas" && button->isVisible()) idiomas = button;
    ASSERT_NE(idiomas, nullptr);
    idiomas->setFocus(Qt::TabFocusReason);
    testkit::keyClick(window, Qt::Key_Return);
    settle();
    ASSERT_EQ(stack->viewControllers().size(), 2u);
    // Once the page is pushed, the account screen's bar buttons are no longer shown.
    EXPECT_FALSE(idiomas->isVisible());
    // Alt+Left goes back. Running the clock finishes the pop animation.
    testkit::keyClick(window, Qt::Key_Left, Qt::AltModifier);
    clock->finishAll();
    settle();
    ASSERT_EQ(stack->viewControllers().size(), 1u);
    // The same button widget takes the focus again, and pressing Return on it below must push the
    // page a second time.
    EXPECT_EQ(window.focusWidget(), idiomas);
    EXPECT_EQ(window.focusRing()->target(), idiomas);
    // Pressed again, it opens the page again: the same button, still working.
    testkit::keyClick(window, Qt::Key_Return);
    settle();
    EXPECT_EQ(stack->viewControllers().size(), 2u);
}

TEST(KeyboardFocus, ReturnAndSpaceActAsAClickOnTheFocusedControl) {
    CatalogueShape app;
    app.ver->setFocus(Qt::TabFocusReason);
    testkit::keyClick(app.window, Qt::Key_Return);
    testkit::keyClick(app.window, Qt::Key_Space);
    testkit::keyClick(app.window, Qt::Key_Return, Qt::ControlModifier);  // not a click
    EXPECT_EQ(app.verPressed, 2);
    // A disabled button ignores Return.
    app.ver->setEnabled(false);
    testkit::keyClick(app.window, Qt::Key_Return);
    EXPECT_EQ(app.verPressed, 2);

    // The section control: Left and Right choose; Return chooses nothing.
    app.sections->setFocus(Qt::TabFocusReason);
    // Return on the section control selects nothing and fires no change.
    testkit::keyClick(app.window, Qt::Key_Return);
    EXPECT_EQ(app.sectionChanges, 0);
    // The first Right moves from 0 to 1. The second finds no segment past the last, so there is
    // exactly one change.
    testkit::keyClick(app.window, Qt::Key_Right);
    testkit::keyClick(app.window, Qt::Key_Right);
    EXPECT_EQ(app.sections->selectedSegmentIndex(), 1);
    EXPECT_EQ(app.sectionChanges, 1);
    testkit::keyClick(app.window, Qt::Key_Left);
    EXPECT_EQ(app.sections->selectedSegmentIndex(), 0);

    // A switch flips.
    auto* toggle = app.first->view()->addSubview(std::make_unique<ui::Switch>(ui::Rect(300, 480, 51, 31)));
    toggle->setFocus(Qt::TabFocusReason);
    testkit::keyClick(app.window, Qt::Key_Space);
    EXPECT_TRUE(toggle->isOn());

    // The tab bar: the arrows move the ring from the selected tab, Return selects.
    ui::TabBar& tabs = app.tabBar->tabBar();
    tabs.setFocus(Qt::TabFocusReason);
    // The tab bar's ring starts on the selected tab.
    EXPECT_EQ(tabs.focusedIndex(), 0);
    testkit::keyClick(app.window, Qt::Key_Right);
    EXPECT_EQ(tabs.focusedIndex(), 1);
    EXPECT_EQ(app.ringTarget(), &tabs);
    // Two tabs share the bar, so the second tab's ring starts at half its width.
    EXPECT_EQ(app.window.focusRing()->ringRect().left(), tabs.width() / 2.0);
    // The arrows move only the ring; the tab is selected only when Return is pressed.
    EXPECT_EQ(app.tabBar->selectedIndex(), 0);
    testkit::keyClick(app.window, Qt::Key_Return);
    EXPECT_EQ(app.tabBar->selectedIndex(), 1);
}

TEST(KeyboardFocus, AScreenThatComesBackGivesTheFocusBackToTheControlThatHadIt) {
    CatalogueShape app;
    testkit::keyClick(app.window, Qt::Key_Tab);
    // Tab reaches the grid, and Right moves it to item 1.
    testkit::keyClick(app.window, Qt::Key_Right);
    ASSERT_EQ(app.grid->focusedItem(), (ui::IndexPath{0, 1}));

    ui::Button* next = nullptr;
    app.first->navigationController()->pushViewController(std::make_unique<Screen>([&](Screen& self) {
        next = self.view()->addSubview(std::make_unique<ui::Button>(ui::Rect(20, 300, 100, 40)));
    }), true);
    // The push is animated, so the clock is run to finish it.
    app.clock->finishAll();
    settle();
    ASSERT_NE(next, nullptr);
    // The new screen starts on its only button.
    EXPECT_EQ(app.focus(), next);

    // Escape with nothing to close goes back, as Alt+Left does.
    testkit::keyClick(app.window, Qt::Key_Escape);
    app.clock->finishAll();
    settle();
    ASSERT_EQ(app.first->navigationController()->viewControllers().size(), 1u);
    // Back on the first screen, the grid regains the focus with item 1 and its ring where they
    // were.
    EXPECT_EQ(app.focus(), app.grid);
    EXPECT_EQ(app.grid->focusedItem(), (ui::IndexPath{0, 1}));
    EXPECT_EQ(app.ringTarget(), app.grid->cellForItem(ui::IndexPath{0, 1}));
}

TEST(KeyboardFocus, EscapeClosesWhatIsOnTopBeforeItGoesBackAndCtrlQClosesTheWindow) {
    CatalogueShape app;
    ui::NavigationController* stack = app.first->navigationController();
    Screen* panel = nullptr;
    // This screen answers Escape itself through performKeyCommand.
    stack->pushViewController(std::make_unique<Screen>([&](Screen&) {}, /*closesOnEscape=*/true), false);
    // The controller on top is the Screen just pushed.
    panel = static_cast<Screen*>(stack->topViewController());
    settle();
    testkit::keyClick(app.window, Qt::Key_Escape);
    EXPECT_EQ(panel->escapes, 1);
    EXPECT_EQ(stack->viewControllers().size(), 2u);  // it only closed what was on top
    // Alt+Left still goes back even though this screen handles Escape.
    testkit::keyClick(app.window, Qt::Key_Left, Qt::AltModifier);
    app.clock->finishAll();
    settle();
    EXPECT_EQ(stack->viewControllers().size(), 1u);

    // Ctrl+Q, also while an alert holds the keyboard.
    auto alert = std::make_unique<ui::AlertController>("Aviso", "", ui::AlertController::Style::alert);
    alert->addAction({"OK", ui::AlertActionStyle::defaultStyle, {}});
    app.first->present(std::move(alert), false);
    settle();
    ASSERT_TRUE(app.window.isVisible());
    // Ctrl+Q hides the window even while the alert holds the keyboard.
    testkit::keyClick(app.window, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(app.window.isVisible());
    // Dismissed so the test leaves no controller presented.
    app.first->dismiss(false);
}

TEST(KeyboardFocus, APickerTakesTheFocusFromTabOrAClickButNeverAsTheFirstControl) {
    testkit::ManualClock clock;
    ui::Window window(ui::Rect(0, 0, 375, 667));
    ui::PickerView* picker = nullptr;
    ui::TextField* field = nullptr;
    window.setRootViewController(std::make_unique<Screen>([&](Screen& self) {
        picker = self.view()->addSubview(std::make_unique<ui::PickerView>(ui::Rect(0, 40, 375, 216)));
        field = self.view()->addSubview(std::make_unique<ui::TextField>(ui::Rect(20, 300, 300, 40)));
    }));
    window.makeKeyAndVisible();
    settle();
    // The picker is added first and sits higher, yet the screen starts on the text field.
    EXPECT_EQ(window.focusWidget(), field->editor());
    EXPECT_EQ(window.focusRing()->target(), field);
    // Tab does reach the picker, and the next Tab wraps back to the field, which starts editing.
    testkit::keyClick(window, Qt::Key_Tab);
    EXPECT_EQ(window.focusWidget(), picker);
    EXPECT_EQ(window.focusRing()->target(), picker);
    testkit::keyClick(window, Qt::Key_Tab);
    EXPECT_TRUE(field->isEditing());
}

TEST(KeyboardFocus, TabAndTheArrowsMoveASheetsMarkAndReturnPressesTheMarkedAction) {
    CatalogueShape app;
    std::vector<std::string> pressed;
    // Builds a sheet with three choices and a cancel entry, presents it and settles. Each choice
    // appends its own title when pressed.
    const auto sheet = [&] {
        auto made = std::make_unique<ui::AlertController>("Audio", "", ui::AlertController::Style::actionSheet);
        for (const char* title : {"Castellano", "Latino", "VOSE"})
            made->addAction({title, ui::AlertActionStyle::defaultStyle, [&](const ui::AlertAction& a) { pressed.push_back(a.title); }});
        made->addAction({"Cancelar", ui::AlertActionStyle::cancel, {}});
        app.first->present(std::move(made), false);
        settle();
    };
    struct Case {
        std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;
        std::string presses;
    };
    // The mark opens on Castellano. Down twice reaches VOSE. Tab moves forward like Down, to
    // Latino. In the fourth case, three steps back from the first of four entries end on the
    // second, Latino, so the mark wraps past the start. Down three times reaches Cancelar, whose
    // handler is empty.
    const Case cases[] = {
        {{{Qt::Key_Return, Qt::NoModifier}}, "Castellano"},  // the sheet opens on its first entry
        {{{Qt::Key_Down, Qt::NoModifier}, {Qt::Key_Down, Qt::NoModifier}, {Qt::Key_Return, Qt::NoModifier}}, "VOSE"},
        {{{Qt::Key_Tab, Qt::NoModifier}, {Qt::Key_Space, Qt::NoModifier}}, "Latino"},
        {{{Qt::Key_Up, Qt::NoModifier}, {Qt::Key_Up, Qt::NoModifier}, {Qt::Key_Backtab, Qt::ShiftModifier},
          {Qt::Key_Enter, Qt::KeypadModifier}},
         "Latino"},
        {{{Qt::Key_Down, Qt::NoModifier}, {Qt::Key_Down, Qt::NoModifier}, {Qt::Key_Down, Qt::NoModifier},
          {Qt::Key_Return, Qt::NoModifier}},
         ""},  // the cancel action, last: nothing chosen
    };
    for (const Case& c : cases) {
        pressed.clear();
        sheet();
        for (const auto& [key, modifiers] : c.keys) testkit::keyClick(app.window, key, modifiers);
        app.clock->finishAll();
        settle();
        // In every case a single press both acts and closes the sheet.
        EXPECT_EQ(pressed, c.presses.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.presses});
        EXPECT_EQ(app.first->presentedViewController(), nullptr);
        // Dismissed here only if a case failed, so the next case starts without a sheet.
        if (app.first->presentedViewController()) app.first->dismiss(false);
        settle();
    }
    // The window's own keys wait while the sheet is up: Tab moved nothing behind it.
    EXPECT_EQ(app.focus(), app.sections);
}

// The bar's back button stands for each screen of the stack in turn: used on a pushed screen, it
// is no place to come back to on the screen beneath, whose focus goes back to what opened the
// page.
TEST(KeyboardFocus, BackWithTheBarsBackButtonTheFocusIsOnTheControlThatOpenedThePage) {
    testkit::ManualClock clock;
    ui::Window window(ui::Rect(0, 0, 375, 667));
    // The root screen holds a single Series button.
    auto stackOwned = std::make_unique<ui::NavigationController>(std::make_unique<Screen>([](Screen& self) {
        self.view()->addSubview(std::make_unique<ui::Button>(ui::Rect(20, 100, 100, 40)))->setTitle("Series");
    }));
    ui::NavigationController* stack = stackOwned.get();
    window.setRootViewController(std::move(stackOwned));
    window.makeKeyAndVisible();
    settle();
    ui::Button* ver = nullptr;
    stack->pushViewController(std::make_unique<Screen>([&](Screen& self) {
        self.setTitle("Episodios");
        self.view()->addSubview(std::make_unique<ui::Button>(ui::Rect(20, 100, 100, 40)))->setTitle("Temporadas");
        ver = self.view()->addSubview(std::make_unique<ui::Button>(ui::Rect(20, 200, 100, 40)));
        ver->setTitle("Ver");
        // The Ver button pushes the Enlaces page, making the stack three deep.
        ver->addTarget([&](ui::Control&) {
            stack->pushViewController(std::make_unique<Screen>([](Screen& page) {
                page.setTitle("Enlaces");
                page.view()->addSubview(std::make_unique<ui::Button>(ui::Rect(20, 300, 100, 40)))->setTitle("Enlace");
            }), false);
        }, ui::ControlEvent::touchUpInside);
    }), false);
    clock->finishAll();
    settle();
    ASSERT_NE(ver, nullptr);
    ui::Button* back = nullptr;
    ver->setFocus(Qt::TabFocusReason);
    testkit::keyClick(window, Qt::Key_Return);
    clock->finishAll();
    settle();
    ASSERT_EQ(stack->viewControllers().size(), 3u);
    // On the links, the focus on the bar's back button; Return takes it back.
    for (auto* button : stack->navigationBar().findChildren<ui::Button*>())
        if (button->isVisible() && button->focusPolicy() != Qt::NoFocus && !back) back = button;
    ASSERT_NE(back, nullptr);
    back->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(back->hasFocus());
    // Return on the back button pops the links page.
    testkit::keyClick(window, Qt::Key_Return);
    clock->finishAll();
    settle();
    ASSERT_EQ(stack->viewControllers().size(), 2u);
    // The focus goes to Ver, the control that opened the page. The bar's back button now stands
    // for the way back to Series, so it is not the place to return to.
    EXPECT_EQ(window.focusWidget(), ver);
}
