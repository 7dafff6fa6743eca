#include "EventLoop.h"
#include "FakeStreamHost.h"
#include "UserInput.h"

#include "platform/media/player/PictureInPictureWindow.h"
#include "platform/media/player/PlayerViewController.h"
#include "platform/media/player/SeekBar.h"
#include "platform/media/player/VideoView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

#include <QPointer>

#include <gtest/gtest.h>

using media::Player;
using media::PlayerViewController;
using testkit::FakeStreamHost;
using testkit::waitUntil;

namespace {

// True when the image has a pixel that is clearly not black (the test clip is colour bars).
bool hasPicture(const QImage& image) {
    if (image.isNull()) return false;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            if (qGray(image.pixel(x, y)) > 60) return true;
    return false;
}

std::unique_ptr<PlayerViewController> playerScreen(const FakeStreamHost& host) {
    auto screen = std::make_unique<PlayerViewController>();
    screen->setPlayer(std::make_shared<Player>(media::MediaItem{host.clipUrl(), {}, 0}, Player::Outputs{"libmpv", "null"}));
    screen->setAllowsPictureInPicturePlayback(true);
    screen->view()->setFrame(ui::Rect(0, 0, 480, 320));
    screen->view()->show();
    return screen;
}

}  // namespace

TEST(PlaybackTime, Formats) {
    EXPECT_EQ(media::formatPlaybackTime(0), "0:00");
    EXPECT_EQ(media::formatPlaybackTime(75.9), "1:15");
    EXPECT_EQ(media::formatPlaybackTime(3725), "1:02:05");
    EXPECT_EQ(media::formatPlaybackTime(std::numeric_limits<double>::quiet_NaN()), "--:--");
}

TEST(PlayerScreen, DrawsTheVideoAndFollowsThePlayer) {
    FakeStreamHost host;
    auto screen = playerScreen(host);
    ASSERT_NE(screen->videoView(), nullptr);
    EXPECT_FALSE(hasPicture(screen->videoView()->lastFrame()));

    screen->playPauseButton()->sendActions(ui::ControlEvent::touchUpInside);
    ASSERT_TRUE(waitUntil([&] { return hasPicture(screen->videoView()->lastFrame()); }));
    ASSERT_TRUE(waitUntil([&] { return screen->player()->currentTime() > 0.1; }));
    EXPECT_EQ(screen->playPauseButton()->currentTitle(), "❚❚");
    EXPECT_NE(screen->timeLabel()->text().find("/ 0:02"), std::string::npos) << screen->timeLabel()->text();

    screen->playPauseButton()->sendActions(ui::ControlEvent::touchUpInside);
    ASSERT_TRUE(waitUntil([&] { return !screen->player()->isPlaying(); }));
    EXPECT_EQ(screen->playPauseButton()->currentTitle(), "▶");
}

TEST(PlayerScreen, AtTheEndTheTimeReadsTheDuration) {
    FakeStreamHost host;
    auto screen = playerScreen(host);
    screen->playPauseButton()->sendActions(ui::ControlEvent::touchUpInside);
    ASSERT_TRUE(waitUntil([&] { return screen->player()->status() == Player::Status::ended; }));
    const std::string shown = screen->timeLabel()->text();
    const auto slash = shown.find(" / ");
    ASSERT_NE(slash, std::string::npos) << shown;
    EXPECT_EQ(shown.substr(0, slash), shown.substr(slash + 3)) << shown;
    EXPECT_EQ(shown.substr(slash + 3), "0:02") << shown;
    EXPECT_DOUBLE_EQ(screen->seekBar()->value(), 1.0);
    EXPECT_DOUBLE_EQ(screen->player()->currentTime(), screen->player()->duration());

    // Moving back from the end shows the position again.
    screen->player()->seek(0.5);
    ASSERT_TRUE(waitUntil([&] { return screen->player()->currentTime() < 1.0; }));
    EXPECT_EQ(screen->timeLabel()->text().substr(0, 4), "0:00") << screen->timeLabel()->text();
}

TEST(PlayerScreen, PictureInPictureTakesTheVideoAndGivesItBack) {
    FakeStreamHost host;
    auto screen = playerScreen(host);
    screen->player()->play();
    media::VideoView* video = screen->videoView();

    screen->pictureInPictureButton()->sendActions(ui::ControlEvent::touchUpInside);
    ASSERT_TRUE(screen->isPictureInPictureActive());
    media::PictureInPictureWindow* window = screen->pictureInPictureWindow();
    EXPECT_EQ(window->video(), video);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_LE(window->width(), 400);
    EXPECT_EQ(screen->videoView(), nullptr);
    // The video keeps drawing in the small window.
    ASSERT_TRUE(waitUntil([&] { return hasPicture(window->video()->lastFrame()); }));

    window->restoreButton()->sendActions(ui::ControlEvent::touchUpInside);
    EXPECT_FALSE(screen->isPictureInPictureActive());
    EXPECT_EQ(screen->videoView(), video);
    EXPECT_TRUE(screen->player()->isPlaying());
}

TEST(PlayerScreen, ClosingThePictureInPicturePauses) {
    FakeStreamHost host;
    auto screen = playerScreen(host);
    screen->player()->play();
    ASSERT_TRUE(waitUntil([&] { return screen->player()->isPlaying(); }));
    screen->startPictureInPicture();
    screen->pictureInPictureWindow()->closeButton()->sendActions(ui::ControlEvent::touchUpInside);
    EXPECT_FALSE(screen->isPictureInPictureActive());
    ASSERT_TRUE(waitUntil([&] { return !screen->player()->isPlaying(); }));
}

TEST(PlayerScreen, PictureInPictureNeedsPermission) {
    FakeStreamHost host;
    auto screen = playerScreen(host);
    screen->setAllowsPictureInPicturePlayback(false);
    EXPECT_TRUE(screen->pictureInPictureButton()->isHidden());
    screen->startPictureInPicture();
    EXPECT_FALSE(screen->isPictureInPictureActive());
}

// Once the user has left full screen, a replay stays in the window; in a window, Escape,
// Alt+Left and the mouse's back button close the player, as its close button does.
TEST(PlayerScreen, AfterLeavingFullScreenPlaybackStaysWindowedAndTheBackKeysCloseIt) {
    FakeStreamHost host;
    ui::Window window(ui::Rect(0, 0, 480, 320));
    window.setRootViewController(std::make_unique<ui::ViewController>());
    window.makeKeyAndVisible();
    ui::ViewController* root = window.rootViewController();
    const auto presentPlayer = [&] {
        auto screen = std::make_unique<PlayerViewController>();
        screen->setPlayer(std::make_shared<Player>(media::MediaItem{host.clipUrl(), {}, 0}, Player::Outputs{"libmpv", "null"}));
        screen->setEntersFullScreenWhenPlaybackBegins(true);
        return static_cast<PlayerViewController*>(root->present(std::move(screen), false));
    };
    QPointer<PlayerViewController> player = presentPlayer();
    ASSERT_TRUE(player);
    player->player()->play();
    ASSERT_TRUE(waitUntil([&] { return window.isFullScreen(); }));
    testkit::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(window.isFullScreen());
    EXPECT_EQ(root->presentedViewController(), player.data());  // Escape only left full screen

    ASSERT_TRUE(waitUntil([&] { return player->player()->status() == Player::Status::ended; }));
    player->player()->seek(0);
    player->player()->play();
    ASSERT_TRUE(waitUntil([&] { return player->player()->isPlaying(); }));
    testkit::pumpFor(std::chrono::milliseconds(300));
    EXPECT_FALSE(window.isFullScreen());

    const std::function<void()> leaves[] = {
        [&] { testkit::keyClick(window, Qt::Key_Escape); },
        [&] { testkit::keyClick(window, Qt::Key_Left, Qt::AltModifier); },
        [&] { testkit::click(window, QPoint(240, 160), Qt::BackButton); },
    };
    for (const auto& leave : leaves) {
        if (!player) player = presentPlayer();
        ASSERT_TRUE(player);
        ASSERT_EQ(root->presentedViewController(), player.data());
        leave();
        EXPECT_TRUE(waitUntil([&] { return root->presentedViewController() == nullptr; }));
        EXPECT_FALSE(window.isFullScreen());
        testkit::pumpFor(std::chrono::milliseconds(20));
        EXPECT_FALSE(player);
    }
}
