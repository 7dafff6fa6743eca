/*
 * Tests for the screen containers and the screens shown over them: tab bar controllers, navigation
 * stacks and their bar, alert controllers and sheets, the browser and sharing screens, waits, and
 * the window's handling of keys and clicks. Most tests build a Window with a root controller, make
 * it key and visible, drive it with keyboard and mouse events from testkit, and then deliver
 * posted events with drain(). Tests that animate hold a ManualClock and call finishAll(), so a
 * present or dismissal has ended at a known point before the next check. Tab is a plain controller
 * whose optional hook runs in viewDidLoad; cases use it to change the hierarchy or add controls
 * while a screen loads. TwoTabs builds a shown tab bar of two navigation stacks for the wait and
 * tab tests.
 */
#include "EventLoop.h"
#include "UiScopes.h"
#include "UserInput.h"
#include "platform/ui/app/ActivityViewController.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/DefaultButtonMark.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/BrowserViewController.h"
#include "platform/ui/core/DeviceProfile.h"
#include "platform/ui/controls/VisualEffectView.h"
#include "support/FirstVisualEffectView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/core/Theme.h"
#include "platform/ui/controllers/TabBar.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/controllers/TableViewController.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/controllers/Wait.h"
#include "platform/ui/controllers/Window.h"

#include <gtest/gtest.h>

#include <QAccessible>

#include <algorithm>

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPointer>

#include <map>

namespace {

// A screen with a title, an optional hook run once its view loads, and a count of how often it
// appeared.
class Tab : public ui::ViewController {
public:
    // The title is set at construction, before any view exists; the hook waits for viewDidLoad.
    explicit Tab(std::string name, std::function<void(Tab&)> onLoad = {}) : onLoad_(std::move(onLoad)) {
        setTitle(std::move(name));
    }
    void viewDidLoad() override {
        if (onLoad_) onLoad_(*this);
    }
    // Counted so a test can check that a screen appeared exactly once.
    void viewDidAppear(bool) override { ++appeared; }
    int appeared = 0;

private:
    std::function<void(Tab&)> onLoad_;
};

// Three passes also deliver events that were posted while earlier posted events were handled.
// Tests that check deletions send the DeferredDelete events themselves.
void drain() {
    for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents();
}

}  // namespace

TEST(TabBarController, GuestLosesTheFirstTwoTabs) {
    ui::Window window;
    auto tabs = std::make_unique<ui::TabBarController>();
    ui::TabBarController* bar = tabs.get();
    // The first tab removes the first two tabs while it loads, as the lists screen does for
    // the guest account.
    auto removeFirstTwo = [](Tab& self) {
        // The owner must already be known while the screen loads; the ASSERT returns from the
        // lambda if it is not.
        ui::TabBarController* owner = self.tabBarController();
        ASSERT_NE(owner, nullptr);
        // The list is a vector of plain pointers, handed back through the overload that takes
        // pointers.
        auto list = owner->viewControllers();
        list.erase(list.begin());
        owner->setViewControllers(list);
        list = owner->viewControllers();
        list.erase(list.begin());
        owner->setViewControllers(list);
    };
    std::vector<std::unique_ptr<ui::ViewController>> list;
    list.push_back(std::make_unique<Tab>("Series", removeFirstTwo));
    list.push_back(std::make_unique<Tab>("Pelis", removeFirstTwo));
    list.push_back(std::make_unique<Tab>("Cat\u00e1logo"));
    list.push_back(std::make_unique<Tab>("Cuenta"));
    // These pointers become null once the removed controllers are destroyed, which the end of the
    // test checks.
    QPointer<ui::ViewController> series(list[0].get());
    QPointer<ui::ViewController> pelis(list[1].get());
    // The bar takes ownership of all four tabs.
    bar->setViewControllers(std::move(list));
    window.setRootViewController(std::move(tabs));
    window.makeKeyAndVisible();
    // Loading, the removal and the appearance all complete inside the posted events delivered
    // here.
    drain();
    ASSERT_EQ(bar->viewControllers().size(), 2u);
    EXPECT_EQ(bar->selectedIndex(), 0);
    // The selection falls to the first tab left, at index 0.
    EXPECT_EQ(bar->selectedViewController()->title(), "Cat\u00e1logo");
    EXPECT_EQ(bar->tabBar().titles(), (std::vector<std::string>{"Cat\u00e1logo", "Cuenta"}));
    // The screen that ends up selected appears exactly once, even though the tab list changed
    // while the first tab was loading.
    EXPECT_EQ(static_cast<Tab*>(bar->selectedViewController())->appeared, 1);
    EXPECT_TRUE(bar->selectedViewController()->view()->isVisible());
    // The removed controllers are deleted later; delivering the deferred deletions here lets the
    // pointers be checked as null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(series.isNull());
    EXPECT_TRUE(pelis.isNull());
}

TEST(TabBarController, SelectionFollowsTheSelectedScreen) {
    auto bar = std::make_unique<ui::TabBarController>();
    std::vector<std::unique_ptr<ui::ViewController>> list;
    for (const char* name : {"a", "b", "c"}) list.push_back(std::make_unique<Tab>(name));
    bar->setViewControllers(std::move(list));
    // Asking for the view loads it, so the selection below acts on a loaded bar.
    bar->view();
    bar->setSelectedIndex(2);
    auto tabs = bar->viewControllers();
    // Reordered to c then b: the selection stays on c and its index follows it from 2 to 0.
    bar->setViewControllers(std::vector<ui::ViewController*>{tabs[2], tabs[1]});
    EXPECT_EQ(bar->selectedIndex(), 0);  // "c" stays selected at its new index
    // With c gone, the selection moves to index 0, which is now b.
    bar->setViewControllers(std::vector<ui::ViewController*>{tabs[1]});
    EXPECT_EQ(bar->selectedIndex(), 0);
    EXPECT_EQ(bar->selectedViewController(), tabs[1]);
    bar->setSelectedIndex(5);  // out of range: ignored
    EXPECT_EQ(bar->selectedIndex(), 0);
}

// A table screen whose rows open a screen over it.
class RowsThatOpen : public ui::TableViewController {
public:
    // The cell class is registered under "Row", the identifier cellForRowAt dequeues with; the
    // table has five rows in its one section.
    void viewDidLoad() override { tableView()->registerClass<ui::TableViewCell>("Row"); }
    int numberOfRowsInSection(ui::TableView&, int) override { return 5; }
    ui::TableViewCell* cellForRowAt(ui::TableView& table, ui::IndexPath p) override {
        return table.dequeue<ui::TableViewCell>("Row", p);
    }
    void didSelectRowAt(ui::TableView&, ui::IndexPath) override {
        // The push is unanimated, so it is complete once the posted events are delivered.
        navigationController()->pushViewController(std::make_unique<Tab>("Detalle"), false);
    }
};

TEST(TableViewController, TheRowThatOpenedAScreenIsNoLongerSelectedWhenTheTableComesBack) {
    // The clock is held for the whole test; the push and the pop here are unanimated.
    testkit::ManualClock clock;
    ui::Window window;
    auto rows = std::make_unique<RowsThatOpen>();
    // The table pointer is taken before the controller moves into the navigation stack.
    ui::TableView* table = rows->tableView();
    auto stack = std::make_unique<ui::NavigationController>(std::move(rows));
    ui::NavigationController* navigation = stack.get();
    window.setRootViewController(std::move(stack));
    window.makeKeyAndVisible();
    drain();
    // Touching row 2 of section 0 selects it and calls didSelectRowAt, which pushes the detail
    // screen.
    table->touchRow({0, 2});
    drain();
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    EXPECT_EQ(table->indexPathForSelectedRow(), (ui::IndexPath{0, 2}));  // under the screen it opened
    navigation->popViewController(false);
    drain();
    // After the pop, neither the table nor the row's cell reports a selection.
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
    ASSERT_NE(table->cellForRow({0, 2}), nullptr);
    EXPECT_FALSE(table->cellForRow({0, 2})->isSelected());
}

TEST(AlertController, ButtonPressedByTheTestDismissesThenRunsHandler) {
    testkit::ManualClock clock;
    ui::Window window;
    window.setRootViewController(std::make_unique<Tab>("root"));
    window.makeKeyAndVisible();
    ui::ViewController* root = window.rootViewController();

    // An action sheet with three audio choices and a cancel action.
    auto sheet = std::make_unique<ui::AlertController>("Audio", "", ui::AlertController::Style::actionSheet);
    std::vector<std::string> pressed;
    // It starts true, so the check after finishAll passes only if a handler ran and saw nothing
    // presented.
    bool presentedWhenHandled = true;
    for (const char* title : {"VOSE", "LATINO", "CASTELLANO"}) {
        // root is captured by value. Each handler records its title and whether the root still had
        // a presented screen when it ran.
        sheet->addAction({title, ui::AlertActionStyle::defaultStyle, [&, root](const ui::AlertAction& a) {
                              pressed.push_back(a.title);
                              presentedWhenHandled = root->presentedViewController() != nullptr;
                          }});
    }
    sheet->addAction({"Cancelar", ui::AlertActionStyle::cancel, {}});
    root->present(std::move(sheet), true);

    // The sheet is the topmost controller; qobject_cast gives null if anything else is on top.
    auto* shown = qobject_cast<ui::AlertController*>(window.topmostViewController());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->alertTitle(), "Audio");
    ASSERT_EQ(shown->actions().size(), 4u);
    EXPECT_EQ(shown->actions()[3].style, ui::AlertActionStyle::cancel);
    EXPECT_TRUE(root->hasAppeared());  // an alert does not cover its presenter
    // pressAction looks the action up by title and reports whether it found one.
    EXPECT_TRUE(shown->pressAction("LATINO"));
    // The sheet goes away first (on the clock); its handler runs once it is gone.
    EXPECT_TRUE(pressed.empty());
    // Ending the dismissal on the clock is what lets the handler run.
    clock->finishAll();
    EXPECT_EQ(pressed, std::vector<std::string>{"LATINO"});
    EXPECT_FALSE(presentedWhenHandled);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    // No action has this title, so nothing is pressed.
    EXPECT_FALSE(shown->pressAction("nope"));
}

TEST(Presentation, BrowserOpensTheAddressOnceAndShakeReachesTheFirstResponder) {
    struct Shaken : ui::ViewController {
        int shakes = 0;
        // Without this, becomeFirstResponder below could not succeed and the shake would have
        // nowhere to go.
        bool canBecomeFirstResponder() const override { return true; }
        void motionEnded(ui::Motion) override { ++shakes; }
    };
    testkit::ManualClock clock;
    ui::Window window;
    window.setRootViewController(std::make_unique<Shaken>());
    window.makeKeyAndVisible();
    auto* root = static_cast<Shaken*>(window.rootViewController());

    std::vector<QUrl> opened;
    // The test's opener records every address the browser screen opens.
    ui::Application::shared().setUrlOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    root->present(std::make_unique<ui::BrowserViewController>(QUrl("https://example.org/aviso")), true);
    clock->finishAll();  // it opens the address once it has appeared
    auto* browser = qobject_cast<ui::BrowserViewController*>(root->presentedViewController());
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->url(), QUrl("https://example.org/aviso"));
    EXPECT_EQ(opened, std::vector<QUrl>{QUrl("https://example.org/aviso")});
    // Escape, Alt+Left and the mouse's back button close it, as its button does.
    const std::function<void()> leaves[] = {
        [&] { testkit::keyClick(window, Qt::Key_Escape); },
        [&] { testkit::keyClick(window, Qt::Key_Left, Qt::AltModifier); },
        [&] { testkit::click(window, QPoint(200, 300), Qt::BackButton); },
    };
    for (const auto& leave : leaves) {
        // The first pass uses the browser presented above. Each later pass presents a new one, and
        // finishing its appearance opens the address again: one open before the loop plus two in
        // it gives the three counted below.
        if (!root->presentedViewController()) {
            root->present(std::make_unique<ui::BrowserViewController>(QUrl("https://example.org/aviso")), true);
            clock->finishAll();
        }
        ASSERT_NE(root->presentedViewController(), nullptr);
        leave();
        // finishAll ends the dismissal animation and drain delivers what it posted, so the
        // presenter can be checked.
        clock->finishAll();
        drain();
        EXPECT_EQ(root->presentedViewController(), nullptr);
    }
    EXPECT_EQ(opened.size(), 3u);  // once per browser screen
    // Cleared so later tests do not reach this lambda after its vector is gone.
    ui::Application::shared().setUrlOpener({});

    // Delivered while the root is not yet first responder, so nothing receives it.
    ui::ViewController::deliverMotion(ui::Motion::shake);
    EXPECT_EQ(root->shakes, 0);  // not first responder yet
    EXPECT_TRUE(root->becomeFirstResponder());
    // Ctrl+Shift+S sent to the window counts as a shake and reaches the first responder.
    QKeyEvent shake(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QCoreApplication::sendEvent(&window, &shake);
    EXPECT_EQ(root->shakes, 1);
}

TEST(TabBarController, TabsShowTheTitlesTheirScreensSet) {
    auto bar = std::make_unique<ui::TabBarController>();
    std::vector<std::unique_ptr<ui::ViewController>> list;
    // The lists screen starts with an empty title and sits inside a navigation controller.
    auto lists = std::make_unique<Tab>("");
    Tab* listsScreen = lists.get();
    list.push_back(std::make_unique<ui::NavigationController>(std::move(lists)));
    list.push_back(std::make_unique<Tab>("Cuenta"));
    bar->setViewControllers(std::move(list));
    bar->view();
    drain();
    // The first item shows the navigation stack's root title, which is empty at this point.
    EXPECT_EQ(bar->tabBar().titles(), (std::vector<std::string>{"", "Cuenta"}));
    listsScreen->setTitle("Series");  // as the lists screen does when it appears
    // The new title shows on the bar at once, with no posted events delivered.
    EXPECT_EQ(bar->tabBar().titles(), (std::vector<std::string>{"Series", "Cuenta"}));
}

TEST(Presentation, SharingSheetOpensTheFileOrItsFolder) {
    std::vector<QUrl> opened;
    ui::Application::shared().setUrlOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    // The path holds spaces in both the folder and the file name.
    const QUrl file = QUrl::fromLocalFile("/tmp/My Downloads/Serie T1E2.mp4");
    {
        ui::ActivityViewController sheet({file});
        std::vector<std::string> titles;
        // The titles are collected in the order the sheet shows them.
        for (const auto& a : sheet.actions()) titles.push_back(a.title);
        EXPECT_EQ(titles, (std::vector<std::string>{"Abrir", "Mostrar en la carpeta", "Copiar", "Cancelar"}));
        // "Abrir" opens the file itself.
        EXPECT_TRUE(sheet.pressAction("Abrir"));
    }
    {
        ui::ActivityViewController sheet({file});
        // "Mostrar en la carpeta" opens the folder that holds the file.
        EXPECT_TRUE(sheet.pressAction("Mostrar en la carpeta"));
    }
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], file);
    // The folder's address is the file's path without its last component.
    EXPECT_EQ(opened[1], QUrl::fromLocalFile("/tmp/My Downloads"));
    ui::Application::shared().setUrlOpener({});
}

TEST(Presentation, SheetIsAPopoverOnATablet) {
    // The tablet profile holds for the whole test, and it is what makes the sheet a popover.
    testkit::DeviceProfileScope tablet(ui::DeviceProfile::tablet());
    ui::Window window;
    window.setRootViewController(std::make_unique<Tab>("root"));
    window.makeKeyAndVisible();
    ui::ViewController* root = window.rootViewController();
    auto sheet = std::make_unique<ui::AlertController>("", "", ui::AlertController::Style::actionSheet);
    sheet->addAction({"Ver", ui::AlertActionStyle::defaultStyle, {}});
    // The popover is anchored to the root's view.
    sheet->setPopoverSourceView(root->view());
    auto* shown = sheet.get();
    root->present(std::move(sheet), true);
    // The panel is the kit's narrow width, not the screen's, and lies inside the screen.
    auto* panel = firstVisualEffectView(*shown->view());
    ASSERT_NE(panel, nullptr);
    // 270 points wide, whatever the screen's width.
    EXPECT_EQ(panel->frame().width(), 270);
    EXPECT_TRUE(window.bounds().contains(panel->frame()));
}

// A sheet's title is grey on its darkened veil; an alert is the alert kit's card: its title
// in the kit's dark grey on white, under the kit's round badge, its buttons in the badge's colour.
TEST(Presentation, ASheetsTitleIsGreySoItReadsOnADarkenedBlurWhileAnAlertIsTheKitsCard) {
    ui::Window window;
    window.setRootViewController(std::make_unique<Tab>("root"));
    window.makeKeyAndVisible();
    ui::ViewController* root = window.rootViewController();
    // Both styles are shown in turn on the same root; each is presented unanimated, checked, then
    // dismissed.
    for (auto style : {ui::AlertController::Style::actionSheet, ui::AlertController::Style::alert}) {
        auto controller = std::make_unique<ui::AlertController>("Audio", "", style);
        controller->addAction({"VOSE", ui::AlertActionStyle::defaultStyle, {}});
        auto* shown = controller.get();
        root->present(std::move(controller), false);
        ui::Label* title = nullptr;
        // The title is the label in the panel's content view whose text is "Audio".
        for (auto* view : firstVisualEffectView(*shown->view())->contentView()->subviews())
            if (auto* label = dynamic_cast<ui::Label*>(view); label && label->text() == "Audio") title = label;
        ASSERT_NE(title, nullptr);
        const bool sheet = style == ui::AlertController::Style::actionSheet;
        EXPECT_EQ(title->textColor(), QColor(sheet ? "#8F8F8F" : "#4D4D4D"));
        // A default-built appearance gives the kit's own values to compare against.
        const ui::AlertViewAppearance kit;
        ui::View* card = firstVisualEffectView(*shown->view());
        // Only the alert's card takes the kit's content colour.
        EXPECT_EQ(card->backgroundColor() == kit.contentViewColor, !sheet);
        // The badge stands half over the card's top edge; a sheet has none.
        ui::View* badge = shown->view()->findChild<ui::View*>("alertBadge");
        EXPECT_EQ(badge != nullptr, !sheet);
        if (badge) {
            // The badge's centre sits at the card's top plus the kit's circle position, less 6
            // points.
            EXPECT_EQ(badge->frame().center().y(), card->frame().top() + kit.circleBackgroundTopPosition - 6);
        }
        ui::Button* button = nullptr;
        for (auto* view : card->findChildren<ui::Button*>())
            if (view->currentTitle() == "VOSE") button = view;
        ASSERT_NE(button, nullptr);
        // Only the alert's buttons take the theme's alertError colour.
        EXPECT_EQ(button->backgroundColor() == ui::theme::color(ui::theme::alertError), !sheet);
        // Dismissed unanimated, so the next style is presented on a root with nothing over it.
        shown->dismiss(false);
    }
}

TEST(NavigationBar, BackTitleTakesTheRoomBesideTheCentredTitle) {
    // {window width, title of the screen below, title of the screen on top, what the back
    // button says: the title below whole, "Atrás" or the chevron alone, never a cut title}.
    struct Case {
        double width;
        std::string below;
        std::string title;
        std::string back;
    };
    const std::string longTitle = "Una pel\u00edcula de t\u00edtulo largu\u00edsimo";
    // Empty here means the expected title is the screen below, which the check turns into the
    // chevron, a space and that title.
    const std::string whole;  // the title below
    const std::string atras = "\u2039 Atr\u00e1s";
    const std::string chevron = "\u2039";
    // At 375 points "Calendario" fits whole but "ENLACES DISPONIBLES" falls back to "Atrás". At
    // 1024 points both fit whole, even beside the long title. At 320 points, or beside the long
    // title at 375, only the chevron remains.
    const std::vector<Case> cases{{375, "Calendario", "Ajustes", whole},
                                  {375, "ENLACES DISPONIBLES", "Ajustes", atras},
                                  {1024, "ENLACES DISPONIBLES", "Ajustes", whole},
                                  {1024, "ENLACES DISPONIBLES", longTitle, whole},
                                  {320, "Calendario", "30 de septiembre", chevron},
                                  {375, "Calendario", longTitle, chevron}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.below + " under " + c.title + " at " + std::to_string(c.width));
        // Each case gets its own window of the case's width and 667 points high.
        ui::Window window(ui::Rect(0, 0, c.width, 667));
        auto stack = std::make_unique<ui::NavigationController>(std::make_unique<Tab>(c.below));
        ui::NavigationController* navigation = stack.get();
        window.setRootViewController(std::move(stack));
        window.makeKeyAndVisible();
        // The push is unanimated, so the bar is laid out once posted events are delivered.
        navigation->pushViewController(std::make_unique<Tab>(c.title), false);
        drain();
        ui::NavigationBar& bar = navigation->navigationBar();
        ui::Button* back = bar.backButton();
        ASSERT_FALSE(back->isHidden());
        EXPECT_EQ(back->title(), c.back.empty() ? "\u2039 " + c.below : c.back);
        // Its text whole, clear of the title.
        EXPECT_DOUBLE_EQ(back->frame().width(), back->sizeThatFits(ui::Size(c.width, 44)).width());
        EXPECT_LE(back->frame().right(), bar.titleLabel()->frame().left());
        // The centred title itself shows whole.
        EXPECT_EQ(bar.shownTitle(), c.title);
        // Heard as the screen it goes back to, the chevron alone too.
        QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(back);
        ASSERT_NE(heard, nullptr);
        EXPECT_EQ(heard->text(QAccessible::Name).toStdString(), c.below);
    }
}

// A title a little too wide for the room between the items of a narrow bar shrinks and shows
// whole: the account tab's between its version and two buttons, the links screen's beside the
// back button and the Cast button.
TEST(NavigationBar, ATitleShowsWholeBetweenTheItemsOfANarrowBar) {
    // Each item has a title and an action that does nothing.
    const auto item = [](const char* title) { return std::make_shared<ui::BarButtonItem>(title, [](ui::BarButtonItem&) {}); };
    struct Case {
        double width;
        std::string below;  // the screen under it ("" none)
        std::string title;
        std::vector<std::shared_ptr<ui::BarButtonItem>> left, right;
        bool castButton = false;  // a Cast button at the right
    };
    std::vector<Case> cases{
        {320, "", "Cuenta", {item("V. 1.2.7")}, {item("Cerrar sesi\u00f3n"), item("Idiomas")}},
        {320, "La casa de papel", "ENLACES DISPONIBLES", {}, {}, true},
        {375, "La casa de papel", "ENLACES DISPONIBLES", {}, {}, true},
    };
    // Taken by reference because the Cast button's item is added to the case's right items.
    for (auto& c : cases) {
        SCOPED_TRACE(c.title + " at " + std::to_string(c.width));
        if (c.castButton)
            c.right.push_back(std::make_shared<ui::BarButtonItem>(std::make_unique<ui::View>(ui::Rect(0, 0, 28, 28))));
        ui::Window window(ui::Rect(0, 0, c.width, 400));
        // The items are set in the screen's viewDidLoad; c outlives the window, which lives only
        // inside this pass of the loop.
        auto top = std::make_unique<Tab>(c.title, [&c](Tab& tab) {
            tab.navigationItem().setLeftBarButtonItems(c.left);
            tab.navigationItem().setRightBarButtonItems(c.right);
        });
        std::unique_ptr<ui::NavigationController> stack;
        // With no screen below, the titled screen is the root and there is no back button.
        // Otherwise it is pushed over a root titled with `below`.
        if (c.below.empty()) {
            stack = std::make_unique<ui::NavigationController>(std::move(top));
            window.setRootViewController(std::move(stack));
            window.makeKeyAndVisible();
        } else {
            stack = std::make_unique<ui::NavigationController>(std::make_unique<Tab>(c.below));
            ui::NavigationController* navigation = stack.get();
            window.setRootViewController(std::move(stack));
            window.makeKeyAndVisible();
            navigation->pushViewController(std::move(top), false);
        }
        drain();
        // The stack has moved into the window, so the navigation controller is found again through
        // the root.
        auto* navigation = dynamic_cast<ui::NavigationController*>(window.rootViewController());
        ASSERT_NE(navigation, nullptr);
        ui::Label* title = navigation->navigationBar().titleLabel();
        EXPECT_EQ(title->text(), c.title);
        // shownText equals the full text, so the title is neither cut nor elided.
        EXPECT_EQ(title->shownText(), c.title);
        // Between the items, clear of them.
        for (const auto& i : c.right) {
            ui::View* shown = i->customView();
            // Only the Cast button's item has a custom view; the titled items are checked through
            // their buttons below.
            if (!shown) continue;
            EXPECT_LE(title->frame().right(), shown->frame().left());
        }
        if (!c.below.empty()) {
            // With a screen below, the title also starts at or after the back button's right edge.
            EXPECT_GE(title->frame().left(), navigation->navigationBar().backButton()->frame().right());
        }
        // The items' buttons show their whole titles, apart from each other and from the window's
        // edges, with room for the focus ring (three points outside a button) between them.
        std::vector<ui::Button*> buttons;
        for (auto* button : navigation->navigationBar().findChildren<ui::Button*>())
            if (button->isVisible() && button != navigation->navigationBar().backButton()) buttons.push_back(button);
        // Sorted from left to right, so each button can be checked against its left neighbour.
        std::sort(buttons.begin(), buttons.end(), [](ui::Button* a, ui::Button* b) { return a->frame().left() < b->frame().left(); });
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            EXPECT_EQ(buttons[i]->shownTitle(), buttons[i]->title());
            // Two focus rings of three points each need 6 points between neighbours; the first
            // button needs 6 from the window's left edge.
            EXPECT_GE(buttons[i]->frame().left(), i == 0 ? 6.0 : buttons[i - 1]->frame().right() + 6) << buttons[i]->title();
            EXPECT_LE(buttons[i]->frame().right(), c.width - 6) << buttons[i]->title();
        }
    }
}

TEST(AlertController, EscapeCancelsEnterPressesThePreferredAction) {
    testkit::ManualClock clock;
    ui::Window window;
    window.setRootViewController(std::make_unique<Tab>("root"));
    window.makeKeyAndVisible();
    ui::ViewController* root = window.rootViewController();
    struct Case {
        const char* name;
        ui::AlertController::Style style;
        std::vector<std::pair<std::string, ui::AlertActionStyle>> actions;
        std::optional<std::string> preferred;
        std::vector<Qt::Key> keys;
        bool closes;
        std::string handled;  // the action whose handler ran, "" none
    };
    using S = ui::AlertActionStyle;
    const auto sheet = ui::AlertController::Style::actionSheet;
    const auto alert = ui::AlertController::Style::alert;
    // The arrow cases follow the sheet's shown order, where the cancel action comes last.
    // Pendiente, Cancelar, Vista shows as Pendiente, Vista, Cancelar, so two Ups from Pendiente go
    // round to Cancelar and then to Vista. Cancelar, Pendiente, Vista shows the same way, so two
    // Downs reach Cancelar.
    const Case cases[] = {
        {"sheet: Escape is its cancel action", sheet, {{"VOSE", S::defaultStyle}, {"Cancelar", S::cancel}}, {},
         {Qt::Key_Escape}, true, "Cancelar"},
        {"sheet without a cancel action: Escape closes it with no action", sheet,
         {{"VOSE", S::defaultStyle}, {"Cancelar", S::destructive}}, {}, {Qt::Key_Escape}, true, ""},
        {"sheet without a preferred action: Enter presses its first entry", sheet,
         {{"Ver", S::defaultStyle}, {"Compartir", S::defaultStyle}}, {}, {Qt::Key_Return}, true, "Ver"},
        {"sheet whose cancel action was added first: its first entry as shown is marked", sheet,
         {{"Cancelar", S::cancel}, {"Pendiente", S::defaultStyle}, {"Vista", S::defaultStyle}}, {}, {Qt::Key_Return},
         true, "Pendiente"},
        {"sheet: the arrows go down the entries as shown, the cancel action last", sheet,
         {{"Cancelar", S::cancel}, {"Pendiente", S::defaultStyle}, {"Vista", S::defaultStyle}}, {},
         {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, true, "Cancelar"},
        {"sheet: Up from the first entry goes round to the cancel action", sheet,
         {{"Pendiente", S::defaultStyle}, {"Cancelar", S::cancel}, {"Vista", S::defaultStyle}}, {},
         {Qt::Key_Up, Qt::Key_Up, Qt::Key_Return}, true, "Vista"},
        {"alert: Enter presses the preferred action", alert, {{"Borrar", S::destructive}, {"Cancelar", S::cancel}},
         "Borrar", {Qt::Key_Return}, true, "Borrar"},
        {"alert with one action: Enter presses it", alert, {{"OK", S::defaultStyle}}, {}, {Qt::Key_Enter}, true, "OK"},
        {"alert with two actions and none preferred: Enter presses nothing", alert,
         {{"Sí", S::defaultStyle}, {"No", S::defaultStyle}}, {}, {Qt::Key_Return}, false, ""},
        {"alert without a cancel action waits for an answer", alert, {{"Sí", S::defaultStyle}, {"No", S::defaultStyle}},
         {}, {Qt::Key_Escape}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto controller = std::make_unique<ui::AlertController>("Audio", "", c.style);
        std::string handled;
        for (const auto& [title, style] : c.actions)
            controller->addAction({title, style, [&handled](const ui::AlertAction& a) { handled = a.title; }});
        if (c.preferred) {
            // The preferred action is chosen by title; a title that matches no action makes this
            // fail.
            ASSERT_TRUE(controller->setPreferredAction(*c.preferred));
        }
        root->present(std::move(controller), true);
        // The presentation ends before any key is sent.
        clock->finishAll();
        for (Qt::Key key : c.keys) testkit::keyClick(window, key);
        // Ends any dismissal a key started, so the presenter can be checked.
        clock->finishAll();
        EXPECT_EQ(root->presentedViewController() == nullptr, c.closes);
        EXPECT_EQ(handled, c.handled);
        // Anything still shown is taken away, so the next case presents on a bare root.
        if (root->presentedViewController()) root->dismiss(false);
        drain();
    }
}

TEST(AlertController, ASheetsLongestTitleShowsWholeDownToTheNarrowestWindowAndShrinksOnlyWhatItMust) {
    const std::string longest = "TODOS LOS ENLACES - VER/DESCARGAR";
    // The font action buttons use by default; the long title may only shrink from it.
    const QFont actionFont = ui::theme::font(ui::theme::systemAlertAction);
    // {window width, whether the long title shows whole}. 320 points is the narrowest the
    // app's window gets; far narrower it is cut in the middle.
    const std::vector<std::pair<double, bool>> cases{{1024, true}, {375, true}, {320, true}, {200, false}};
    for (const auto& [width, whole] : cases) {
        SCOPED_TRACE(width);
        ui::Window window(ui::Rect(0, 0, width, 400));
        window.setRootViewController(std::make_unique<Tab>("root"));
        window.makeKeyAndVisible();
        ui::ViewController* root = window.rootViewController();
        auto sheet = std::make_unique<ui::AlertController>("Audio", "", ui::AlertController::Style::actionSheet);
        // Three actions; the long one is preferred, so it is the one that carries the ring.
        for (const std::string& title : {std::string("VOSE"), longest})
            sheet->addAction({title, ui::AlertActionStyle::defaultStyle, {}});
        sheet->addAction({"Cancelar", ui::AlertActionStyle::destructive, {}});
        ASSERT_TRUE(sheet->setPreferredAction(longest));
        auto* shown = sheet.get();
        root->present(std::move(sheet), false);
        drain();
        // The buttons are keyed by their titles.
        std::map<std::string, ui::Button*> buttons;
        for (auto* view : firstVisualEffectView(*shown->view())->contentView()->subviews())
            if (auto* button = dynamic_cast<ui::Button*>(view)) buttons[button->title()] = button;
        ASSERT_EQ(buttons.size(), 3u);

        const ui::Button& all = *buttons[longest];
        if (whole) {
            EXPECT_EQ(all.shownTitle(), longest);
        } else {
            // Cut in the middle: both ends still tell which entry it is.
            const std::string shownTitle = all.shownTitle();
            EXPECT_NE(shownTitle.find("\u2026"), std::string::npos) << shownTitle;
            EXPECT_EQ(shownTitle.rfind("TODOS", 0), 0u) << shownTitle;
            EXPECT_TRUE(shownTitle.ends_with("CARGAR")) << shownTitle;
        }
        // Whole or cut, the text stays clear of the ring that marks it (4 points inside the
        // button's edges), and a smaller font is used only where the title needs it.
        const QFont font = all.shownTitleFont();
        const double textWidth = QFontMetricsF(font).horizontalAdvance(QString::fromStdString(all.shownTitle()));
        // The text must fit in the button's width less 8 points on each side.
        EXPECT_LE(textWidth, all.width() - 2 * 8);
        EXPECT_LE(font.pixelSize(), actionFont.pixelSize());
        // Never below three quarters of the action font's size: a 16-pixel font can shrink to 12
        // at most.
        EXPECT_GE(font.pixelSize(), actionFont.pixelSize() * 3 / 4);
        // The font is smaller exactly when the long title at the normal font would not fit in the
        // width less 16.
        EXPECT_EQ(font.pixelSize() < actionFont.pixelSize(),
                  QFontMetricsF(actionFont).horizontalAdvance(QString::fromStdString(longest)) > all.width() - 2 * 8);
        // The short titles keep the normal font and show whole.
        for (const char* title : {"VOSE", "Cancelar"}) {
            EXPECT_EQ(buttons[title]->shownTitle(), title);
            EXPECT_EQ(buttons[title]->shownTitleFont().pixelSize(), actionFont.pixelSize());
        }
        // Dismissed unanimated so the next width starts on a bare root.
        root->dismiss(false);
        drain();
    }
}

TEST(NavigationController, AltLeftAndTheMouseBackButtonDoWhatTheBackButtonDoes) {
    testkit::ManualClock clock;
    ui::Window window;
    auto stack = std::make_unique<ui::NavigationController>(std::make_unique<Tab>("Series"));
    ui::NavigationController* navigation = stack.get();
    window.setRootViewController(std::move(stack));
    window.makeKeyAndVisible();
    // Pushes a screen whose text field holds the keyboard. The ASSERT inside the lambda only
    // returns from the lambda, not from the test.
    const auto push = [&] {
        navigation->pushViewController(std::make_unique<Tab>("Detalles", [](Tab& self) {
            // Typing in a field of the screen: the keys it does not use still reach the window.
            auto* field = self.view()->addSubview(std::make_unique<ui::TextField>(ui::Rect(10, 10, 200, 40)));
            field->becomeFirstResponder();
        }), false);
        drain();
        ASSERT_EQ(navigation->viewControllers().size(), 2u);
    };

    push();
    // Alt+Left pops the pushed screen, as the back button would.
    testkit::keyClick(window, Qt::Key_Left, Qt::AltModifier);
    drain();
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    // The root has no back button: nothing to do.
    testkit::keyClick(window, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);

    push();
    // The mouse's back button pops the screen the same way.
    testkit::click(window, QPoint(200, 300), Qt::BackButton);
    drain();
    EXPECT_EQ(navigation->viewControllers().size(), 1u);

    // Not while an alert holds the keyboard.
    push();
    auto alert = std::make_unique<ui::AlertController>("Aviso", "", ui::AlertController::Style::alert);
    alert->addAction({"OK", ui::AlertActionStyle::defaultStyle, {}});
    // The alert is presented over the stack; with it shown, neither Alt+Left nor the back button
    // pops, so two screens remain.
    navigation->present(std::move(alert), false);
    testkit::keyClick(window, Qt::Key_Left, Qt::AltModifier);
    testkit::click(window, QPoint(200, 300), Qt::BackButton);
    drain();
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
}

TEST(Presentation, ARefusedScreenIsNeverShownAndGoesOnceControlReturns) {
    testkit::ManualClock clock;
    ui::Window window;
    window.setRootViewController(std::make_unique<Tab>("root"));
    window.makeKeyAndVisible();
    ui::ViewController* root = window.rootViewController();
    // present() returns the controller it showed.
    ui::ViewController* first = root->present(std::make_unique<Tab>("uno"), true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(root->presentedViewController(), first);

    auto second = std::make_unique<Tab>("dos");
    QPointer<Tab> refused(second.get());
    bool completed = false;
    // Presenting while another screen is shown is refused: present() returns null, and the
    // completion never runs.
    EXPECT_EQ(root->present(std::move(second), true, [&] { completed = true; }), nullptr);
    // A caller that kept a plain pointer may still reach it until it returns to the event loop.
    ASSERT_TRUE(refused);
    // The refused screen's view is never loaded.
    EXPECT_FALSE(refused->isViewLoaded());
    clock->finishAll();
    drain();
    // Its deletion is deferred; once DeferredDelete events are delivered it is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(refused);
    EXPECT_FALSE(completed);
    // The first presented screen stays on top.
    EXPECT_EQ(window.topmostViewController(), first);
}

// One click, one screen: the second click of a double click does nothing while the screen
// change the first one started is under way; clicks further apart act.
TEST(Window, TheSecondClickOfADoubleClickNeverReachesAScreenChangeUnderWay) {
    // What the button does when pressed: push a screen, present a sheet, show an alert from the
    // main queue, or nothing.
    enum class Does { push, presentSheet, alertOnTheMainQueue, nothing };
    struct Case {
        const char* name;
        Does does;
        int gapMs;
        bool eventsBetween;
        int rootPresses;  // actions of the first screen's button
        int nextPresses;  // actions of the button at the same place on the pushed screen
        int screens;      // screens pushed, sheets presented or alerts shown
    };
    // A gap of 600 ms lies past the double-click interval. The second click then counts on its own
    // and presses the pushed screen's button at the same place.
    const Case cases[] = {
        {"push, two clicks read in one go", Does::push, 1, false, 1, 0, 1},
        {"push, the second click 15 ms later", Does::push, 15, true, 1, 0, 1},
        {"push, a click after the double-click interval acts", Does::push, 600, true, 1, 1, 1},
        {"sheet presented, the second click 15 ms later", Does::presentSheet, 15, true, 1, 0, 1},
        {"alert shown on the main queue, two clicks read in one go", Does::alertOnTheMainQueue, 1, false, 1, 0, 1},
        {"alert shown on the main queue, the second click 15 ms later", Does::alertOnTheMainQueue, 15, true, 1, 0, 1},
        {"a double click on a control that changes no screen acts twice", Does::nothing, 100, true, 2, 0, 0},
    };
    // The same frame on both screens, so a second click that gets through lands on the pushed
    // screen's button.
    const ui::Rect buttonFrame(100, 300, 175, 44);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A clock per case, so each case's animations end independently.
        testkit::ManualClock clock;
        ui::Window window(ui::Rect(0, 0, 375, 667));
        int rootPresses = 0, nextPresses = 0;
        ui::NavigationController* navigation = nullptr;
        ui::Button* button = nullptr;
        auto root = std::make_unique<Tab>("Inicio", [&](Tab& self) {
            button = self.view()->addSubview(std::make_unique<ui::Button>(buttonFrame));
            button->addTarget([&](ui::Control&) {
                ++rootPresses;
                switch (c.does) {
                case Does::push:
                    // The push is animated, so it is still under way while the second click comes.
                    navigation->pushViewController(std::make_unique<Tab>("Episodios", [&](Tab& next) {
                        auto* ver = next.view()->addSubview(std::make_unique<ui::Button>(buttonFrame));
                        ver->addTarget([&](ui::Control&) { ++nextPresses; }, ui::ControlEvent::touchUpInside);
                    }), true);
                    break;
                case Does::presentSheet: {
                    auto sheet = std::make_unique<ui::AlertController>("Audio", "", ui::AlertController::Style::actionSheet);
                    sheet->addAction({"VOSE", ui::AlertActionStyle::defaultStyle, {}});
                    navigation->present(std::move(sheet), true);
                    break;
                }
                case Does::alertOnTheMainQueue:
                    // The alert is shown on a later turn of the main queue, after the click
                    // handler has returned.
                    dispatch::main().async([] { ui::AlertView::make()->showInfo("Canales de ayuda", "", "Cerrar"); });
                    break;
                case Does::nothing: break;
                }
            }, ui::ControlEvent::touchUpInside);
        });
        auto stack = std::make_unique<ui::NavigationController>(std::move(root));
        navigation = stack.get();
        window.setRootViewController(std::move(stack));
        window.makeKeyAndVisible();
        drain();

        ASSERT_NE(button, nullptr);
        const QPoint at = button->mapTo(&window, button->rect().center());
        // As the case names say, with eventsBetween false the two clicks are read in one go.
        testkit::quickClicks(window, at, 2, c.gapMs, c.eventsBetween);
        drain();
        // Screens pushed over the root, plus a presented screen, plus visible alerts.
        const int screens = static_cast<int>(navigation->viewControllers().size()) - 1 +
                            (navigation->presentedViewController() ? 1 : 0) +
                            static_cast<int>(ui::AlertView::visibleAlerts().size());
        EXPECT_EQ(rootPresses, c.rootPresses);
        EXPECT_EQ(nextPresses, c.nextPresses);
        EXPECT_EQ(screens, c.screens);
        // Hiding the alerts, finishing animations and delivering events lets the next case start
        // with nothing shown.
        for (const auto& alert : ui::AlertView::visibleAlerts()) alert->hideView();
        clock->finishAll();
        drain();
    }
}

// The button Enter presses wears a ring, on system alerts and on the kit's alerts alike.
TEST(Alerts, TheButtonEnterPressesIsMarked) {
    testkit::ManualClock clock;
    ui::Window window;
    window.setRootViewController(std::make_unique<Tab>("root"));
    window.makeKeyAndVisible();
    ui::ViewController* root = window.rootViewController();
    // The title of the button the one ring is centred on, "" when nothing is marked.
    const auto markedTitle = [](ui::View& alert) -> std::string {
        const auto marks = alert.findChildren<ui::View*>(QLatin1String(ui::kDefaultButtonMarkName));
        if (marks.empty()) return "";
        EXPECT_EQ(marks.size(), 1u);
        const QPoint centre = marks.front()->mapTo(&alert, marks.front()->rect().center());
        for (ui::Button* button : alert.findChildren<ui::Button*>())
            if (button->mapTo(&alert, button->rect().center()) == centre) return button->currentTitle();
        return "?";
    };
    using S = ui::AlertActionStyle;
    struct SystemCase {
        const char* name;
        ui::AlertController::Style style;
        std::optional<std::string> preferred;
        const char* marked;
    };
    // An alert marks its preferred action, and nothing when it has two actions and none preferred;
    // a sheet marks its first entry.
    const SystemCase systemCases[] = {
        {"alert with a preferred action", ui::AlertController::Style::alert, "Borrar", "Borrar"},
        {"alert with no preferred action and two actions", ui::AlertController::Style::alert, {}, ""},
        {"sheet: its first entry", ui::AlertController::Style::actionSheet, {}, "Borrar"},
    };
    for (const SystemCase& c : systemCases) {
        SCOPED_TRACE(c.name);
        auto alert = std::make_unique<ui::AlertController>("Aviso", "", c.style);
        alert->addAction({"Borrar", S::destructive, {}});
        alert->addAction({"Cancelar", S::cancel, {}});
        if (c.preferred) alert->setPreferredAction(*c.preferred);
        // Presented unanimated, so the marks can be read at once.
        ui::ViewController* shown = root->present(std::move(alert), false);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(markedTitle(*shown->view()), c.marked);
        root->dismiss(false);
        drain();
    }
    struct KitCase {
        const char* name;
        std::vector<std::string> buttons;
        std::optional<std::string> preferred;
        const char* marked;
    };
    // The kit's close button is marked unless another button is preferred.
    const KitCase kitCases[] = {
        {"only the close button", {}, {}, "Cerrar"},
        {"a button and the close button, none preferred", {"Telegram"}, {}, "Cerrar"},
        {"a preferred button", {"Marcar", "No marcar"}, "Marcar", "Marcar"},
    };
    for (const KitCase& c : kitCases) {
        SCOPED_TRACE(c.name);
        auto alert = ui::AlertView::make();
        for (const std::string& title : c.buttons) alert->addButton(title, [] {});
        if (c.preferred) alert->setPreferredButton(*c.preferred);
        // "Cerrar" is the close button's title.
        alert->showInfo("Canales de ayuda", "Texto", "Cerrar");
        ui::View* overlay = alert->view();
        ASSERT_NE(overlay, nullptr);
        EXPECT_EQ(markedTitle(*overlay), c.marked);
        // Hidden, then its animation finished and events delivered, before the next case shows
        // another.
        alert->hideView();
        clock->finishAll();
        drain();
    }
}

namespace {

// A tab bar of two navigation stacks in a shown window; tab 0's stack holds `depth` screens.
struct TwoTabs {
    // Tab 0's stack starts with its root and gets depth - 1 more screens pushed once the window is
    // shown.
    explicit TwoTabs(int depth) {
        auto first = std::make_unique<ui::NavigationController>(std::make_unique<Tab>("Cat\u00e1logo"));
        // The pointer is kept before ownership moves into the list.
        stack = first.get();
        std::vector<std::unique_ptr<ui::ViewController>> list;
        list.push_back(std::move(first));
        list.push_back(std::make_unique<ui::NavigationController>(std::make_unique<Tab>("Cuenta")));
        auto tabs = std::make_unique<ui::TabBarController>();
        bar = tabs.get();
        bar->setViewControllers(std::move(list));
        window.setRootViewController(std::move(tabs));
        window.makeKeyAndVisible();
        drain();
        // Unanimated pushes, so the stack holds `depth` screens once posted events are delivered.
        for (int i = 1; i < depth; ++i) stack->pushViewController(std::make_unique<Tab>("Ficha"), false);
        drain();
    }
    // A wait on the screen on top of tab 0, with its leave counted.
    std::shared_ptr<ui::Wait> wait() {
        // Each time the wait is left, `left` goes up by one.
        auto shown = std::make_shared<ui::Wait>([this] { ++left; });
        // A new view on the top screen of tab 0 carries the wait.
        auto* layer = stack->topViewController()->view()->addSubview(std::make_unique<ui::View>());
        ui::attachWait(*layer, shown);
        return shown;
    }
    // A click on the tab bar's item `index`.
    void clickTab(int index) {
        ui::TabBar& tabBar = bar->tabBar();
        // The two items share the bar's width equally; the click lands at the item's horizontal
        // centre, 10 points down.
        const double width = tabBar.frame().width() / 2;
        const QPoint at = tabBar.mapTo(&window, QPoint(static_cast<int>(width * index + width / 2), 10));
        testkit::click(window, at);
        drain();
    }
    // 375 by 667 points, the size clickTab's positions are taken from.
    ui::Window window{ui::Rect(0, 0, 375, 667)};
    ui::TabBarController* bar = nullptr;
    ui::NavigationController* stack = nullptr;
    int left = 0;
};

}  // namespace

// A wait on the screen in view can always be left: Escape leaves it where it is, the back
// command leaves it and goes back, another tab leaves it, and so does a click on its own tab.
TEST(Waits, EscapeBackAndTheTabBarLeaveTheWaitOfTheScreenInView) {
    struct Case {
        const char* name;
        int depth;
        std::function<void(TwoTabs&)> act;
        std::size_t screensAfter;
        int tabAfter;
    };
    // Escape leaves the wait and keeps both screens. Alt+Left leaves it and pops to the root, and
    // on a first screen it just leaves it. Another tab leaves it and selects tab 1, and a click on
    // its own tab leaves it and goes back to the root.
    const std::vector<Case> cases{
        {"Escape", 2, [](TwoTabs& t) { testkit::keyClick(t.window, Qt::Key_Escape); }, 2, 0},
        {"Alt+Left", 2, [](TwoTabs& t) { testkit::keyClick(t.window, Qt::Key_Left, Qt::AltModifier); }, 1, 0},
        {"Alt+Left on a first screen", 1,
         [](TwoTabs& t) { testkit::keyClick(t.window, Qt::Key_Left, Qt::AltModifier); }, 1, 0},
        {"another tab", 2, [](TwoTabs& t) { t.clickTab(1); }, 2, 1},
        {"its own tab", 2, [](TwoTabs& t) { t.clickTab(0); }, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TwoTabs tabs(c.depth);
        auto wait = tabs.wait();
        c.act(tabs);
        drain();
        EXPECT_TRUE(wait->left());
        // The leave callback ran exactly once.
        EXPECT_EQ(tabs.left, 1);
        EXPECT_EQ(tabs.stack->viewControllers().size(), c.screensAfter);
        EXPECT_EQ(tabs.bar->selectedIndex(), c.tabAfter);
    }
    // A wait whose answer came cannot be left any more: Escape then does what it does without
    // a wait (goes back).
    TwoTabs tabs(2);
    auto answered = tabs.wait();
    // The wait is answered before any key, so Escape no longer leaves it and pops the screen
    // instead.
    answered->end();
    testkit::keyClick(tabs.window, Qt::Key_Escape);
    drain();
    EXPECT_FALSE(answered->left());
    EXPECT_EQ(tabs.left, 0);
    EXPECT_EQ(tabs.stack->viewControllers().size(), 1u);
}

// A click on the tab already selected brings it back to its first screen; a click on another
// tab keeps each tab's screens as they were.
TEST(TabBarController, AClickOnTheSelectedTabGoesBackToItsFirstScreen) {
    // Tab 0's stack holds three screens.
    TwoTabs tabs(3);
    // Switching to tab 1 and back leaves tab 0's three screens in place.
    tabs.clickTab(1);
    EXPECT_EQ(tabs.bar->selectedIndex(), 1);
    tabs.clickTab(0);
    EXPECT_EQ(tabs.bar->selectedIndex(), 0);
    EXPECT_EQ(tabs.stack->viewControllers().size(), 3u);
    // A second click on the tab already selected pops its stack back to the first screen.
    tabs.clickTab(0);
    EXPECT_EQ(tabs.bar->selectedIndex(), 0);
    ASSERT_EQ(tabs.stack->viewControllers().size(), 1u);
    EXPECT_EQ(tabs.stack->topViewController()->title(), "Cat\u00e1logo");
    // The first screen is shown again, not just put on top of the stack.
    EXPECT_TRUE(tabs.stack->topViewController()->view()->isVisible());
}
