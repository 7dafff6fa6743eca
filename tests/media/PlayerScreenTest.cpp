/*
 * These tests cover the player screen, a PlayerViewController around a Player that streams a short
 * clip from a local FakeStreamHost. Each test drives the screen as a user would, through button
 * actions, key clicks and mouse clicks. Because the player answers asynchronously, the tests then
 * poll with waitUntil until its state, labels and drawn frames catch up. hasPicture judges drawn
 * frames, and playerScreen builds the common 480×320 screen. During full-screen changes,
 * FrameRecorder watches every paint in the window and notes the widths of the two bars.
 */
#include "EventLoop.h"
#include "FakeStreamHost.h"
#include "UserInput.h"

#include "platform/media/player/PictureInPictureWindow.h"
#include "platform/media/player/PlayerViewController.h"
#include "platform/media/player/SeekBar.h"
#include "platform/media/player/VideoView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/accessibility/Accessibility.h"
#include "platform/ui/controllers/ResizeHold.h"
#include "platform/ui/controllers/Window.h"

#include <QAccessible>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

using media::Player;
using media::PlayerViewController;
using testkit::FakeStreamHost;
using testkit::waitUntil;

namespace {

// True when the image has a pixel that is clearly not black (the test clip is colour bars).
bool hasPicture(const QImage& image) {
    // A null image means no frame has been drawn yet, so it counts as no picture, just like an
    // all-black one.
    if (image.isNull()) return false;
    // Only every 7th pixel in each direction is sampled: for a 480×320 frame that is 69 × 46 =
    // 3174 pixels. A grey level above 60 out of 255 cannot come from black.
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            if (qGray(image.pixel(x, y)) > 60) return true;
    return false;
}

// The caller owns the screen. Each test declares its host before the screen, so the screen and its
// player are destroyed first while the host is still serving.
std::unique_ptr<PlayerViewController> playerScreen(const FakeStreamHost& host) {
    auto screen = std::make_unique<PlayerViewController>();
    screen->setPlayer(std::make_shared<Player>(media::MediaItem{host.clipUrl(), {}, 0}, Player::Outputs{"libmpv", "null"}));
    screen->setAllowsPictureInPicturePlayback(true);
    screen->view()->setFrame(ui::Rect(0, 0, 480, 320));
    screen->view()->show();
    return screen;
}

}  // namespace

// Seconds are cut, not rounded: 75.9 shows 1:15. Hours appear only from 3600 on, and then the
// minutes get two digits: 3725 is 1:02:05. A NaN time, which is unknown, shows dashes.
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

    // The same button both starts and pauses playback, and its title flips between the pause and
    // play symbols.
    screen->playPauseButton()->sendActions(ui::ControlEvent::touchUpInside);
    ASSERT_TRUE(waitUntil([&] { return hasPicture(screen->videoView()->lastFrame()); }));
    ASSERT_TRUE(waitUntil([&] { return screen->player()->currentTime() > 0.1; }));
    EXPECT_EQ(screen->playPauseButton()->currentTitle(), "❚❚");
    // The clip lasts two seconds, so the duration half of the label reads 0:02.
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
    // At the end, the position half of the label must equal the duration half. The seek bar must
    // be exactly at 1.0, and currentTime must equal duration exactly, not merely be close to it.
    EXPECT_EQ(shown.substr(0, slash), shown.substr(slash + 3)) << shown;
    EXPECT_EQ(shown.substr(slash + 3), "0:02") << shown;
    EXPECT_DOUBLE_EQ(screen->seekBar()->value(), 1.0);
    EXPECT_DOUBLE_EQ(screen->player()->currentTime(), screen->player()->duration());

    // Moving back from the end shows the position again (the time follows a few times a second).
    screen->player()->seek(0.5);
    // Waiting on the player's time first means the label check starts only after the seek has
    // taken effect.
    ASSERT_TRUE(waitUntil([&] { return screen->player()->currentTime() < 1.0; }));
    EXPECT_TRUE(waitUntil([&] { return screen->timeLabel()->text().substr(0, 4) == "0:00"; }))
        << screen->timeLabel()->text();
}

TEST(PlayerScreen, PictureInPictureTakesTheVideoAndGivesItBack) {
    // Installed before the screen exists, ahead of the QAccessible name queries further down.
    ui::installAccessibility();
    FakeStreamHost host;
    auto screen = playerScreen(host);
    screen->player()->play();
    media::VideoView* video = screen->videoView();

    screen->pictureInPictureButton()->sendActions(ui::ControlEvent::touchUpInside);
    ASSERT_TRUE(screen->isPictureInPictureActive());
    media::PictureInPictureWindow* window = screen->pictureInPictureWindow();
    // The window holds the very VideoView the screen had, not a new one, and the screen has none
    // while the window holds it.
    EXPECT_EQ(window->video(), video);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_LE(window->width(), 400);
    EXPECT_EQ(screen->videoView(), nullptr);
    // The video keeps drawing in the small window.
    ASSERT_TRUE(waitUntil([&] { return hasPicture(window->video()->lastFrame()); }));
    // Its buttons are named in words for a screen reader, not by their symbols.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(window->restoreButton())->text(QAccessible::Name), "Volver al reproductor");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(window->closeButton())->text(QAccessible::Name), "Cerrar");

    // Restoring hands the same view back and leaves playback running. Closing, in the next test,
    // pauses instead.
    window->restoreButton()->sendActions(ui::ControlEvent::touchUpInside);
    EXPECT_FALSE(screen->isPictureInPictureActive());
    EXPECT_EQ(screen->videoView(), video);
    EXPECT_TRUE(screen->player()->isPlaying());
}

TEST(PlayerScreen, ClosingThePictureInPicturePauses) {
    FakeStreamHost host;
    auto screen = playerScreen(host);
    screen->player()->play();
    // Waiting for playback first makes the pause checked at the end a real change of state.
    ASSERT_TRUE(waitUntil([&] { return screen->player()->isPlaying(); }));
    screen->startPictureInPicture();
    screen->pictureInPictureWindow()->closeButton()->sendActions(ui::ControlEvent::touchUpInside);
    EXPECT_FALSE(screen->isPictureInPictureActive());
    ASSERT_TRUE(waitUntil([&] { return !screen->player()->isPlaying(); }));
}

TEST(PlayerScreen, PictureInPictureNeedsPermission) {
    FakeStreamHost host;
    auto screen = playerScreen(host);
    // Turning permission off after the screen is built must both hide the button and make a direct
    // start call do nothing.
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
    // Each call presents a fresh player set to enter full screen when playback begins. present
    // returns the base type, so the result is cast back down.
    const auto presentPlayer = [&] {
        auto screen = std::make_unique<PlayerViewController>();
        screen->setPlayer(std::make_shared<Player>(media::MediaItem{host.clipUrl(), {}, 0}, Player::Outputs{"libmpv", "null"}));
        screen->setEntersFullScreenWhenPlaybackBegins(true);
        return static_cast<PlayerViewController*>(root->present(std::move(screen), false));
    };
    // A QPointer becomes null once its controller is deleted, which is how the loop below sees
    // that a dismissal destroyed the player.
    QPointer<PlayerViewController> player = presentPlayer();
    ASSERT_TRUE(player);
    player->player()->play();
    ASSERT_TRUE(waitUntil([&] { return window.isFullScreen(); }));
    testkit::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(window.isFullScreen());
    EXPECT_EQ(root->presentedViewController(), player.data());  // Escape only left full screen

    // After the clip ends, a replay from 0 begins playback again. The 300 ms pump gives any
    // full-screen request time to take effect before the check.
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
    // The first pass reuses the player that is still presented. Each later pass presents a new
    // one, because the one before it was destroyed.
    for (const auto& leave : leaves) {
        if (!player) player = presentPlayer();
        ASSERT_TRUE(player);
        ASSERT_EQ(root->presentedViewController(), player.data());
        leave();
        EXPECT_TRUE(waitUntil([&] { return root->presentedViewController() == nullptr; }));
        EXPECT_FALSE(window.isFullScreen());
        // The short pump lets deferred deletion run before the QPointer is checked for null.
        testkit::pumpFor(std::chrono::milliseconds(20));
        EXPECT_FALSE(player);
    }
}

namespace {

// What a frame drawn in the window showed: the window's width and the two bars' widths.
struct DrawnFrame {
    // The window's width is whole pixels, while the bar widths come from view frames as doubles.
    int window = 0;
    double topBar = 0;
    double controlBar = 0;
};

// Notes every paint that reaches a widget of `window` while it lives.
class FrameRecorder : public QObject {
public:
    FrameRecorder(ui::Window& window, PlayerViewController& player) : window_(window), player_(player) {
        // The filter is installed on the application, so it sees paints sent to every widget. The
        // destructor removes it, so each recorder only covers its own scope.
        qApp->installEventFilter(this);
    }
    ~FrameRecorder() override { qApp->removeEventFilter(this); }
    const std::vector<DrawnFrame>& frames() const { return frames_; }

protected:
    // The filter always returns false, so events pass through unchanged and only get noted.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        // A frame under the black cover of a window waiting for its new size shows black.
        auto* cover = window_.findChild<QWidget*>(ui::ResizeHold::kCoverName);
        if (cover && cover->isVisible()) return false;
        // Only paints of widgets in this window count, and only once the view is loaded, because
        // the bar widths are read from the superviews of the close and play/pause buttons.
        if (event->type() == QEvent::Paint && widget && widget->window() == &window_ && player_.isViewLoaded())
            frames_.push_back({window_.width(), player_.closeButton()->superview()->frame().width(),
                               player_.playPauseButton()->superview()->frame().width()});
        return false;
    }

private:
    ui::Window& window_;
    PlayerViewController& player_;
    std::vector<DrawnFrame> frames_;
};

}  // namespace

// The window system gives a window its full-screen size some time after the request; a frame
// drawn in between is drawn for the old size into the resized window (under X with the OpenGL
// video surface: the phone-sized bars in a corner of a black screen). Here such a frame is a
// paint that comes before the resize. The first frame after the request, entering or leaving
// full screen, already has the bars across the window's new width.
TEST(PlayerScreen, FullScreenChangesDrawTheirFirstFrameAtTheNewSize) {
    FakeStreamHost host;
    // The window starts phone-sized. The screen's size must differ from it, or entering and
    // leaving full screen could not be told apart.
    const QSize phone(375, 560);
    ui::Window window(ui::Rect(0, 0, phone.width(), phone.height()));
    window.setRootViewController(std::make_unique<ui::ViewController>());
    window.makeKeyAndVisible();
    auto screen = std::make_unique<PlayerViewController>();
    screen->setPlayer(std::make_shared<Player>(media::MediaItem{host.clipUrl(), {}, 0}, Player::Outputs{"libmpv", "null"}));
    QPointer<PlayerViewController> player(
        static_cast<PlayerViewController*>(window.rootViewController()->present(std::move(screen), false)));
    ASSERT_TRUE(player);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QSize full = window.screen()->geometry().size();
    ASSERT_NE(full.width(), phone.width());

    ui::Button* control = player->fullScreenButton();
    // Clicks the centre of the full-screen button, mapped into window coordinates.
    const auto clickControl = [&] { testkit::click(window, control->mapTo(&window, control->rect().center())); };
    const auto pressControlKey = [&] {
        // The button gets focus first so that Space goes to it, which tests the keyboard path
        // instead of the mouse.
        control->setFocus(Qt::TabFocusReason);
        testkit::keyClick(window, Qt::Key_Space);
    };
    const struct {
        const char* change;
        std::function<void()> act;
        QSize size;
    } changes[] = {
        {"full-screen control clicked, entering", clickControl, full},
        {"full-screen control clicked, leaving", clickControl, phone},
        {"full-screen control's key, entering", pressControlKey, full},
        {"full-screen control's key, leaving", pressControlKey, phone},
        {"full-screen control clicked, entering again", clickControl, full},
        {"Escape, leaving", [&] { testkit::keyClick(window, Qt::Key_Escape); }, phone},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.change);
        // The pump lets paints from the previous change finish before the new recorder starts
        // listening.
        testkit::pumpFor(std::chrono::milliseconds(50));
        FrameRecorder recorder(window, *player);
        change.act();
        // Done once the window has its target size and at least one frame has been noted.
        ASSERT_TRUE(waitUntil([&] { return window.size() == change.size && !recorder.frames().empty(); }));
        EXPECT_EQ(window.isFullScreen(), change.size == full);
        const double width = change.size.width();
        const auto& frames = recorder.frames();
        // The recorder starts before the action, so a paint that comes before the resize carries
        // the old window width and is caught here. For example, when entering full screen, a frame
        // with a window 375 wide counts as wrong.
        const auto wrong = std::find_if(frames.begin(), frames.end(), [width](const DrawnFrame& frame) {
            return frame.window != width || frame.topBar != width || frame.controlBar != width;
        });
        EXPECT_TRUE(wrong == frames.end()) << "frame " << (wrong - frames.begin()) + 1 << " of " << frames.size()
                                           << " drawn in a window " << wrong->window << " wide, bars "
                                           << wrong->topBar << " and " << wrong->controlBar << " wide";
    }
    // None of the changes, Escape included, dismissed the player: they only left full screen.
    EXPECT_EQ(window.rootViewController()->presentedViewController(), player.data());
}
