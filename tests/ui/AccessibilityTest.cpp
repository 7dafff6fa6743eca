// What a screen reader meets through Qt's accessibility: every kind of control with its role,
// name, value, states and actions, the focus events as the focus moves, lists by index and
// count, and what an alert or a sheet covers.
#include "EventLoop.h"
#include "ScreenReaderLog.h"
#include "UiScopes.h"
#include "UserInput.h"
#include "controls/RatingStarsView.h"
#include "platform/media/player/SeekBar.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/lists/PickerView.h"
#include "platform/ui/controls/ProgressView.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/controllers/TabBar.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/accessibility/Accessibility.h"
#include "platform/ui/core/ImageToggle.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>

#include <functional>
#include <string>
#include <vector>

namespace {

// One event a screen reader would have heard, read when it was sent.
struct Heard {
    // The event's type, plus what its interface said at the moment it was sent. Reading the role
    // and name now means a later text change or deletion does not alter what was heard.
    QAccessible::Event type;
    QAccessible::Role role;
    QString name;
    // Qt's child index: an item's index for item-level events, or -1 when the event is about the
    // object itself.
    int child;
    // Kept only for comparison. It can dangle once the widget is gone.
    QObject* object;
};

// A function-local static, so the plain function `record` can be the listener without capturing
// anything. Every ScreenReader shares and clears this one list, so two alive at once would see
// each other's events.
std::vector<Heard>& heard() {
    static std::vector<Heard> events;
    return events;
}

// A null interface is recorded as NoRole with an empty name rather than skipped, so the count of
// events stays exact.
void record(QAccessibleEvent& event) {
    QAccessibleInterface* iface = event.accessibleInterface();
    heard().push_back({event.type(), iface ? iface->role() : QAccessible::NoRole,
                       iface ? iface->text(QAccessible::Name) : QString(), event.child(), event.object()});
}

// Every accessibility event the UI layer sends, recorded for a scope (as a screen reader on the
// bus would hear them; the offscreen platform has no bus).
class ScreenReader {
public:
    // Clearing before hooking in drops whatever an earlier scope or the fixture's setup left in
    // the list.
    ScreenReader() {
        heard().clear();
        ui::setAccessibleEventListener(record);
    }
    // The listener is unhooked before the list is cleared, so no late event refills it.
    ~ScreenReader() {
        ui::setAccessibleEventListener({});
        heard().clear();
    }
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    std::vector<Heard> focusEvents() const {
        std::vector<Heard> out;
        for (const Heard& h : heard())
            if (h.type == QAccessible::Focus) out.push_back(h);
        return out;
    }
    void clear() { heard().clear(); }
};

// The content is built by `build` when the view loads, not in the constructor, so pointers that
// the build stores are set only once the view exists. A null build gives an empty screen whose
// title still names its pane.
class Screen : public ui::ViewController {
public:
    Screen(std::string title, std::function<void(Screen&)> build) : build_(std::move(build)) { setTitle(std::move(title)); }
    void viewDidLoad() override {
        if (build_) build_(*this);
    }

private:
    std::function<void(Screen&)> build_;
};

// A grid cell that shows a title, as a poster does.
class TitleCell : public ui::CollectionViewCell {
public:
    // Two labels stacked inside a 110-wide cell. Their texts, joined, make the item's accessible
    // name.
    explicit TitleCell(const ui::Rect& frame = {}) : ui::CollectionViewCell(frame) {
        title = contentView()->addSubview(std::make_unique<ui::Label>(ui::Rect(0, 70, 110, 20)));
        year = contentView()->addSubview(std::make_unique<ui::Label>(ui::Rect(0, 90, 110, 10)));
    }
    ui::Label* title = nullptr;
    ui::Label* year = nullptr;
};

// One object serves as data source and delegate for the grid, the table and the picker. Its public
// fields let tests change the grid's size and read what selection and row actions did.
class Titles : public ui::CollectionViewDataSource,
               public ui::CollectionViewDelegate,
               public ui::TableViewDataSource,
               public ui::TableViewDelegate,
               public ui::PickerViewDataSource,
               public ui::PickerViewDelegate {
public:
    // Tests change this number and reload the grid to stand for a page of titles arriving or a
    // search replacing them.
    int count = 60;
    std::vector<int> clicked;
    std::vector<std::string> rowActions;
    int numberOfItemsInSection(ui::CollectionView&, int) override { return count; }
    ui::CollectionViewCell* cellForItemAt(ui::CollectionView& view, ui::IndexPath p) override {
        auto* cell = view.dequeue<TitleCell>("Cell", p);
        // Titles are 1-based, so item 2 shows "Título 3". That is why the third child is expected
        // to be named "Título 3, 2019".
        cell->title->setText("Título " + std::to_string(p.item + 1));
        cell->year->setText("2019");
        return cell;
    }
    void didSelectItemAt(ui::CollectionView&, ui::IndexPath p) override { clicked.push_back(p.item); }
    int numberOfRowsInSection(ui::TableView&, int) override { return 3; }
    ui::TableViewCell* cellForRowAt(ui::TableView& view, ui::IndexPath p) override {
        auto* cell = view.dequeue<ui::TableViewCell>("Row", p);
        cell->textLabel()->setText("Fila " + std::to_string(p.row() + 1));
        return cell;
    }
    // One destructive action per row. It captures the row index it was built for, so pressing it
    // on the second row logs "Borrar 1".
    std::vector<ui::TableViewRowAction> editActionsForRowAt(ui::TableView&, ui::IndexPath p) override {
        return {ui::TableViewRowAction{ui::TableViewRowAction::Style::destructive, "Borrar", {},
                                       [this, p](const ui::TableViewRowAction&, ui::IndexPath) {
                                           rowActions.push_back("Borrar " + std::to_string(p.row()));
                                       }}};
    }
    // Three rows in every component. titleForRow indexes its three-entry array with the row, and
    // this count keeps rows within 0..2.
    int numberOfRowsInComponent(ui::PickerView&, int) override { return 3; }
    std::string titleForRow(ui::PickerView&, int row, int) override {
        static const char* languages[] = {"Español", "Inglés", "Latino"};
        return languages[row];
    }
};

// A screen with every kind of control, in the first of two tabs of a navigation screen titled
// "Catálogo".
struct EveryControl {
    EveryControl() {
        // The controls are built inside the screen's build callback, which captures `this`, so
        // every pointer below is set when the screen's view loads during the window setup.
        auto screen = std::make_unique<Screen>("Catálogo", [this](Screen& self) {
            ui::View* root = self.view();
            label = root->addSubview(std::make_unique<ui::Label>(ui::Rect(10, 70, 200, 20)));
            label->setText("Novedades");
            sections = root->addSubview(std::make_unique<ui::SegmentedControl>(
                std::vector<std::string>{"Series", "Pelis"}, ui::Rect(10, 95, 300, 30)));
            sections->setSelectedSegmentIndex(0);
            // Counting valueChanged lets a test tell that a segment pressed through accessibility
            // fires the same event as a tap.
            sections->addTarget([this](ui::Control&) { ++sectionChanges; }, ui::ControlEvent::valueChanged);
            ui::FlowLayout layout;
            // The grid is 375 wide with insets of 5 on each side, leaving 365. Three 110-wide
            // items with two 10 gaps take 350, and a fourth would need 470. So each row holds
            // three items, and Down from item 1 lands on item 4.
            layout.itemSize = ui::Size(110, 100);
            layout.minimumLineSpacing = 10;
            layout.minimumInteritemSpacing = 10;
            layout.sectionInset = {5, 5, 5, 5};
            // The grid is 230 tall and its rows are 100 tall with 10 between them, so only the
            // first rows are on screen and item 59 lies far below.
            grid = root->addSubview(std::make_unique<ui::CollectionView>(ui::Rect(0, 130, 375, 230), layout));
            grid->registerClass<TitleCell>("Cell");
            grid->setDataSource(&titles);
            grid->setDelegate(&titles);
            ver = root->addSubview(std::make_unique<ui::Button>(ui::Rect(10, 365, 100, 30)));
            ver->setTitle("Ver");
            ver->addTarget([this](ui::Control&) { ++verPressed; }, ui::ControlEvent::touchUpInside);
            off = root->addSubview(std::make_unique<ui::Button>(ui::Rect(120, 365, 100, 30)));
            off->setTitle("Apagado");
            // Disabled, it is expected to report the disabled state and offer no actions.
            off->setEnabled(false);
            close = root->addSubview(std::make_unique<ui::Button>(ui::Rect(230, 365, 40, 30)));
            close->setImage(QImage(20, 20, QImage::Format_ARGB32));
            // A button with an image and no title gets its name only from this label.
            close->setAccessibilityLabel("Cerrar");
            QImage eyeImage(20, 20, QImage::Format_ARGB32);
            eyeImage.fill(Qt::black);
            ui::registerImage("accessibility-test-eye", eyeImage);
            // The image's label is registered by name, so any button showing this image is named
            // "Visto" without a label of its own.
            ui::setAccessibilityLabelForImageNamed("accessibility-test-eye", "Visto");
            eye = root->addSubview(std::make_unique<ui::Button>(ui::Rect(330, 70, 40, 20)));
            eye->setImage(ui::imageNamed("accessibility-test-eye"));
            toggle = root->addSubview(std::make_unique<ui::Switch>(ui::Rect(280, 365, 51, 31)));
            field = root->addSubview(std::make_unique<ui::TextField>(ui::Rect(10, 400, 200, 30)));
            field->setPlaceholder("Correo electrónico");
            progress = root->addSubview(std::make_unique<ui::ProgressView>(ui::Rect(220, 410, 100, 4)));
            // Exposed as the value "25 %".
            progress->setProgress(0.25);
            stars = root->addSubview(std::make_unique<RatingStarsView>(ui::Rect(10, 435, 130, 24)));
            // Exposed as "3 de 5 estrellas". Each finished vote is appended to `votes`.
            stars->setRating(3);
            stars->didFinishTouching = [this](double rating) { votes.push_back(rating); };
            seek = root->addSubview(std::make_unique<media::SeekBar>(ui::Rect(150, 440, 200, 10)));
            seek->setValue(0.5);
            auto* caption = root->addSubview(std::make_unique<ui::Label>(ui::Rect(10, 445, 0, 0)));
            caption->setText("Audio");
            // The caption is moved to y 452, just above the picker at y 460, so the picker takes
            // its name "Audio" from it.
            caption->setFrame(ui::Rect(10, 452, 130, 8));
            picker = root->addSubview(std::make_unique<ui::PickerView>(ui::Rect(10, 460, 200, 80)));
            picker->setDataSource(&titles);
            picker->setDelegate(&titles);
            // The picker gets its rows now, so its value reads "Español" before any test touches
            // it.
            picker->reloadAllComponents();
            table = root->addSubview(std::make_unique<ui::TableView>(ui::Rect(220, 460, 150, 130)));
            table->registerClass<ui::TableViewCell>("Row");
            table->setDataSource(&titles);
            table->setDelegate(&titles);
        });
        // A raw pointer kept before ownership moves into the navigation controller, which then
        // holds the screen.
        first = screen.get();
        std::vector<std::unique_ptr<ui::ViewController>> tabs;
        tabs.push_back(std::make_unique<ui::NavigationController>(std::move(screen)));
        // The second tab is an empty screen. It exists so the tab bar has a "Calendario" tab to
        // move to.
        tabs.push_back(std::make_unique<Screen>("Calendario", nullptr));
        auto bar = std::make_unique<ui::TabBarController>();
        tabBar = bar.get();
        bar->setViewControllers(std::move(tabs));
        window.setRootViewController(std::move(bar));
        // Shown and activated, because focus changes and key clicks reach only an active window.
        window.makeKeyAndVisible();
        window.activateWindow();
        // EXPECT rather than ASSERT, since an ASSERT cannot return from a constructor. Queued
        // work, including the screen's view loading, runs here.
        EXPECT_TRUE(testkit::mainQueuePassed());
        // Laid out now, so cells exist for the tests that ask for a grid item's cell or a table
        // row.
        grid->layoutIfNeeded();
        table->layoutIfNeeded();
    }
    static QAccessibleInterface* of(QObject* object) { return QAccessible::queryAccessibleInterface(object); }

    // Declared first, so it is constructed before the window and destroyed after it. Every
    // animation of the scope therefore runs on manual time and is finished before the real clock
    // returns.
    testkit::ManualClock clock;
    ui::Window window{ui::Rect(0, 0, 375, 667)};
    Titles titles;
    Screen* first = nullptr;
    ui::TabBarController* tabBar = nullptr;
    ui::Label* label = nullptr;
    ui::SegmentedControl* sections = nullptr;
    ui::CollectionView* grid = nullptr;
    ui::Button* ver = nullptr;
    ui::Button* off = nullptr;
    ui::Button* close = nullptr;
    ui::Button* eye = nullptr;
    ui::Switch* toggle = nullptr;
    ui::TextField* field = nullptr;
    ui::ProgressView* progress = nullptr;
    RatingStarsView* stars = nullptr;
    media::SeekBar* seek = nullptr;
    ui::PickerView* picker = nullptr;
    ui::TableView* table = nullptr;
    int verPressed = 0;
    int sectionChanges = 0;
    std::vector<double> votes;
};

// Null-safe: a missing interface or action interface gives an empty list, so a check fails cleanly
// instead of crashing.
QStringList actionsOf(QAccessibleInterface* iface) {
    auto* actions = iface ? iface->actionInterface() : nullptr;
    return actions ? actions->actionNames() : QStringList();
}

// Every interface below `root`, depth first.
void walk(QAccessibleInterface* root, const std::function<void(QAccessibleInterface*)>& visit) {
    // Root first, then each child's subtree in index order. Null children are skipped.
    visit(root);
    for (int i = 0; i < root->childCount(); ++i)
        if (QAccessibleInterface* child = root->child(i)) walk(child, visit);
}

}  // namespace

TEST(Accessibility, EveryKindOfControlHasItsRoleNameValueStatesAndActions) {
    EveryControl app;
    struct Kind {
        const char* what;
        QObject* object;
        QAccessible::Role role;
        QString name;
        QString value;
        bool pressable;
    };
    const Kind kinds[] = {
        {"label", app.label, QAccessible::StaticText, "Novedades", "", false},
        {"button", app.ver, QAccessible::Button, "Ver", "", true},
        {"image-only button", app.close, QAccessible::Button, "Cerrar", "", true},
        {"button named by its image", app.eye, QAccessible::Button, "Visto", "", true},
        {"switch", app.toggle, QAccessible::CheckBox, "", "", true},
        {"section control", app.sections, QAccessible::PageTabList, "", "Series", false},
        {"text field", app.field->editor(), QAccessible::EditableText, "Correo electrónico", "", false},
        {"progress", app.progress, QAccessible::ProgressBar, "", "25 %", false},
        {"stars", app.stars, QAccessible::Slider, "Valoración", "3 de 5 estrellas", false},
        {"seek bar", app.seek, QAccessible::Slider, "Posición", "50 %", false},
        {"picker", app.picker, QAccessible::ComboBox, "Audio", "Español", false},
        {"grid", app.grid, QAccessible::List, "", "", false},
        {"table", app.table, QAccessible::List, "", "", false},
        {"tab bar", &app.tabBar->tabBar(), QAccessible::PageTabList, "Pestañas", "Catálogo", false},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.what);
        QAccessibleInterface* iface = EveryControl::of(kind.object);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), kind.role);
        // An empty name or value in the table means "not checked", not "must be empty"; the
        // switch's name, for one, is left unchecked.
        if (!kind.name.isEmpty()) {
            EXPECT_EQ(iface->text(QAccessible::Name), kind.name);
        }
        if (!kind.value.isEmpty()) {
            EXPECT_EQ(iface->text(QAccessible::Value), kind.value);
        }
        // Must match both ways: a non-pressable kind must not offer press either.
        EXPECT_EQ(actionsOf(iface).contains(QAccessibleActionInterface::pressAction()), kind.pressable);
        EXPECT_FALSE(iface->state().invisible);
    }
    // The list kinds have no names of their own; everything that takes the focus here does.
    EXPECT_TRUE(EveryControl::of(app.off)->state().disabled);
    // A disabled button offers no action at all, not even press.
    EXPECT_TRUE(actionsOf(EveryControl::of(app.off)).isEmpty());
    EXPECT_FALSE(EveryControl::of(app.ver)->state().disabled);

    // Values: the slider's range, the switch's check, the selected tab and segment.
    QAccessibleValueInterface* stars = EveryControl::of(app.stars)->valueInterface();
    ASSERT_NE(stars, nullptr);
    // Three of five stars: 3 is the current value and 5 the maximum.
    EXPECT_EQ(stars->currentValue().toDouble(), 3);
    EXPECT_EQ(stars->maximumValue().toDouble(), 5);
    EXPECT_EQ(EveryControl::of(app.progress)->valueInterface()->currentValue().toDouble(), 0.25);
    // A label has no value interface, so readers don't announce a value for plain text.
    EXPECT_EQ(EveryControl::of(app.label)->valueInterface(), nullptr);
    EXPECT_TRUE(EveryControl::of(app.toggle)->state().checkable);
    EXPECT_FALSE(EveryControl::of(app.toggle)->state().checked);
    QAccessibleInterface* segments = EveryControl::of(app.sections);
    ASSERT_EQ(segments->childCount(), 2);
    EXPECT_EQ(segments->child(0)->role(), QAccessible::PageTab);
    EXPECT_EQ(segments->child(1)->text(QAccessible::Name), "Pelis");
    EXPECT_TRUE(segments->child(0)->state().selected);
    EXPECT_FALSE(segments->child(1)->state().selected);
    QAccessibleInterface* tabs = EveryControl::of(&app.tabBar->tabBar());
    ASSERT_EQ(tabs->childCount(), 2);
    EXPECT_EQ(tabs->child(1)->text(QAccessible::Name), "Calendario");
    EXPECT_TRUE(tabs->child(0)->state().selected);

    // The actions do what a click does.
    EveryControl::of(app.ver)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(app.verPressed, 1);
    EveryControl::of(app.off)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EveryControl::of(app.toggle)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(app.toggle->isOn());
    EXPECT_TRUE(EveryControl::of(app.toggle)->state().checked);
    segments->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(app.sections->selectedSegmentIndex(), 1);
    EXPECT_EQ(app.sectionChanges, 1);
    // Increase goes from 3 to 4 stars. The rating changes and a vote of 4 goes to
    // didFinishTouching, as a finished touch would send it.
    EveryControl::of(app.stars)->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(app.votes, std::vector<double>{4});
    EXPECT_EQ(app.stars->rating(), 4);
    EveryControl::of(app.seek)->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
    // Decrease from 0.5 gives 0.45, a step of 0.05. DOUBLE_EQ tolerates the rounding of the
    // subtraction.
    EXPECT_DOUBLE_EQ(app.seek->value(), 0.45);
    // Increase moves the picker from row 0 to row 1, and its value follows to the new row's title.
    EveryControl::of(app.picker)->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(app.picker->selectedRow(0), 1);
    EXPECT_EQ(EveryControl::of(app.picker)->text(QAccessible::Value), "Inglés");
    // A row's own actions (its swipe actions) and an item's press.
    QAccessibleInterface* row = EveryControl::of(app.table)->child(1);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->role(), QAccessible::ListItem);
    EXPECT_EQ(row->text(QAccessible::Name), "Fila 2");
    ASSERT_TRUE(actionsOf(row).contains("Borrar"));
    row->actionInterface()->doAction("Borrar");
    // The log uses the 0-based row, so the second row gives "Borrar 1".
    EXPECT_EQ(app.titles.rowActions, std::vector<std::string>{"Borrar 1"});
    // Pressing child 4 selects item 4, as a click on that poster would.
    EveryControl::of(app.grid)->child(4)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(app.titles.clicked, std::vector<int>{4});
    // A press through the tab bar's item selects the tab.
    tabs->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(app.tabBar->selectedIndex(), 1);
}

TEST(Accessibility, AListsItsItemsByIndexAndCountAndTheCountFollowsThePagesThatArrive) {
    EveryControl app;
    QAccessibleInterface* grid = EveryControl::of(app.grid);
    // The count is the data source's item count, not the number of cells on screen.
    ASSERT_EQ(grid->childCount(), 60);
    // A poster on screen is its cell, named by its texts; "3 de 60" is its index and the count.
    QAccessibleInterface* third = grid->child(2);
    ASSERT_NE(third, nullptr);
    // Item 2 has a cell on screen, which shows that its interface is the item even while a cell
    // exists.
    ASSERT_NE(app.grid->cellForItem(ui::IndexPath{0, 2}), nullptr);
    // The item, not the cell that shows it now (cells go to other items as the grid scrolls).
    EXPECT_EQ(third->object(), nullptr);
    EXPECT_EQ(third->role(), QAccessible::ListItem);
    // The cell's two label texts joined with ", ".
    EXPECT_EQ(third->text(QAccessible::Name), "Título 3, 2019");
    EXPECT_EQ(grid->indexOfChild(third), 2);
    EXPECT_EQ(third->parent(), grid);
    // Its labels are read in its name, not again as children.
    EXPECT_EQ(third->childCount(), 0);
    // An item scrolled away is still there, by index, off screen.
    QAccessibleInterface* last = grid->child(59);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->object(), nullptr);
    EXPECT_EQ(last->role(), QAccessible::ListItem);
    EXPECT_TRUE(last->state().offscreen);
    EXPECT_EQ(grid->indexOfChild(last), 59);
    EXPECT_EQ(last->parent(), grid);
    // Index 60 is one past the last item, so no interface.
    EXPECT_EQ(grid->child(60), nullptr);

    // The next page arrives: the count says so, and a screen reader hears that it changed.
    ScreenReader reader;
    app.grid->reloadData();
    app.grid->layoutIfNeeded();
    // Clears the log, optionally presses Down so the change follows a user action, sets the count,
    // reloads, and returns the texts announced as notifications.
    const auto countChange = [&](int count, bool userActs) {
        heard().clear();
        if (userActs) testkit::keyClick(app.window, Qt::Key_Down);
        app.titles.count = count;
        app.grid->reloadData();
        app.grid->layoutIfNeeded();
        std::vector<QString> said;
        for (const Heard& h : heard())
            if (h.type == QAccessible::ObjectShow && h.role == QAccessible::Notification) said.push_back(h.name);
        return said;
    };
    // Qt's bridge drops the reorder: a change the user caused is said in words.
    EXPECT_EQ(countChange(90, true), std::vector<QString>{"30 elementos más, 90 en total"});
    EXPECT_EQ(grid->childCount(), 90);
    bool reordered = false;
    // The reorder event on the grid is still sent, next to the words.
    for (const Heard& h : heard()) reordered |= h.type == QAccessible::ObjectReorder && h.object == app.grid;
    EXPECT_TRUE(reordered);
    // Replaced by fewer (a search's results).
    EXPECT_EQ(countChange(12, true), std::vector<QString>{"12 elementos"});
    // A list that fills or changes while the user did nothing (the lists after signing in)
    // does not chatter; the reorder still goes out.
    EXPECT_EQ(countChange(0, false), std::vector<QString>{});
    EXPECT_EQ(countChange(4, false), std::vector<QString>{});
    reordered = false;
    for (const Heard& h : heard()) reordered |= h.type == QAccessible::ObjectReorder && h.object == app.grid;
    EXPECT_TRUE(reordered);
    // From 4 to 6 after a key press: 6 - 4 = 2 more.
    EXPECT_EQ(countChange(6, true), std::vector<QString>{"2 elementos más, 6 en total"});
}

TEST(Accessibility, TheFocusIsAnnouncedAsItMovesIntoGridsTablesTabsAndSectionsItemByItem) {
    EveryControl app;
    ScreenReader reader;
    struct Move {
        const char* what;
        std::function<void()> act;
        QAccessible::Role role;
        QString name;
    };
    const Move moves[] = {
        {"a button", [&] { app.ver->setFocus(Qt::TabFocusReason); }, QAccessible::Button, "Ver"},
        {"into the grid", [&] { app.grid->setFocus(Qt::TabFocusReason); }, QAccessible::ListItem, "Título 1, 2019"},
        {"to the next poster", [&] { testkit::keyClick(app.window, Qt::Key_Right); }, QAccessible::ListItem, "Título 2, 2019"},
        {"to the row below", [&] { testkit::keyClick(app.window, Qt::Key_Down); }, QAccessible::ListItem, "Título 5, 2019"},
        {"into the table", [&] { app.table->setFocus(Qt::TabFocusReason); }, QAccessible::ListItem, "Fila 1"},
        {"down the table", [&] { testkit::keyClick(app.window, Qt::Key_Down); }, QAccessible::ListItem, "Fila 2"},
        {"into the tab bar", [&] { app.tabBar->tabBar().setFocus(Qt::TabFocusReason); }, QAccessible::PageTab, "Catálogo"},
        {"to the next tab", [&] { testkit::keyClick(app.window, Qt::Key_Right); }, QAccessible::PageTab, "Calendario"},
        {"into the sections", [&] { app.sections->setFocus(Qt::TabFocusReason); }, QAccessible::PageTab, "Series"},
        {"to the next section", [&] { testkit::keyClick(app.window, Qt::Key_Right); }, QAccessible::PageTab, "Pelis"},
        {"into the text field", [&] { app.field->editor()->setFocus(Qt::TabFocusReason); }, QAccessible::EditableText, "Correo electrónico"},
    };
    for (const Move& move : moves) {
        SCOPED_TRACE(move.what);
        reader.clear();
        move.act();
        const auto events = reader.focusEvents();
        ASSERT_FALSE(events.empty());
        // The last focus event is where the focus rests, so a move that sends several events is
        // judged by the final one.
        EXPECT_EQ(events.back().role, move.role);
        EXPECT_EQ(events.back().name, move.name);
    }
    // The grid scrolling under the focused item is no new focus.
    app.grid->setFocus(Qt::TabFocusReason);
    reader.clear();
    // Scrolling 20 points without animation moves cells under the focused item. The focus stays on
    // the item, so no focus event is expected.
    app.grid->setContentOffset(ui::Point(0, 20), false);
    app.grid->layoutIfNeeded();
    EXPECT_TRUE(reader.focusEvents().empty());
}

TEST(Accessibility, AFocusedControlsAncestorsNameItsScreen) {
    EveryControl app;
    app.ver->setFocus(Qt::TabFocusReason);
    std::vector<QString> panes;
    // Walks up from the button and collects every pane's name. Exactly one "Catálogo" shows that
    // the navigation and tab containers add no pane of their own.
    for (QAccessibleInterface* iface = EveryControl::of(app.ver); iface; iface = iface->parent())
        if (iface->role() == QAccessible::Pane) panes.push_back(iface->text(QAccessible::Name));
    EXPECT_EQ(panes, std::vector<QString>{"Catálogo"});
    // Each step up lists the step below among its children.
    for (QAccessibleInterface* iface = EveryControl::of(app.ver); iface->parent() && iface->parent()->role() != QAccessible::Application;
         iface = iface->parent())
        EXPECT_GE(iface->parent()->indexOfChild(iface), 0) << iface->text(QAccessible::Name).toStdString();
}

// A screen that arrives is named once: with the focus that lands in it (a reader says the panes
// around a new focus), or in words when the focus lands elsewhere or nowhere.
TEST(Accessibility, AScreenThatArrivesIsNamedOnce) {
    EveryControl app;
    app.ver->setFocus(Qt::TabFocusReason);
    // The initial focus settles before the log starts, so its events are not counted.
    ASSERT_TRUE(testkit::mainQueuePassed());
    ui::NavigationController* stack = app.first->navigationController();
    ASSERT_NE(stack, nullptr);
    testkit::ScreenReaderLog reader;
    // Walks up from the last focus event's object to the first pane and returns its name. "(no
    // focus)" and "(no pane)" mark the cases where there is none.
    const auto paneOfFocus = [&]() -> std::string {
        const auto focus = reader.of(QAccessible::Focus);
        if (focus.empty()) return "(no focus)";
        for (QAccessibleInterface* iface = EveryControl::of(focus.back().object); iface; iface = iface->parent())
            if (iface->role() == QAccessible::Pane) return iface->text(QAccessible::Name).toStdString();
        return "(no pane)";
    };
    // A fixed 600 ms pump, so late announcements are also caught before the checks that nothing
    // was said.
    const auto settle = [&] { testkit::pumpFor(std::chrono::milliseconds(600)); };

    // Pushed with a control: the focus lands on it, inside the screen that names it.
    auto detail = std::make_unique<Screen>("Detalle", [](Screen& self) {
        auto* play = self.view()->addSubview(std::make_unique<ui::Button>(ui::Rect(10, 80, 100, 30)));
        play->setTitle("Reproducir");
    });
    stack->pushViewController(std::move(detail), false);
    settle();
    // The streamed text is evaluated only when the check fails, which is when the list is not
    // empty, so front() is safe there.
    EXPECT_TRUE(reader.announcements().empty()) << reader.announcements().front();
    EXPECT_EQ(paneOfFocus(), "Detalle");

    // Back: the focus goes to what opened it, in the screen that names it.
    reader.clear();
    stack->popViewController(false);
    settle();
    EXPECT_TRUE(reader.announcements().empty()) << reader.announcements().front();
    EXPECT_EQ(paneOfFocus(), "Catálogo");
    // After the pop the focus is back on the button that had it before the push.
    EXPECT_TRUE(app.ver->hasFocus());

    // Pushed with nothing to focus: its title is said in words, once.
    reader.clear();
    stack->pushViewController(std::make_unique<Screen>("Vac\u00edo", nullptr), false);
    settle();
    EXPECT_EQ(reader.announcements(), std::vector<std::string>{"Vac\u00edo"});
    stack->popViewController(false);
    settle();

    // Back from a screen of the same title: a reader whose focus was in the screen that left
    // does not say the pane of the same name again, so the title is said in words.
    app.ver->setFocus(Qt::TabFocusReason);
    stack->pushViewController(std::make_unique<Screen>("Cat\u00e1logo", [](Screen& self) {
        self.view()->addSubview(std::make_unique<ui::Button>(ui::Rect(10, 80, 100, 30)))->setTitle("Reproducir");
    }), false);
    settle();
    // Cleared after the push, so only what the pop makes heard is checked.
    reader.clear();
    stack->popViewController(false);
    settle();
    EXPECT_EQ(reader.announcements(), std::vector<std::string>{"Cat\u00e1logo"});
    EXPECT_TRUE(app.ver->hasFocus());
}

// What the tree leaves out (a plain container, a widget that is no view and takes no focus, as
// the video's native container) is no news to a reader when it shows, hides or changes; a view
// the tree exposes is.
TEST(Accessibility, WhatTheTreeLeavesOutSendsNoEvents) {
    EveryControl app;
    ui::View* root = app.first->view();
    auto* plain = root->addSubview(std::make_unique<ui::View>(ui::Rect(0, 600, 100, 20)));
    // The root owns the plain widget as its Qt child and deletes it.
    auto* native = new QWidget(root);  // the root owns it
    native->setGeometry(0, 620, 100, 20);
    native->setFocusPolicy(Qt::NoFocus);
    for (QWidget* widget : {static_cast<QWidget*>(plain), native})
        EXPECT_EQ(EveryControl::of(root)->indexOfChild(EveryControl::of(widget)), -1);
    testkit::ScreenReaderLog reader;
    const struct {
        const char* what;
        QObject* object;
        bool heard;
    } cases[] = {{"a plain container", plain, false}, {"a native container", native, false}, {"a label", app.label, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (QAccessible::Event type : {QAccessible::ObjectShow, QAccessible::ObjectHide}) {
            reader.clear();
            // Built by hand and sent through the UI layer's filter, as Qt would send it.
            QAccessibleEvent event(c.object, type);
            ui::sendAccessibleEvent(event);
            EXPECT_EQ(reader.of(type).size(), c.heard ? 1u : 0u);
        }
        reader.clear();
        // A state change whose only changed bit is invisible: the filter must drop it for hidden
        // parts and pass it for the label.
        QAccessible::State changed;
        changed.invisible = true;
        QAccessibleStateChangeEvent event(c.object, changed);
        ui::sendAccessibleEvent(event);
        EXPECT_EQ(reader.of(QAccessible::StateChanged).size(), c.heard ? 1u : 0u);
    }
}

TEST(Accessibility, AnAlertOrASheetIsAllThatIsExposedWhileItIsUpAndItAnnouncesItself) {
    EveryControl app;
    ScreenReader reader;
    // Walks the whole window tree for an interface whose object is `object`. Item interfaces have
    // null objects, so they never match a control.
    const auto exposes = [&](QObject* object) {
        bool found = false;
        walk(EveryControl::of(&app.window), [&](QAccessibleInterface* iface) { found |= iface->object() == object; });
        return found;
    };
    ASSERT_TRUE(exposes(app.ver));

    auto alert = ui::AlertView::make();
    alert->showInfo("Canales de ayuda", "¿Necesitas ayuda?", "Cerrar");
    ASSERT_TRUE(testkit::mainQueuePassed());
    EXPECT_FALSE(exposes(app.ver));
    QAccessibleInterface* window = EveryControl::of(&app.window);
    // While the alert is up, the window's only child is the alert, so nothing behind it can be
    // reached.
    ASSERT_EQ(window->childCount(), 1);
    QAccessibleInterface* shown = window->child(0);
    EXPECT_EQ(shown->role(), QAccessible::AlertMessage);
    EXPECT_EQ(shown->text(QAccessible::Name), "Canales de ayuda");
    EXPECT_EQ(shown->text(QAccessible::Description), "¿Necesitas ayuda?");
    bool closeButton = false;
    walk(shown, [&](QAccessibleInterface* iface) {
        closeButton |= iface->role() == QAccessible::Button && iface->text(QAccessible::Name) == "Cerrar";
    });
    EXPECT_TRUE(closeButton);
    bool announced = false;
    for (const Heard& h : heard())
        announced |= h.type == QAccessible::Alert && h.name == "Canales de ayuda" && h.role == QAccessible::AlertMessage;
    EXPECT_TRUE(announced);
    alert->hideView();
    // The alert leaves asynchronously, so this waits rather than checking at once.
    EXPECT_TRUE(testkit::waitUntil([&] { return exposes(app.ver); }));

    // A system sheet presented over the screen.
    reader.clear();
    auto sheet = std::make_unique<ui::AlertController>("Audio", "Elige el idioma", ui::AlertController::Style::actionSheet);
    sheet->addAction({"Español", ui::AlertActionStyle::defaultStyle, {}});
    sheet->addAction({"Cancelar", ui::AlertActionStyle::cancel, {}});
    // A QPointer, so the test can tell whether the presented controller still exists before
    // dismissing it.
    QPointer<ui::ViewController> presented = app.first->present(std::move(sheet), false);
    ASSERT_TRUE(presented);
    ASSERT_TRUE(testkit::mainQueuePassed());
    EXPECT_FALSE(exposes(app.ver));
    ASSERT_EQ(window->childCount(), 1);
    EXPECT_EQ(window->child(0)->role(), QAccessible::Dialog);
    EXPECT_EQ(window->child(0)->text(QAccessible::Name), "Audio");
    announced = false;
    for (const Heard& h : heard()) announced |= h.type == QAccessible::Alert && h.name == "Audio";
    EXPECT_TRUE(announced);
    presented->dismiss(false);
    EXPECT_TRUE(testkit::waitUntil([&] { return exposes(app.ver); }));
}

TEST(Accessibility, ASwitchOrAListIsNamedByTheShortCaptionBeforeItNeverByAParagraph) {
    ui::Window window{ui::Rect(0, 0, 375, 667)};
    auto* caption = window.addSubview(std::make_unique<ui::Label>(ui::Rect(10, 10, 200, 20)));
    caption->setText("Mostrar solo enlaces con mis idiomas");
    auto* toggle = window.addSubview(std::make_unique<ui::Switch>(ui::Rect(10, 40, 51, 31)));
    auto* synopsis = window.addSubview(std::make_unique<ui::Label>(ui::Rect(10, 80, 355, 60)));
    synopsis->setNumberOfLines(0);
    synopsis->setText("Andrés vuelve a Sevilla para cerrar la casa de su familia y descubre que nadie quiere hablar.");
    auto* grid = window.addSubview(std::make_unique<ui::CollectionView>(ui::Rect(0, 150, 375, 200), ui::FlowLayout{}));
    // The caption placed just before the switch names it.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(toggle)->text(QAccessible::Name), "Mostrar solo enlaces con mis idiomas");
    // The label just before the grid is a paragraph (multi-line, long), so it names nothing.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(grid)->text(QAccessible::Name), "");
    // Once the same label holds a short text, it names the grid.
    synopsis->setText("Reparto");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(grid)->text(QAccessible::Name), "Reparto");
}

TEST(Accessibility, AListTakesItsSectionHeadingsNameAndASectionControlWithoutCaptionLeavesTheNamesToItsSegments) {
    ui::Window window{ui::Rect(0, 0, 375, 667)};
    // The heading stands beside the grid, not before it in reading order: a button does.
    auto* heading = window.addSubview(std::make_unique<ui::Label>(ui::Rect(10, 10, 150, 20)));
    heading->setText("Pendientes");
    auto* more = window.addSubview(std::make_unique<ui::Button>(ui::Rect(200, 10, 100, 20)));
    more->setTitle("Ver todo");
    auto* grid = window.addSubview(std::make_unique<ui::CollectionView>(ui::Rect(0, 40, 375, 200), ui::FlowLayout{}));
    auto* other = window.addSubview(std::make_unique<ui::CollectionView>(ui::Rect(0, 250, 375, 100), ui::FlowLayout{}));
    // The heading is tied explicitly, because in reading order the button comes between it and the
    // grid.
    grid->setHeading(heading);
    auto* sections = window.addSubview(std::make_unique<ui::SegmentedControl>(
        std::vector<std::string>{"Series", "Pelis"}, ui::Rect(10, 400, 300, 30)));
    sections->setSelectedSegmentIndex(1);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(grid)->text(QAccessible::Name), "Pendientes");
    // A list without a heading, after a control, stays unnamed.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(other)->text(QAccessible::Name), "");
    QAccessibleInterface* segments = QAccessible::queryAccessibleInterface(sections);
    EXPECT_EQ(segments->role(), QAccessible::PageTabList);
    EXPECT_EQ(segments->text(QAccessible::Name), "");
    // Without a name, the control's value is the selected segment's title.
    EXPECT_EQ(segments->text(QAccessible::Value), "Pelis");
    ASSERT_EQ(segments->childCount(), 2);
    EXPECT_EQ(segments->child(0)->text(QAccessible::Name), "Series");
    // With a caption just before it, the section control takes the caption's name.
    auto* caption = window.addSubview(std::make_unique<ui::Label>(ui::Rect(10, 440, 200, 20)));
    caption->setText("Ordenar por");
    auto* order = window.addSubview(std::make_unique<ui::SegmentedControl>(
        std::vector<std::string>{"Fecha", "Nombre"}, ui::Rect(10, 465, 300, 30)));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(order)->text(QAccessible::Name), "Ordenar por");
    // A hidden heading names nothing.
    heading->setHidden(true);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(grid)->text(QAccessible::Name), "");
}

TEST(Accessibility, AnItemIsOneObjectByIndexAndEveryJumpIsHeardOnTheNewItemWithItsOwnName) {
    EveryControl app;
    QAccessibleInterface* grid = EveryControl::of(app.grid);
    // Kept to check later that the same item gives back the same interface object.
    QAccessibleInterface* first = grid->child(0);
    ASSERT_NE(first, nullptr);
    testkit::ScreenReaderLog reader;
    app.grid->setFocus(Qt::TabFocusReason);
    const struct {
        const char* what;
        Qt::Key key;
        int index;
        const char* name;
    } jumps[] = {
        {"End", Qt::Key_End, 59, "Título 60, 2019"},
        {"Home", Qt::Key_Home, 0, "Título 1, 2019"},
        {"Down", Qt::Key_Down, 3, "Título 4, 2019"},
        {"End again", Qt::Key_End, 59, "Título 60, 2019"},
    };
    for (const auto& jump : jumps) {
        SCOPED_TRACE(jump.what);
        reader.clear();
        testkit::keyClick(app.window, jump.key);
        const auto focus = reader.of(QAccessible::Focus);
        ASSERT_EQ(focus.size(), 1u);
        EXPECT_EQ(focus[0].role, QAccessible::ListItem);
        // -2 marks "no focused item". It can't equal a real index or Qt's -1 for the object
        // itself, so a missing focus fails the check.
        const int index = app.grid->focusedItem() ? app.grid->focusedItem()->item : -2;
        EXPECT_EQ(focus[0].child, index);
        if (jump.index >= 0) {
            EXPECT_EQ(focus[0].child, jump.index);
        }
        // Its name is its own item's, whichever cell shows it.
        const QString expected = jump.name ? QString(jump.name) : QString("Título %1, 2019").arg(index + 1);
        EXPECT_EQ(focus[0].name, expected);
        EXPECT_EQ(grid->child(focus[0].child)->text(QAccessible::Name), expected);
    }
    // Scrolled away and back, the first item is still the same object; an index that shows
    // another item after a reload is another object.
    EXPECT_EQ(grid->child(0), first);
    // One more item is added and the grid reloaded. Index 0 still shows the same title, so it
    // stays the same object.
    app.titles.count = 61;
    app.grid->reloadData();
    app.grid->layoutIfNeeded();
    EXPECT_EQ(grid->child(0), first);
    // Scrolls back to the top, so the first item is shown again before its name is read.
    app.grid->scrollToItem(ui::IndexPath{0, 0}, ui::ScrollPosition::top, false);
    app.grid->layoutIfNeeded();
    EXPECT_EQ(grid->child(0)->text(QAccessible::Name), "Título 1, 2019");
}

TEST(Accessibility, EachMoveIsOneFocusEventAndEnteringAListEndsOnItsItem) {
    EveryControl app;
    testkit::ScreenReaderLog reader;
    const struct {
        const char* what;
        std::function<void()> act;
        QAccessible::Role role;
        QString name;
    } moves[] = {
        {"a button", [&] { app.ver->setFocus(Qt::TabFocusReason); }, QAccessible::Button, "Ver"},
        {"into the grid", [&] { app.grid->setFocus(Qt::TabFocusReason); }, QAccessible::ListItem, "Título 1, 2019"},
        {"into the tab bar", [&] { app.tabBar->tabBar().setFocus(Qt::TabFocusReason); }, QAccessible::PageTab, "Catálogo"},
        {"back to the button", [&] { app.ver->setFocus(Qt::TabFocusReason); }, QAccessible::Button, "Ver"},
    };
    for (const auto& move : moves) {
        SCOPED_TRACE(move.what);
        reader.clear();
        move.act();
        // Qt tells the widget that took the focus too, after the focus model told its place.
        QAccessibleEvent qtFocus(QApplication::focusWidget(), QAccessible::Focus);
        ui::sendAccessibleEvent(qtFocus);
        const auto focus = reader.of(QAccessible::Focus);
        // Exactly one: Qt's own focus event must not add a second one. For the grid, the one heard
        // names the item, not the list.
        ASSERT_EQ(focus.size(), 1u);
        EXPECT_EQ(focus[0].role, move.role);
        EXPECT_EQ(focus[0].name, move.name);
    }
}

TEST(Accessibility, APasswordFieldsTextGoesOutMasked) {
    ui::Window window{ui::Rect(0, 0, 375, 667)};
    auto* user = window.addSubview(std::make_unique<ui::TextField>(ui::Rect(10, 10, 300, 30)));
    auto* password = window.addSubview(std::make_unique<ui::TextField>(ui::Rect(10, 50, 300, 30)));
    password->setSecureTextEntry(true);
    password->setText("clave");
    testkit::ScreenReaderLog reader;
    // The events a field sends as a key is typed, a character deleted, a selection replaced.
    const auto changes = [&](ui::TextField& field) {
        reader.clear();
        // Typing "e" at 4, deleting it again, and replacing the selected "clav" with "ana".
        QAccessibleTextInsertEvent inserted(field.editor(), 4, "e");
        ui::sendAccessibleEvent(inserted);
        QAccessibleTextRemoveEvent removed(field.editor(), 4, "e");
        ui::sendAccessibleEvent(removed);
        QAccessibleTextUpdateEvent updated(field.editor(), 0, "clav", "ana");
        ui::sendAccessibleEvent(updated);
        // The three texts joined with "|", so lengths and order can be checked together.
        QString heard;
        for (const auto& e : reader.events()) heard += e.text + "|";
        return heard;
    };
    // A plain field says what is typed (a reader needs it); a password field only its mask, as
    // many characters as there were.
    EXPECT_EQ(changes(*user), "e|e|ana|");
    const QString masked = changes(*password);
    // 1 + 1 + 3 masked characters plus 3 separators make 8, so each mask is exactly as long as the
    // text it hides.
    EXPECT_EQ(masked.size(), 8);
    EXPECT_FALSE(masked.contains(QRegularExpression("[a-z]"))) << masked.toStdString();
    // The update event still goes out, only with its text masked.
    ASSERT_EQ(reader.of(QAccessible::TextUpdated).size(), 1u);
    // What the field reads now is its mask too.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(password->editor());
    EXPECT_FALSE(iface->text(QAccessible::Value).contains("clave"));
    // A field may have no text interface. When it has one, its whole text must not reveal the
    // password either.
    if (QAccessibleTextInterface* text = iface->textInterface()) {
        EXPECT_FALSE(text->text(0, text->characterCount()).contains("clave"));
    }
}

TEST(Accessibility, ASheetsMarkedButtonIsTheFocusAndReturnTakesTheOneHeard) {
    EveryControl app;
    testkit::ScreenReaderLog reader;
    std::vector<std::string> taken;
    auto sheet = std::make_unique<ui::AlertController>("Audio", "", ui::AlertController::Style::actionSheet);
    for (const char* title : {"VOSE", "LATINO", "CASTELLANO"})
        sheet->addAction({title, ui::AlertActionStyle::defaultStyle, [&taken, title](const ui::AlertAction&) { taken.push_back(title); }});
    sheet->addAction({"Cancelar", ui::AlertActionStyle::cancel, [&taken](const ui::AlertAction&) { taken.push_back("Cancelar"); }});
    // The marked button is the one that takes the focus when the sheet appears.
    sheet->setPreferredAction("VOSE");
    QPointer<ui::ViewController> presented = app.first->present(std::move(sheet), false);
    ASSERT_TRUE(testkit::mainQueuePassed());
    // It comes: the sheet, then its marked button as the focus.
    std::vector<std::string> said;
    for (const auto& e : reader.events())
        if (e.type == QAccessible::Alert || e.type == QAccessible::Focus)
            said.push_back((e.type == QAccessible::Alert ? "alert " : "focus ") + e.name.toStdString());
    // At least the sheet's alert and its button's focus. The first announces the sheet, and the
    // last says where the focus landed.
    ASSERT_GE(said.size(), 2u);
    EXPECT_EQ(said.front(), "alert Audio");
    EXPECT_EQ(said.back(), "focus VOSE");
    const auto focusedButtons = [&] {
        std::vector<std::string> names;
        walk(EveryControl::of(&app.window), [&](QAccessibleInterface* iface) {
            if (iface->role() == QAccessible::Button && iface->state().focused) names.push_back(iface->text(QAccessible::Name).toStdString());
        });
        return names;
    };
    EXPECT_EQ(focusedButtons(), std::vector<std::string>{"VOSE"});
    const struct {
        Qt::Key key;
        const char* heard;
    } moves[] = {{Qt::Key_Tab, "LATINO"}, {Qt::Key_Down, "CASTELLANO"}, {Qt::Key_Down, "Cancelar"}, {Qt::Key_Up, "CASTELLANO"}};
    for (const auto& move : moves) {
        SCOPED_TRACE(move.heard);
        reader.clear();
        testkit::keyClick(app.window, move.key);
        const auto focus = reader.of(QAccessible::Focus);
        ASSERT_EQ(focus.size(), 1u);
        EXPECT_EQ(focus[0].role, QAccessible::Button);
        EXPECT_EQ(focus[0].name.toStdString(), move.heard);
        EXPECT_EQ(focusedButtons(), std::vector<std::string>{move.heard});
    }
    // Return presses the button heard last, "CASTELLANO", not the marked "VOSE".
    testkit::keyClick(app.window, Qt::Key_Return);
    // Finishing the animations completes the dismissal, so the chosen action can run.
    app.clock->finishAll();
    EXPECT_TRUE(testkit::waitUntil([&] { return !taken.empty(); }));
    EXPECT_EQ(taken, std::vector<std::string>{"CASTELLANO"});
}

TEST(Accessibility, AKitAlertsButtonsAreReachedByTabAndTheArrowsAndReturnTakesTheOneHeard) {
    EveryControl app;
    testkit::ScreenReaderLog reader;
    std::vector<std::string> taken;
    ui::AlertViewAppearance appearance;
    // Without a close button there are only two buttons, so each move alternates between them.
    appearance.showCloseButton = false;
    auto alert = ui::AlertView::make(appearance);
    alert->addButton("\u00a1Claro!", [&taken] { taken.push_back("\u00a1Claro!"); });
    alert->addButton("Ahora no", [&taken] { taken.push_back("Ahora no"); });
    alert->setPreferredButton("\u00a1Claro!");
    alert->setCancelButton("Ahora no");
    alert->showSuccess("\u00a1Ey!", "\u00bfQuieres ver el pr\u00f3ximo cap\u00edtulo?");
    app.clock->finishAll();
    // It comes: the alert, then its marked button as the focus.
    std::vector<std::string> said;
    for (const auto& e : reader.events())
        if (e.type == QAccessible::Alert || e.type == QAccessible::Focus)
            said.push_back((e.type == QAccessible::Alert ? "alert " : "focus ") + e.name.toStdString());
    // Exactly two events, in order: the alert, then the focus on its marked button.
    EXPECT_EQ(said, (std::vector<std::string>{"alert \u00a1Ey!", "focus \u00a1Claro!"}));
    // The marked button is the one focused object (a reader that starts now lands on it, not on
    // the alert), and Qt's own focus event on the alert, which holds the keyboard, is heard on it.
    std::vector<std::string> focused;
    walk(EveryControl::of(&app.window), [&](QAccessibleInterface* iface) {
        if (iface->state().focused) focused.push_back(iface->text(QAccessible::Name).toStdString());
    });
    EXPECT_EQ(focused, std::vector<std::string>{"\u00a1Claro!"});
    {
        // A reader that starts after the alert is up. Qt's focus event on the alert's view, which
        // holds the keyboard, must be heard as the marked button.
        testkit::ScreenReaderLog lateReader;
        ASSERT_TRUE(alert->view()->hasFocus());
        QAccessibleEvent qtFocus(alert->view(), QAccessible::Focus);
        ui::sendAccessibleEvent(qtFocus);
        const auto heard = lateReader.of(QAccessible::Focus);
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].role, QAccessible::Button);
        EXPECT_EQ(heard[0].name.toStdString(), "\u00a1Claro!");
    }
    // Heard from here on.
    testkit::ScreenReaderLog reader2;
    const auto focusedButtons = [&] {
        std::vector<std::string> names;
        walk(EveryControl::of(&app.window), [&](QAccessibleInterface* iface) {
            if (iface->role() == QAccessible::Button && iface->state().focused) names.push_back(iface->text(QAccessible::Name).toStdString());
        });
        return names;
    };
    const struct {
        Qt::Key key;
        const char* heard;
    } moves[] = {{Qt::Key_Tab, "Ahora no"},   {Qt::Key_Tab, "\u00a1Claro!"}, {Qt::Key_Backtab, "Ahora no"},
                 {Qt::Key_Right, "\u00a1Claro!"}, {Qt::Key_Up, "Ahora no"},  {Qt::Key_Left, "\u00a1Claro!"},
                 {Qt::Key_Down, "Ahora no"}};
    for (const auto& move : moves) {
        SCOPED_TRACE(move.heard);
        reader2.clear();
        testkit::keyClick(app.window, move.key);
        const auto focus = reader2.of(QAccessible::Focus);
        ASSERT_EQ(focus.size(), 1u);
        EXPECT_EQ(focus[0].role, QAccessible::Button);
        EXPECT_EQ(focus[0].name.toStdString(), move.heard);
        EXPECT_EQ(focusedButtons(), std::vector<std::string>{move.heard});
    }
    EXPECT_TRUE(alert->isShowing());
    // Moving the focus takes nothing; only Return does.
    EXPECT_TRUE(taken.empty());
    // Return presses "Ahora no", the last button heard after Down.
    testkit::keyClick(app.window, Qt::Key_Return);
    app.clock->finishAll();
    EXPECT_EQ(taken, std::vector<std::string>{"Ahora no"});
    EXPECT_FALSE(alert->isShowing());
}

TEST(Accessibility, ValuesChangedByTheUserAreHeard) {
    EveryControl app;
    testkit::ScreenReaderLog reader;
    const struct {
        const char* what;
        std::function<void()> act;
        QObject* object;
        QString value;
    } changes[] = {
        {"stars", [&] { EveryControl::of(app.stars)->actionInterface()->doAction(QAccessibleActionInterface::increaseAction()); },
         app.stars, "4 de 5 estrellas"},
        {"seek bar", [&] { EveryControl::of(app.seek)->valueInterface()->setCurrentValue(0.25); }, app.seek, "25 %"},
        {"picker", [&] { EveryControl::of(app.picker)->actionInterface()->doAction(QAccessibleActionInterface::increaseAction()); },
         app.picker, "Inglés"},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        reader.clear();
        change.act();
        const auto values = reader.of(QAccessible::ValueChanged);
        ASSERT_EQ(values.size(), 1u);
        EXPECT_EQ(values[0].object, change.object);
        EXPECT_EQ(values[0].value, change.value);
    }
    // The ring over the stars: what Return would give is said; the vote waits.
    app.stars->setFocus(Qt::TabFocusReason);
    reader.clear();
    // Left moves the ring from 4 to 3 and says what Return would give. The rating stays 4 until
    // Return.
    testkit::keyClick(app.window, Qt::Key_Left);
    EXPECT_EQ(reader.announcements(), std::vector<std::string>{"Intro da 3 estrellas"});
    EXPECT_EQ(app.stars->rating(), 4);
    // A value set by the program (the time while playing) says nothing.
    reader.clear();
    // Values set by the program, not the user, send no ValueChanged.
    app.seek->setValue(0.75);
    app.stars->setRating(2);
    EXPECT_TRUE(reader.of(QAccessible::ValueChanged).empty());
}

TEST(Accessibility, TheSeenEyeIsAToggleThatSaysItsState) {
    QImage seen(20, 20, QImage::Format_ARGB32);
    seen.fill(Qt::red);
    QImage unseen(20, 20, QImage::Format_ARGB32);
    unseen.fill(Qt::gray);
    ui::registerImage("accessibility-test-seen", seen);
    ui::registerImage("accessibility-test-unseen", unseen);
    ui::setAccessibilityToggleForImageNamed("accessibility-test-seen", "Visto", true);
    // Both images carry the name "Visto" and differ only in the checked state, so swapping them
    // checks or unchecks the toggle.
    ui::setAccessibilityToggleForImageNamed("accessibility-test-unseen", "Visto", false);
    ui::Window window{ui::Rect(0, 0, 375, 667)};
    auto* eye = window.addSubview(std::make_unique<ui::Button>(ui::Rect(10, 10, 40, 20)));
    eye->setImage(ui::imageNamed("accessibility-test-unseen"));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(eye);
    EXPECT_EQ(iface->text(QAccessible::Name), "Visto");
    EXPECT_EQ(iface->role(), QAccessible::CheckBox);
    EXPECT_TRUE(iface->state().checkable);
    // Still pressed as a button.
    EXPECT_TRUE(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    EXPECT_FALSE(iface->state().checked);
    testkit::ScreenReaderLog reader;
    // Swapping to the checked image sends exactly one StateChanged, on the button.
    eye->setImage(ui::imageNamed("accessibility-test-seen"));
    EXPECT_EQ(iface->text(QAccessible::Name), "Visto");
    EXPECT_TRUE(iface->state().checked);
    ASSERT_EQ(reader.of(QAccessible::StateChanged).size(), 1u);
    EXPECT_EQ(reader.of(QAccessible::StateChanged)[0].object, eye);
    // The same state again is no change.
    eye->setImage(ui::imageNamed("accessibility-test-seen"));
    EXPECT_EQ(reader.of(QAccessible::StateChanged).size(), 1u);
}

// What a screen reader says of a name: no back chevron, line breaks as pauses, a decimal number
// with its comma (thousands keep their point); a list's heading is a heading before its list;
// a view wholly scrolled away or beyond the window is not showing.
TEST(Accessibility, NamesSpeakWellHeadingsStandBeforeTheirListsAndWhatIsAwayIsNotShowing) {
    ui::Window window{ui::Rect(0, 0, 375, 667)};
    const struct {
        const char* shown;
        const char* said;
    } names[] = {
        {"\u2039 Cat\u00e1logo", "Cat\u00e1logo"},
        {"Seguir viendo\n4x1", "Seguir viendo, 4x1"},
        {"6.4", "6,4"},
        {"Nota 7.25", "Nota 7,25"},
        {"1.234 votos", "1.234 votos"},
        {"1:03 de 10:00", "1:03 de 10:00"},
    };
    for (const auto& name : names) {
        SCOPED_TRACE(name.shown);
        // A fresh button and label at the same place for each case, deleted at the end so the next
        // case does not add more.
        auto* button = window.addSubview(std::make_unique<ui::Button>(ui::Rect(10, 10, 100, 30)));
        button->setTitle(name.shown);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name), QString(name.said));
        auto* label = window.addSubview(std::make_unique<ui::Label>(ui::Rect(10, 50, 100, 30)));
        label->setText(name.shown);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name), QString(name.said));
        delete button;
        delete label;
    }

    auto* heading = window.addSubview(std::make_unique<ui::Label>(ui::Rect(10, 100, 150, 20)));
    heading->setText("Pendientes");
    auto* grid = window.addSubview(std::make_unique<ui::CollectionView>(ui::Rect(0, 130, 375, 200), ui::FlowLayout{}));
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&window);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(heading)->role(), QAccessible::StaticText);
    grid->setHeading(heading);
    // Tying the label to the grid turns it from static text into a heading.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(heading)->role(), QAccessible::Heading);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(grid)->text(QAccessible::Name), "Pendientes");
    const int headingAt = root->indexOfChild(QAccessible::queryAccessibleInterface(heading));
    ASSERT_GE(headingAt, 0);
    // The heading must come before the grid among the window's children, so a reader reaches it
    // first.
    EXPECT_LT(headingAt, root->indexOfChild(QAccessible::queryAccessibleInterface(grid)));

    auto* inside = window.addSubview(std::make_unique<ui::Button>(ui::Rect(10, 600, 100, 30)));
    inside->setTitle("Dentro");
    // The window is 667 tall, so a button at 600 is inside and one at 700 is wholly below.
    auto* below = window.addSubview(std::make_unique<ui::Button>(ui::Rect(10, 700, 100, 30)));
    below->setTitle("Debajo");
    auto* page = window.addSubview(std::make_unique<ui::View>(ui::Rect(0, 340, 375, 100)));
    // At y -60 and 30 tall, it ends at -30, wholly above its parent's top.
    auto* scrolledAway = page->addSubview(std::make_unique<ui::Button>(ui::Rect(10, -60, 100, 30)));
    scrolledAway->setTitle("Arriba");
    // Shown first, so the offscreen state is computed against the real window.
    window.makeKeyAndVisible();
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(inside)->state().offscreen);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(below)->state().offscreen);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(scrolledAway)->state().offscreen);
}

// An alert's title and message are read once, with the alert (not again as its texts), and the
// alert that is up is the window a reader is in (no "unfocused dialog" beside it).
TEST(Accessibility, AnAlertSaysItsTitleAndMessageOnceAndIsTheActiveWindow) {
    EveryControl app;
    auto alert = ui::AlertView::make();
    alert->showInfo("Error", "Usuario o contrase\u00f1a incorrecto", "\u00a1De acuerdo!");
    ASSERT_TRUE(testkit::mainQueuePassed());
    QAccessibleInterface* shown = EveryControl::of(&app.window)->child(0);
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->role(), QAccessible::AlertMessage);
    EXPECT_TRUE(shown->state().active);
    std::vector<QString> texts;
    walk(shown, [&](QAccessibleInterface* iface) {
        // Only the alert itself carries its texts. A StaticText inside would be read a second
        // time.
        if (iface != shown && iface->role() == QAccessible::StaticText) texts.push_back(iface->text(QAccessible::Name));
    });
    EXPECT_TRUE(texts.empty()) << texts.front().toStdString();
    bool button = false;
    walk(shown, [&](QAccessibleInterface* iface) { button |= iface->text(QAccessible::Name) == "\u00a1De acuerdo!"; });
    EXPECT_TRUE(button);
    // A plain screen's pane is no active window.
    alert->hideView();
    // Waits until the first child is no longer the alert, because the alert leaves asynchronously.
    ASSERT_TRUE(testkit::waitUntil([&] { return EveryControl::of(&app.window)->child(0)->role() != QAccessible::AlertMessage; }));
    EXPECT_FALSE(EveryControl::of(app.first->view())->state().active);
}

namespace {

// Rows in titled sections, as the downloads show them, with a line above the rows.
struct SectionedRows : ui::TableViewDataSource {
    // Rows per section. Tests replace these counts and reload the table.
    std::vector<int> rows{1, 2, 0};
    int numberOfSections(ui::TableView&) override { return 3; }
    int numberOfRowsInSection(ui::TableView&, int section) override { return rows[static_cast<std::size_t>(section)]; }
    ui::TableViewCell* cellForRowAt(ui::TableView& view, ui::IndexPath p) override {
        auto* cell = view.dequeue<ui::TableViewCell>("Row", p);
        // Section 0 becomes "A", section 1 "B", and so on, followed by the row: the first row of
        // section 1 is "Fichero B0".
        cell->textLabel()->setText("Fichero " + std::string(1, char('A' + p.section)) + std::to_string(p.row()));
        return cell;
    }
    std::optional<std::string> titleForHeaderInSection(ui::TableView&, int section) override {
        const char* titles[] = {"En proceso de descarga", "Descargado", "Fallido"};
        // The title carries the section's row count, as in "Descargado (2)".
        return std::string(titles[section]) + " (" + std::to_string(rows[static_cast<std::size_t>(section)]) + ")";
    }
};

}  // namespace

// A table's section titles are heard on the first row of each section, its header's line as
// the list's description; a text field is no button around its editor; a screen that holds
// screens (a navigation stack) is no second pane of the same name.
TEST(Accessibility, SectionTitlesAndATablesHeaderLineAreHeardAndContainersAddNothing) {
    EveryControl app;
    SectionedRows rows;
    auto* table = app.first->view()->addSubview(std::make_unique<ui::TableView>(ui::Rect(0, 400, 375, 250)));
    table->registerClass<ui::TableViewCell>("Row");
    auto header = std::make_unique<ui::View>(ui::Rect(0, 0, 375, 40));
    header->addSubview(std::make_unique<ui::Label>(ui::Rect(10, 0, 300, 40)))->setText("Has iniciado sesión como ana@example.com");
    // The header's single label becomes the table's description.
    table->setTableHeaderView(std::move(header));
    table->setDataSource(&rows);
    table->layoutIfNeeded();
    QAccessibleInterface* list = EveryControl::of(table);
    EXPECT_EQ(list->text(QAccessible::Description), "Has iniciado sesión como ana@example.com");
    // 1 + 2 + 0 rows.
    ASSERT_EQ(list->childCount(), 3);
    EXPECT_EQ(list->child(1)->text(QAccessible::Name), "Fichero B0");
    // Every section's title is heard, an empty one's too: on the row after it, or on the last
    // row when no row follows; a table without rows says them itself. The first row says the
    // header's line too (entering a list, a reader says the row, not the list's description).
    const QString line = "Has iniciado sesión como ana@example.com, ";
    const struct {
        std::vector<int> rows;
        std::vector<QString> descriptions;
        QString listDescription;
    } cases[] = {
        {{1, 2, 0}, {line + "En proceso de descarga (1)", "Descargado (2)", "Fallido (0)"}, ""},
        {{0, 1, 0}, {line + "En proceso de descarga (0), Descargado (1), Fallido (0)"}, ""},
        {{2, 0, 1}, {line + "En proceso de descarga (2)", "", "Descargado (0), Fallido (1)"}, ""},
        {{0, 0, 0}, {}, ", En proceso de descarga (0), Descargado (0), Fallido (0)"},
    };
    // With {1,2,0}, row 0 gets the line and "En proceso de descarga (1)", and row 1 gets
    // "Descargado (2)". The last row gets "Fallido (0)", because that empty section has no row
    // after it. With {0,0,0} there is no row, so the list's own description carries all three
    // titles.
    for (const auto& c : cases) {
        rows.rows = c.rows;
        table->reloadData();
        table->layoutIfNeeded();
        std::vector<QString> descriptions;
        for (int i = 0; i < list->childCount(); ++i) descriptions.push_back(list->child(i)->text(QAccessible::Description));
        // The counts are printed on failure, so the case that broke can be told apart.
        EXPECT_EQ(descriptions, c.descriptions) << c.rows[0] << c.rows[1] << c.rows[2];
        EXPECT_EQ(list->text(QAccessible::Description), "Has iniciado sesión como ana@example.com" + c.listDescription);
    }

    QAccessibleInterface* field = EveryControl::of(app.field);
    // A text field is exposed as its editor, with no button wrapped around it.
    EXPECT_NE(field->role(), QAccessible::Button);
    EXPECT_FALSE(actionsOf(field).contains(QAccessibleActionInterface::pressAction()));

    int panes = 0;
    for (QAccessibleInterface* iface = EveryControl::of(app.ver); iface; iface = iface->parent())
        if (iface->role() == QAccessible::Pane) ++panes;
    EXPECT_EQ(panes, 1);
    // The navigation stack's view is no pane, so the screen's name is heard once.
    EXPECT_NE(EveryControl::of(app.first->navigationController()->view())->role(), QAccessible::Pane);
}
