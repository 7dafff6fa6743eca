// Pictures of the player with a stream and of the Cast device list with two receivers. They
// go to $TREVANTO_SCREENSHOTS_DIR when it is set (docs/screenshots), else to the test folder.

#include "EventLoop.h"
#include "FakeStreamHost.h"

#include "platform/media/player/PlayerViewController.h"
#include "platform/media/player/VideoView.h"
#include "platform/ui/core/AnimationClock.h"
#include "platform/ui/controllers/Render.h"
#include "platform/ui/controllers/Window.h"
#include "playback/CustomAVPlayerViewController.h"
#include "playback/GoogleCastTableViewController.h"
#include "Screenshots.h"

#include <gtest/gtest.h>

namespace {

// Looks at every fifth pixel across and down, so a 667x375 image gives 134 columns by 75 rows, and
// returns true at the first one whose gray level is strictly between 80 and 250. An image of only
// near-black or near-white pixels counts as having no picture.
bool hasPicture(const QImage& image) {
    for (int y = 0; y < image.height(); y += 5)
        for (int x = 0; x < image.width(); x += 5)
            if (qGray(image.pixel(x, y)) > 80 && qGray(image.pixel(x, y)) < 250) return true;
    return false;
}

}  // namespace

TEST(Screenshots, PlayerWithAStream) {
    testkit::FakeStreamHost host;
    ui::Window window(ui::Rect(0, 0, 667, 375));
    window.setRootViewController(std::make_unique<ui::ViewController>());
    window.makeKeyAndVisible();
    auto player = std::make_unique<CustomAVPlayerViewController>();
    // The outputs are libmpv drawing and null sound, so the test draws frames and plays no audio.
    player->setPlayer(std::make_shared<media::Player>(media::MediaItem{host.clipUrl(), {}, 0},
                                                      media::Player::Outputs{"libmpv", "null"}));
    player->setAllowsPictureInPicturePlayback(true);
    media::NowPlaying episode;
    episode.series = "El camino de Buenos Aires";
    episode.season = 3;
    episode.episode = 1;
    episode.title = "Fuegos artificiales";
    player->setNowPlaying(episode);
    // Kept before the move, because present takes the unique_ptr and leaves player empty.
    CustomAVPlayerViewController* shown = player.get();
    window.rootViewController()->present(std::move(player), false);
    shown->player()->play();
    // Waits for more than 0.6 s of play so a decoded frame is on screen, and the pause then holds
    // that frame still for the render.
    ASSERT_TRUE(testkit::waitUntil([&] { return shown->player()->currentTime() > 0.6; }));
    shown->player()->pause();
    ASSERT_TRUE(testkit::waitUntil([&] { return !shown->player()->isPlaying(); }));
    testkit::pumpFor(std::chrono::milliseconds(100));
    const std::string path = testkit::screenshotPath("player.png");
    ASSERT_TRUE(ui::renderToPng(*shown, path));
    // A black video area alone fails here, since it needs some mid-gray pixels.
    EXPECT_TRUE(hasPicture(QImage(QString::fromStdString(path))));
}

TEST(Screenshots, CastDeviceListWithTwoReceivers) {
    GoogleCastTableViewController list;
    list.view()->setFrame(ui::Rect(0, 0, 320, 200));
    list.deviceScanner->deviceFound({"fake-1", "Salón", "Chromecast", "127.0.0.1", 8009});
    list.deviceScanner->deviceFound({"fake-2", "Dormitorio", "Chromecast", "127.0.0.1", 8010});
    // The frame is set again after the devices arrive, so the view takes the preferred size the
    // two rows give.
    list.view()->setFrame(ui::Rect(0, 0, list.preferredContentSize().width(), list.preferredContentSize().height()));
    list.view()->show();
    // The rows slide in; the picture shows them in place.
    ui::AnimationClock::shared().finishAll();
    testkit::pumpFor(std::chrono::milliseconds(50));
    const std::string path = testkit::screenshotPath("cast-devices.png");
    ASSERT_TRUE(ui::renderToPng(list, path, 2));
    // Only checks that the file loads as an image, not what it shows.
    EXPECT_FALSE(QImage(QString::fromStdString(path)).isNull());
}
