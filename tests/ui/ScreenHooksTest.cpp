#include "EventLoop.h"
#include "UiScopes.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/view/GestureRecognizer.h"
#include "platform/ui/core/Keyboard.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/PaintWatch.h"
#include "platform/ui/controllers/ResizeHold.h"
#include "platform/ui/controls/ProgressView.h"
#include "platform/ui/controllers/Render.h"
#include "platform/ui/controllers/TableViewController.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/controllers/Window.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace {

// A device list that reports the height it needs, as the Cast screen does after layout.
class DeviceList : public ui::TableViewController {
public:
    int devices = 0;
    int layouts = 0;
    void viewDidLoad() override {
        tableView()->registerClass<ui::TableViewCell>("cell");
        tableView()->setContentInset({20, 0, 0, 0});
    }
    int numberOfRowsInSection(ui::TableView&, int) override { return devices; }
    ui::TableViewCell* cellForRowAt(ui::TableView& t, ui::IndexPath p) override { return t.dequeueReusableCell("cell", p); }
    std::optional<double> heightForHeaderInSection(ui::TableView&, int) override { return devices ? 18 : 1e-300; }
    void viewDidLayoutSubviews() override {
        ++layouts;
        ui::TableView& table = *tableView();
        double height = table.contentInset().top;
        for (int s = 0; s < table.numberOfSections(); ++s) {
            height += table.rectForHeaderInSection(s).height() + table.rectForFooterInSection(s).height();
            for (int r = 0; r < table.numberOfRowsInSection(s); ++r) height += table.rectForRow({s, r})->height();
        }
        setPreferredContentSize(ui::Size(320, std::min(height, 400.0)));
    }
};

void press(QWidget* target, QPointF at, QEvent::Type type) {
    QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

void click(QWidget* target, QPointF from, QPointF to) {
    press(target, from, QEvent::MouseButtonPress);
    press(target, to, QEvent::MouseButtonRelease);
}

}  // namespace

TEST(ScreenHooks, LayoutCallsAndPreferredContentSize) {
    testkit::ManualClock clock;
    ui::Window window;
    window.setRootViewController(std::make_unique<ui::ViewController>());
    window.makeKeyAndVisible();
    auto list = std::make_unique<DeviceList>();
    list->setModalPresentationStyle(ui::ModalPresentationStyle::formSheet);
    DeviceList* screen = list.get();
    window.rootViewController()->present(std::move(list), false);
    EXPECT_GT(screen->layouts, 0);
    // Empty: the top inset and an (effectively) zero header.
    EXPECT_EQ(screen->preferredContentSize(), ui::Size(320, 20));
    EXPECT_EQ(screen->view()->frame().size(), ui::Size(320, 20));
    EXPECT_NEAR(screen->view()->frame().center().x(), window.bounds().center().x(), 0.5);

    // One device: 20 + 18 + 44; a layout pass after setNeedsLayout reports it, and the panel follows.
    screen->devices = 1;
    screen->tableView()->reloadData();
    const int before = screen->layouts;
    screen->tableView()->setNeedsLayout();
    screen->tableView()->layoutIfNeeded();
    EXPECT_GT(screen->layouts, before);
    EXPECT_EQ(screen->preferredContentSize(), ui::Size(320, 82));
    EXPECT_EQ(screen->view()->frame().size(), ui::Size(320, 82));
    // Many devices: capped at 400 points.
    screen->devices = 30;
    screen->tableView()->reloadData();
    screen->tableView()->setNeedsLayout();
    screen->tableView()->layoutIfNeeded();
    EXPECT_EQ(screen->preferredContentSize(), ui::Size(320, 400));
}

TEST(ScreenHooks, TouchBesideTheFieldsReachesTheScreenAndEndsEditing) {
    struct Login : ui::ViewController {
        ui::TextField* user = nullptr;
        ui::Label* caption = nullptr;
        ui::Button* button = nullptr;
        std::vector<ui::Point> touches;
        void viewDidLoad() override {
            user = view()->addSubview(std::make_unique<ui::TextField>(ui::Rect(20, 100, 300, 40)));
            caption = view()->addSubview(std::make_unique<ui::Label>(ui::Rect(20, 200, 300, 30)));
            button = view()->addSubview(std::make_unique<ui::Button>(ui::Rect(20, 300, 300, 44)));
        }
        void touchesBegan(const std::vector<ui::Point>& at) override {
            touches.insert(touches.end(), at.begin(), at.end());
            view()->endEditing(true);
        }
    };
    ui::Window window;
    window.setRootViewController(std::make_unique<Login>());
    window.makeKeyAndVisible();
    auto* login = static_cast<Login*>(window.rootViewController());
    ASSERT_TRUE(login->user->becomeFirstResponder());
    // A press on the button is the button's.
    click(login->button, {10, 10}, {10, 10});
    EXPECT_TRUE(login->touches.empty());
    EXPECT_TRUE(login->user->isEditing());
    // A press on a label comes up to the root view: the screen hears it and the field stops editing.
    press(login->caption, {5, 5}, QEvent::MouseButtonPress);
    ASSERT_EQ(login->touches.size(), 1u);
    EXPECT_EQ(login->touches[0], ui::Point(25, 205));
    EXPECT_FALSE(login->user->isEditing());
}

TEST(ScreenHooks, KeyboardFrameChangeIsPostedAndRead) {
    std::vector<ui::KeyboardFrameChange> heard;
    int empty = 0;
    auto token = NotificationCenter::defaultCenter().addObserver(
        ui::keyboardWillChangeFrameNotification, [&](const std::any& object) {
            if (auto change = ui::keyboardFrameChange(object)) heard.push_back(*change);
            else ++empty;
        });
    ui::postKeyboardWillChangeFrame({ui::Rect(0, 367, 375, 300), 0.25, 7ul});
    NotificationCenter::defaultCenter().post(ui::keyboardWillChangeFrameNotification);
    NotificationCenter::defaultCenter().removeObserver(token);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(empty, 1);  // no user info: nothing to read
    EXPECT_EQ(heard[0].endFrame, ui::Rect(0, 367, 375, 300));
    EXPECT_EQ(heard[0].animationDuration, 0.25);
    EXPECT_EQ(heard[0].animationCurve, 7ul);

    // Leaving: the top at or below the screen's bottom (667 points on the phone).
    EXPECT_FALSE(ui::keyboardIsLeaving(ui::Rect(0, 367, 375, 300)));
    EXPECT_TRUE(ui::keyboardIsLeaving(ui::Rect(0, 667, 375, 300)));
    EXPECT_TRUE(ui::keyboardIsLeaving(ui::Rect(0, 700, 375, 300)));

    // Raw option values: the curve lives in bits 16 to 19.
    struct Case {
        unsigned long raw;
        ui::Curve curve;
        bool interaction;
    };
    for (const Case& c : {Case{0, ui::Curve::easeInOut, false}, Case{7, ui::Curve::easeInOut, true},
                          Case{0x10000, ui::Curve::easeIn, false}, Case{0x20000, ui::Curve::easeOut, false},
                          Case{0x30002, ui::Curve::linear, true}}) {
        const auto options = ui::AnimationOptions::fromRawValue(c.raw);
        EXPECT_EQ(options.curve, c.curve) << c.raw;
        EXPECT_EQ(options.allowUserInteraction, c.interaction) << c.raw;
    }
}

TEST(ScreenHooks, ApplicationStateChangesArePosted) {
    auto& app = ui::Application::shared();
    std::vector<std::string> heard;
    std::vector<NotificationCenter::Token> tokens;
    for (const char* name : {ui::applicationDidBecomeActiveNotification, ui::applicationWillResignActiveNotification,
                             ui::applicationDidEnterBackgroundNotification,
                             ui::applicationWillEnterForegroundNotification})
        tokens.push_back(NotificationCenter::defaultCenter().addObserver(name, [&heard, name](const std::any&) {
            heard.push_back(name);
        }));
    app.setApplicationState(ui::Application::State::active);
    heard.clear();
    app.setApplicationState(ui::Application::State::background);
    app.setApplicationState(ui::Application::State::active);
    app.setApplicationState(ui::Application::State::active);  // no change: nothing posted
    for (auto t : tokens) NotificationCenter::defaultCenter().removeObserver(t);
    EXPECT_EQ(heard, (std::vector<std::string>{"UIApplicationWillResignActiveNotification",
                                               "UIApplicationDidEnterBackgroundNotification",
                                               "UIApplicationWillEnterForegroundNotification",
                                               "UIApplicationDidBecomeActiveNotification"}));
}

TEST(ScreenHooks, BundleIdentifierScaleAndLayoutDirection) {
    EXPECT_FALSE(ui::Bundle::main().bundleIdentifier().empty());
    EXPECT_EQ(ui::Bundle::main().infoValue("CFBundleIdentifier"), ui::Bundle::main().bundleIdentifier());
    EXPECT_EQ(ui::DeviceProfile::current().scale, 2);
    EXPECT_EQ(ui::Application::shared().userInterfaceLayoutDirection(), ui::LayoutDirection::leftToRight);
    ui::ProgressView bar(ui::Rect(0, 0, 100, 4));
    bar.setProgressTintColor(Qt::green);
    bar.setTrackTintColor(Qt::gray);
    bar.setProgress(0.3);
    EXPECT_EQ(ui::renderToImage(bar).pixelColor(5, 2), QColor(Qt::green));
    {
        ui::DeviceProfile rtl = ui::DeviceProfile::phone();
        rtl.layoutDirection = ui::LayoutDirection::rightToLeft;
        rtl.scale = 3;
        testkit::DeviceProfileScope scope(rtl);
        EXPECT_EQ(ui::Application::shared().userInterfaceLayoutDirection(), ui::LayoutDirection::rightToLeft);
        EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
        EXPECT_EQ(ui::DeviceProfile::current().scale, 3);
        // The bar fills from the right.
        ui::ProgressView mirrored(ui::Rect(0, 0, 100, 4));
        mirrored.setProgressTintColor(Qt::green);
        mirrored.setTrackTintColor(Qt::gray);
        mirrored.setProgress(0.3);
        const QImage picture = ui::renderToImage(mirrored);
        EXPECT_EQ(picture.pixelColor(95, 2), QColor(Qt::green));
        EXPECT_EQ(picture.pixelColor(5, 2), QColor(Qt::gray));
    }
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
}

TEST(ScreenHooks, AnimatedPresentAndDismissRunOnTheClock) {
    struct Screen : ui::ViewController {
        std::vector<std::string>* journal = nullptr;
        std::string name;
        void viewWillAppear(bool) override { journal->push_back(name + ".willAppear"); }
        void viewDidAppear(bool) override { journal->push_back(name + ".didAppear"); }
        void viewWillDisappear(bool) override { journal->push_back(name + ".willDisappear"); }
        void viewDidDisappear(bool) override { journal->push_back(name + ".didDisappear"); }
    };
    testkit::ManualClock clock;
    std::vector<std::string> journal;
    ui::Window window;
    auto root = std::make_unique<Screen>();
    root->journal = &journal;
    root->name = "login";
    Screen* login = root.get();
    window.setRootViewController(std::move(root));
    window.makeKeyAndVisible();
    journal.clear();

    auto next = std::make_unique<Screen>();
    next->journal = &journal;
    next->name = "registro";
    Screen* registro = next.get();
    bool presented = false;
    login->present(std::move(next), true, [&] { presented = true; });
    EXPECT_EQ(login->presentedViewController(), registro);
    EXPECT_TRUE(registro->isBeingPresented());
    EXPECT_FALSE(presented);
    EXPECT_EQ(journal, (std::vector<std::string>{"login.willDisappear", "registro.willAppear"}));
    // It comes up from the bottom.
    EXPECT_EQ(registro->view()->frame(), window.bounds());
    EXPECT_GE(registro->view()->presentationFrame().top(), window.bounds().height() - 1);
    clock->advance(std::chrono::milliseconds(150));
    EXPECT_GT(registro->view()->presentationFrame().top(), 0);
    EXPECT_LT(registro->view()->presentationFrame().top(), window.bounds().height());
    clock->advance(std::chrono::milliseconds(200));
    EXPECT_TRUE(presented);
    EXPECT_FALSE(registro->isBeingPresented());
    EXPECT_EQ(registro->view()->presentationFrame(), window.bounds());
    EXPECT_EQ(journal, (std::vector<std::string>{"login.willDisappear", "registro.willAppear", "registro.didAppear",
                                                 "login.didDisappear"}));

    journal.clear();
    bool dismissed = false;
    registro->dismiss(true, [&] { dismissed = true; });
    EXPECT_FALSE(dismissed);
    EXPECT_EQ(login->presentedViewController(), registro);  // until it has gone
    clock->advance(std::chrono::milliseconds(350));
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(login->presentedViewController(), nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"registro.willDisappear", "login.willAppear",
                                                 "registro.didDisappear", "login.didAppear"}));
    // Not animated: done at once.
    bool now = false;
    login->present(std::make_unique<ui::ViewController>(), false, [&] { now = true; });
    EXPECT_TRUE(now);
    now = false;
    login->dismiss(false, [&] { now = true; });
    EXPECT_TRUE(now);
    EXPECT_EQ(login->presentedViewController(), nullptr);
}

// A window waits for its new size before it draws again when it enters or leaves full screen
// (PlayerScreen.FullScreenChangesDrawTheirFirstFrameAtTheNewSize); one whose size the change
// keeps is never left without frames: one that has the screen's size draws on at once as it
// enters, and when the window system keeps its size as it leaves, it draws again after the
// longest wait.
TEST(ScreenHooks, FullScreenChangesThatKeepTheSizeKeepDrawing) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    ui::Window window(ui::Rect(0, 0, screen.width(), screen.height()));
    window.setRootViewController(std::make_unique<ui::ViewController>());
    auto* label =
        window.rootViewController()->view()->addSubview(std::make_unique<ui::Label>(ui::Rect(10, 10, 200, 30)));
    window.makeKeyAndVisible();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    bool drawn = false;
    const auto change = [&](const char* text) {
        drawn = false;
        label->setText(text);
        ui::whenNextPaintedInside(window, [&drawn] { drawn = true; });
    };

    window.showFullScreen();
    change("entered");
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(drawn);
    EXPECT_TRUE(window.isFullScreen());

    window.showNormal();
    change("left");
    EXPECT_TRUE(testkit::waitUntil([&] { return drawn; }));
    EXPECT_FALSE(window.isFullScreen());
    EXPECT_EQ(window.size(), screen.size());
    EXPECT_TRUE(window.updatesEnabled());
}

// Entering full screen on a loaded machine: the window system shows the window's last frame in
// the corner of the new size until the window draws again. The hold draws the window black at
// once, so black is what shows, and its first frame at the new size is its own, uncovered. (The
// offscreen platform resizes a window within showFullScreen, so the hold is driven here as the
// window drives it.)
TEST(ScreenHooks, AHeldWindowDrawsBlackAtOnceThenItsOwnFrameAtItsNewSize) {
    const QSize phone(375, 560);
    const QSize full(800, 600);
    ui::Window window(ui::Rect(0, 0, phone.width(), phone.height()));
    window.setRootViewController(std::make_unique<ui::ViewController>());
    window.rootViewController()->view()->addSubview(std::make_unique<ui::Label>(ui::Rect(10, 10, 200, 30)));
    window.makeKeyAndVisible();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    testkit::pumpFor(std::chrono::milliseconds(50));

    // Every paint of a widget of the window: the window's size then, and whether black covered it.
    struct Paint {
        QSize window;
        bool covered;
    };
    struct Recorder : QObject {
        QWidget* window = nullptr;
        std::vector<Paint> paints;
        bool eventFilter(QObject* watched, QEvent* event) override {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (event->type() == QEvent::Paint && widget && widget->window() == window) {
                auto* cover = window->findChild<QWidget*>(ui::ResizeHold::kCoverName);
                paints.push_back({window->size(), cover && cover->isVisible()});
            }
            return false;
        }
    } recorder;
    recorder.window = &window;
    qApp->installEventFilter(&recorder);
    ui::ResizeHold hold(window);
    hold.hold(phone);
    // Drawn black at its next paint, before the window system's new size comes.
    ASSERT_TRUE(testkit::waitUntil([&] { return !recorder.paints.empty(); }));
    for (const Paint& paint : recorder.paints) {
        EXPECT_EQ(paint.window, phone);
        EXPECT_TRUE(paint.covered);
    }
    const std::size_t black = recorder.paints.size();
    window.resize(full);
    hold.resized(full);
    EXPECT_TRUE(testkit::waitUntil([&] { return recorder.paints.size() > black; }));
    qApp->removeEventFilter(&recorder);
    EXPECT_FALSE(hold.isHolding());
    for (std::size_t i = black; i < recorder.paints.size(); ++i) {
        EXPECT_EQ(recorder.paints[i].window, full);
        EXPECT_FALSE(recorder.paints[i].covered);
    }
}

// A window that goes full screen as it is first mapped gets from Qt the resize event of the
// window system's first answer, which still says the old size, though the window has the
// screen's by then, and no other: the window and its screens are laid out for the size it has.
TEST(ScreenHooks, AResizeEventOlderThanTheWindowsSizeLaysItOutForTheSizeItHas) {
    const QSize old(640, 400);
    const QSize full(1024, 768);
    ui::Window window(ui::Rect(0, 0, old.width(), old.height()));
    window.setRootViewController(std::make_unique<ui::ViewController>());
    window.makeKeyAndVisible();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ui::View* root = window.rootViewController()->view();
    ASSERT_EQ(root->size(), old);
    // The widget takes the new size without an event of its own (a hidden widget's resize
    // waits for its next show), then the stale event comes.
    window.QWidget::setVisible(false);
    window.resize(full);
    QResizeEvent stale(old, old);
    QCoreApplication::sendEvent(&window, &stale);
    EXPECT_EQ(window.frame().size(), ui::Size(full.width(), full.height()));
    EXPECT_EQ(root->size(), full);
}

// A window not shown yet leaves its root's view unmade: a root replaced before the window shows
// (the launch's login, when a session was saved) never makes it. The root the window shows
// with has its view in the window, filling it, and appears.
TEST(ScreenHooks, AHiddenWindowMakesItsRootsViewOnlyWhenItShows) {
    struct Root : ui::ViewController {
        int appeared = 0;
        void viewDidAppear(bool animated) override {
            ui::ViewController::viewDidAppear(animated);
            ++appeared;
        }
    };
    ui::Window window(ui::Rect(0, 0, 320, 480));
    auto first = std::make_unique<Root>();
    QPointer<Root> replaced = first.get();
    window.setRootViewController(std::move(first));
    auto second = std::make_unique<Root>();
    Root* shown = second.get();
    window.setRootViewController(std::move(second));
    ASSERT_TRUE(replaced);
    EXPECT_FALSE(replaced->isViewLoaded());
    EXPECT_FALSE(shown->isViewLoaded());

    window.makeKeyAndVisible();
    ASSERT_TRUE(shown->isViewLoaded());
    EXPECT_EQ(shown->view()->parentWidget(), &window);
    EXPECT_TRUE(shown->view()->isVisible());
    EXPECT_EQ(shown->view()->frame(), window.bounds());
    EXPECT_EQ(shown->appeared, 1);
    EXPECT_FALSE(replaced && replaced->isViewLoaded());

    // Once shown, a new root's view comes at once.
    auto third = std::make_unique<Root>();
    Root* next = third.get();
    window.setRootViewController(std::move(third));
    ASSERT_TRUE(next->isViewLoaded());
    EXPECT_EQ(next->view()->parentWidget(), &window);
    EXPECT_EQ(next->appeared, 1);
}

// Work for after a window's first frame: held while the shown window has not drawn, run on the
// main queue after that frame; at once once it has drawn, and at once for a window not shown.
// A shown window that never draws (the window system has it minimised) lets it go after the
// wait's limit.
TEST(ScreenHooks, WorkForAfterTheFirstFrameComesAfterItOrAtOnce) {
    std::vector<std::string> order;
    {
        ui::Window window(ui::Rect(0, 0, 320, 480));
        window.setRootViewController(std::make_unique<ui::ViewController>());
        window.makeKeyAndVisible();
        ui::whenNextPaintedInside(window, [&] { order.push_back("painted"); });
        window.afterFirstFrame([&] { order.push_back("after"); });
        EXPECT_TRUE(order.empty());
        EXPECT_FALSE(window.hasDrawnFirstFrame());
        ASSERT_TRUE(testkit::waitUntil([&] { return order.size() == 2; }));
        EXPECT_EQ(order, (std::vector<std::string>{"painted", "after"}));
        EXPECT_TRUE(window.hasDrawnFirstFrame());

        window.afterFirstFrame([&] { order.push_back("drawn"); });
        EXPECT_EQ(order.back(), "drawn");
    }

    ui::Window hidden(ui::Rect(0, 0, 320, 480));
    bool ran = false;
    hidden.afterFirstFrame([&] { ran = true; });
    EXPECT_TRUE(ran);

    ui::Window undrawn(ui::Rect(0, 0, 320, 480));
    undrawn.setRootViewController(std::make_unique<ui::ViewController>());
    undrawn.setUpdatesEnabled(false);
    undrawn.makeKeyAndVisible();
    std::optional<std::chrono::steady_clock::time_point> ranAt;
    const auto asked = std::chrono::steady_clock::now();
    undrawn.afterFirstFrame([&] { ranAt = std::chrono::steady_clock::now(); });
    EXPECT_FALSE(ranAt.has_value());
    ASSERT_TRUE(testkit::waitUntil([&] { return ranAt.has_value(); }));
    EXPECT_GE(*ranAt - asked, ui::Window::kFirstFrameWaitLimit);
    EXPECT_FALSE(undrawn.hasDrawnFirstFrame());
}

TEST(Gestures, TapOnASectionHeaderAndSwipesByDirection) {
    ui::View root(ui::Rect(0, 0, 375, 667));
    auto* header = root.addSubview(std::make_unique<ui::View>(ui::Rect(0, 0, 375, 30)));
    header->setTag(3);
    auto* title = header->addSubview(std::make_unique<ui::Label>(ui::Rect(5, 3, 370, 27)));
    std::vector<int> tapped;
    header->addGestureRecognizer(std::make_unique<ui::TapGestureRecognizer>([&](ui::GestureRecognizer& g) {
        tapped.push_back(g.view()->tag());
    }));
    ASSERT_EQ(header->gestureRecognizers().size(), 1u);
    click(title, {10, 10}, {12, 11});  // lands on the label and comes up to the header
    EXPECT_EQ(tapped, std::vector<int>{3});
    click(header, {10, 10}, {100, 10});  // moved too far: no tap
    EXPECT_EQ(tapped.size(), 1u);

    std::vector<std::string> swipes;
    root.addGestureRecognizer(std::make_unique<ui::SwipeGestureRecognizer>(
        ui::SwipeDirection::right, [&](ui::GestureRecognizer&) { swipes.push_back("right"); }));
    root.addGestureRecognizer(std::make_unique<ui::SwipeGestureRecognizer>(
        ui::SwipeDirection::left, [&](ui::GestureRecognizer& g) {
            swipes.push_back("left");
            EXPECT_EQ(g.state(), ui::GestureRecognizer::State::ended);
            EXPECT_EQ(g.location(), ui::Point(60, 305));
        }));
    click(&root, {300, 300}, {60, 305});
    click(&root, {60, 300}, {300, 290});
    click(&root, {60, 300}, {80, 300});   // too short
    click(&root, {100, 100}, {100, 400}); // down: neither
    EXPECT_EQ(swipes, (std::vector<std::string>{"left", "right"}));
}
