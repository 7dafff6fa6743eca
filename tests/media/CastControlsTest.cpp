#include "EventLoop.h"
#include "FakeCastReceiver.h"

#include "platform/media/cast/CastButton.h"
#include "platform/media/cast/CastContext.h"
#include "platform/media/cast/ExpandedControlsViewController.h"
#include "platform/media/cast/MiniMediaControlsView.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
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
