// The player screen on a machine where libmpv cannot be loaded: it says so and can be left.
#include "ChildTest.h"
#include "EventLoop.h"
#include "LibraryLoadFailure.h"
#include "UserInput.h"

#include "platform/media/player/PlayerUnavailableNote.h"
#include "platform/media/player/PlayerViewController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controllers/Window.h"

#include <QPointer>

#include <gtest/gtest.h>

#include <cstdlib>

using media::Player;
using media::PlayerViewController;

namespace {

constexpr const char* kChildVariable = "TREVANTO_TEST_PLAYER_UNAVAILABLE_CHILD";

// The labels of `root` that show `text` and can be seen whole (inside the root).
int shownLabels(ui::View& root, const std::string& text) {
    int count = 0;
    for (ui::Label* label : root.findChildren<ui::Label*>()) {
        const QRect area(label->mapTo(&root, QPoint(0, 0)), label->size());
        if (label->text() == text && label->isVisibleTo(&root) && !area.isEmpty() && root.rect().contains(area)) ++count;
    }
    return count;
}

}  // namespace

// libmpv stays loaded once loaded, so the machine without it is a process of its own.
TEST(PlayerUnavailable, WithoutLibmpvThePlayerScreenSaysSoAndCanBeLeft) {
    // Where libmpv loads, the screen says nothing of the kind.
    PlayerViewController working;
    working.setPlayer(std::make_shared<Player>(media::MediaItem{"http://127.0.0.1:9/clip.mp4", {}, 0},
                                               Player::Outputs{"libmpv", "null"}));
    working.view()->setFrame(ui::Rect(0, 0, 480, 320));
    working.view()->show();
    ASSERT_TRUE(working.player()->isValid());
    EXPECT_EQ(shownLabels(*working.view(), media::kPlayerUnavailableText), 0);

    const testkit::ChildEnd end =
        testkit::runChildTest("PlayerUnavailableChild.*", {{kChildVariable, "1"}}, std::chrono::seconds(60));
    ASSERT_TRUE(end.ended) << end.output;
    EXPECT_EQ(end.exitStatus, 0) << end.output;
    EXPECT_NE(end.output.find("[  PASSED  ] 1 test"), std::string::npos) << end.output;
    // The console lines stay: which library, and that there is no player.
    EXPECT_NE(end.output.find("cannot load libmpv"), std::string::npos) << end.output;
    EXPECT_NE(end.output.find("cannot create the player"), std::string::npos) << end.output;
}

TEST(PlayerUnavailableChild, TheScreenSaysThePlayerIsMissingAndItsCloseButtonLeavesIt) {
    if (!std::getenv(kChildVariable)) GTEST_SKIP() << "run by PlayerUnavailable in a process of its own";
    testkit::LibmpvMissing missing;
    ui::Window window(ui::Rect(0, 0, 480, 320));
    window.setRootViewController(std::make_unique<ui::ViewController>());
    window.makeKeyAndVisible();
    ui::ViewController* root = window.rootViewController();

    auto screen = std::make_unique<PlayerViewController>();
    screen->setPlayer(std::make_shared<Player>(media::MediaItem{"http://127.0.0.1:9/clip.mp4", {}, 0},
                                               Player::Outputs{"libmpv", "null"}));
    ASSERT_FALSE(screen->player()->isValid());
    QPointer<PlayerViewController> player = static_cast<PlayerViewController*>(root->present(std::move(screen), false));
    ASSERT_TRUE(player);
    ASSERT_TRUE(testkit::waitUntil([&] { return shownLabels(*player->view(), media::kPlayerUnavailableText) == 1; }));
    // Play does nothing and says nothing more.
    player->playPauseButton()->sendActions(ui::ControlEvent::touchUpInside);
    EXPECT_EQ(shownLabels(*player->view(), media::kPlayerUnavailableText), 1);

    player->closeButton()->sendActions(ui::ControlEvent::touchUpInside);
    EXPECT_TRUE(testkit::waitUntil([&] { return root->presentedViewController() == nullptr; }));
}
