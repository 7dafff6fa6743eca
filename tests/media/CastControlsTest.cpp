#include "ChildTest.h"
#include "EventLoop.h"
#include "FakeCastReceiver.h"

#include "platform/media/cast/CastButton.h"
#include "platform/media/cast/CastContext.h"
#include "platform/media/cast/ExpandedControlsViewController.h"
#include "platform/media/cast/MiniMediaControlsView.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controllers/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QMouseEvent>

using media::CastButton;
using media::CastContext;
using testkit::FakeCastReceiver;
using testkit::waitUntil;

TEST(CastControls, TheButtonChoosesAReceiverAndStopsCasting) {
    FakeCastReceiver receiver("Salón");
    CastContext& context = CastContext::sharedInstance();
    context.discoveryScanner().deviceFound(receiver.device());

    ui::Window window(ui::Rect(0, 0, 375, 667));
    window.setRootViewController(std::make_unique<ui::ViewController>());
    window.makeKeyAndVisible();
    ui::ViewController* screen = window.rootViewController();
    auto* button = screen->view()->addSubview(std::make_unique<CastButton>(ui::Rect(0, 0, 24, 24)));
    auto* mini = screen->view()->addSubview(std::make_unique<media::MiniMediaControlsView>(ui::Rect(0, 600, 375, 44)));
    EXPECT_EQ(button->castState(), CastButton::CastState::notConnected);
    EXPECT_TRUE(mini->isHidden());

    // A click on the button opens the chooser.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(button, &press);
    QCoreApplication::sendEvent(button, &release);
    ASSERT_NE(button->chooser(), nullptr);
    EXPECT_EQ(button->chooser()->alertTitle(), "Cast to");
    ASSERT_TRUE(button->chooser()->pressAction("Salón"));
    ASSERT_TRUE(waitUntil([&] { return context.sessionManager().hasConnectedSession(); }));
    EXPECT_EQ(button->castState(), CastButton::CastState::connected);

    // The expanded controls show the receiver and what it plays.
    media::MediaQueueItem item;
    item.media.contentID = "https://cdn.host.test/v.mp4";
    item.media.metadata.title = "Piloto";
    context.sessionManager().currentSession()->remoteMediaClient()->queueLoadItems({item}, {});
    context.presentDefaultExpandedMediaControls();
    auto* expanded = dynamic_cast<media::ExpandedControlsViewController*>(window.topmostViewController());
    ASSERT_NE(expanded, nullptr);
    ASSERT_TRUE(waitUntil([&] { return expanded->titleLabel()->text() == "Piloto"; }));
    EXPECT_EQ(expanded->deviceLabel()->text(), "Casting to Salón");
    EXPECT_EQ(expanded->stateLabel()->text(), "Playing");
    EXPECT_FALSE(mini->isHidden());
    EXPECT_EQ(mini->titleLabel()->text(), "Piloto");
    expanded->playPauseButton()->sendActions(ui::ControlEvent::touchUpInside);
    ASSERT_TRUE(waitUntil([&] { return expanded->stateLabel()->text() == "Paused"; }));

    expanded->stopButton()->sendActions(ui::ControlEvent::touchUpInside);
    EXPECT_FALSE(context.sessionManager().hasConnectedSession());
    EXPECT_TRUE(mini->isHidden());
    ASSERT_TRUE(waitUntil([&] { return !receiver.applicationRunning(); }));
    context.discoveryScanner().deviceLost(receiver.device().deviceID);
}

namespace {

void clickAt(ui::View* view, QPointF point) {
    QMouseEvent press(QEvent::MouseButtonPress, point, point, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, point, point, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &press);
    QCoreApplication::sendEvent(view, &release);
}

}  // namespace

// A receiver picked in the chooser that refuses the session is named in an alert; a start the
// user stops from the chooser is no failure and shows none.
TEST(CastControls, TheChooserSaysSoWhenTheReceiverRefuses) {
    FakeCastReceiver receiver("Salón");
    receiver.setFailLaunch(true);
    CastContext& context = CastContext::sharedInstance();
    context.discoveryScanner().deviceFound(receiver.device());

    ui::Window window(ui::Rect(0, 0, 375, 667));
    window.setRootViewController(std::make_unique<ui::ViewController>());
    window.makeKeyAndVisible();
    ui::ViewController* screen = window.rootViewController();
    auto* button = screen->view()->addSubview(std::make_unique<CastButton>(ui::Rect(0, 0, 24, 24)));

    clickAt(button, QPointF(5, 5));
    ASSERT_NE(button->chooser(), nullptr);
    ASSERT_TRUE(button->chooser()->pressAction("Salón"));
    ASSERT_TRUE(waitUntil([&] { return button->failureAlert() != nullptr; }));
    EXPECT_EQ(button->failureAlert()->alertTitle(), "Could not connect");
    EXPECT_EQ(button->failureAlert()->message().rfind("Salón did not accept the connection", 0), 0u)
        << button->failureAlert()->message();
    EXPECT_EQ(window.topmostViewController(), button->failureAlert());
    EXPECT_EQ(context.sessionManager().currentSession(), nullptr);
    ASSERT_TRUE(button->failureAlert()->pressAction("OK"));
    ASSERT_TRUE(waitUntil([&] { return button->failureAlert() == nullptr && !screen->presentedViewController(); }));

    // A receiver that never answers: the user stops the start from the chooser.
    receiver.setSilent(true);
    clickAt(button, QPointF(5, 5));
    ASSERT_NE(button->chooser(), nullptr);
    ASSERT_TRUE(button->chooser()->pressAction("Salón"));
    ASSERT_TRUE(waitUntil([&] { return !screen->presentedViewController(); }));
    ASSERT_NE(context.sessionManager().currentSession(), nullptr);
    clickAt(button, QPointF(5, 5));
    QPointer<ui::AlertController> stopping = button->chooser();
    ASSERT_NE(stopping, nullptr);
    ASSERT_TRUE(stopping->pressAction("Stop casting"));
    // The chooser is gone, and with it any alert that would follow it.
    ASSERT_TRUE(waitUntil([&] { return stopping.isNull(); }));
    EXPECT_EQ(context.sessionManager().currentSession(), nullptr);
    ASSERT_TRUE(testkit::mainQueuePassed());
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    EXPECT_EQ(button->failureAlert(), nullptr);
    context.discoveryScanner().deviceLost(receiver.device().deviceID);
}

namespace {

constexpr const char* kCastExitChild = "TREVANTO_CAST_EXIT_CHILD";

}  // namespace

// The child of the test below: casts to a fake receiver, then the event loop ends as the app's
// does when its window closes, and the process exits.
TEST(CastExitChild, CastsThenQuits) {
    if (!std::getenv(kCastExitChild)) GTEST_SKIP() << "run by AnExitWhileCastingClosesTheConnectionFirst";
    FakeCastReceiver receiver("Salón");
    auto& manager = CastContext::sharedInstance().sessionManager();
    ASSERT_TRUE(manager.startSession(std::make_shared<media::CastDevice>(receiver.device())));
    ASSERT_TRUE(waitUntil([&] { return manager.hasConnectedSession(); }));
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    QCoreApplication::exec();
    // The receiver hears the sender leave: its connection closed as the loop ended, and the
    // receiver's application goes on playing.
    ASSERT_TRUE(waitUntil([&] {
        const auto journal = receiver.journal();
        return std::find(journal.begin(), journal.end(), "disconnected") != journal.end();
    }));
    std::cout << "left the receiver; application running: " << receiver.applicationRunning() << std::endl;
}

// At the end of a process that was casting, the connection to the receiver is closed before
// Qt's network and TLS parts are gone: no "No TLS backend is available", no timers started
// without an event loop, on the console.
TEST(CastControls, AnExitWhileCastingClosesTheConnectionFirst) {
    const testkit::ChildEnd end =
        testkit::runChildTest("CastExitChild.CastsThenQuits", {{kCastExitChild, "1"}}, std::chrono::seconds(60));
    ASSERT_TRUE(end.ended) << end.output;
    EXPECT_EQ(end.exitStatus, 0) << end.output;
    EXPECT_NE(end.output.find("left the receiver; application running: 1"), std::string::npos) << end.output;
    for (const char* line : {"No TLS backend", "QObject::startTimer", "QObject::killTimer", "QSocketNotifier"})
        EXPECT_EQ(end.output.find(line), std::string::npos) << line << "\n" << end.output;
}
