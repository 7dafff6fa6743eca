// The player screen by keyboard alone: what Space and Return do on each control of the bars, the
// tracks menu opened from its button, the ring on every bar control, Tab in full screen; and the
// stopped player.

#include "PlayerScreenOnLongClip.h"

#include "platform/media/player/SeekBar.h"
#include "platform/media/player/VolumeSlider.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/focus/KeyboardFocus.h"

#include <QAction>
#include <QMenu>
#include <QTest>

#include <functional>

using media::Player;
using testkit::waitUntil;

namespace {

class PlayerFocusTest : public PlayerScreenOnLongClip {
protected:
    // The control the ring marks now (null when it shows nowhere).
    QWidget* ringed() const {
        const ui::FocusRing* ring = window->focusRing();
        return ring ? ring->target() : nullptr;
    }
    bool menuOpen() const { return shown->tracksMenu() && shown->tracksMenu()->isVisible(); }
};

}  // namespace

// Each row: a bar control with the focus, a key, and what must follow. Space plays and pauses
// everywhere except on a focused button other than the close button; Return acts on the focused
// control; a focused menu button opens its menu, which then takes the arrows.
TEST_F(PlayerFocusTest, SpaceAndReturnOnEachBarControl) {
    present();
    Player& player = playing();
    player.setVolume(50);
    ASSERT_TRUE(waitUntil([&] { return player.isPlaying(); }));
    struct Row {
        const char* what;
        std::function<QWidget*()> focus;
        Qt::Key key;
        std::function<bool()> after;
    };
    const auto paused = [&] { return !player.isPlaying(); };
    const auto playingAgain = [&] { return player.isPlaying(); };
    const Row rows[] = {
        {"Space on the close button pauses", [&] { return shown->closeButton(); }, Qt::Key_Space, paused},
        {"Space on the close button plays", [&] { return shown->closeButton(); }, Qt::Key_Space, playingAgain},
        {"Space on the seek bar pauses", [&] { return shown->seekBar(); }, Qt::Key_Space, paused},
        {"Space on the volume slider plays", [&] { return shown->volumeSlider(); }, Qt::Key_Space, playingAgain},
        {"Space on play/pause pauses", [&] { return shown->playPauseButton(); }, Qt::Key_Space, paused},
        {"Return on play/pause plays", [&] { return shown->playPauseButton(); }, Qt::Key_Return, playingAgain},
        {"Space on the volume button mutes", [&] { return shown->volumeButton(); }, Qt::Key_Space,
         [&] { return player.isMuted() && player.isPlaying(); }},
        {"Return on the volume button speaks again", [&] { return shown->volumeButton(); }, Qt::Key_Return,
         [&] { return !player.isMuted() && player.isPlaying(); }},
        {"Return on the full-screen button", [&] { return shown->fullScreenButton(); }, Qt::Key_Return,
         [&] { return window->isFullScreen(); }},
        {"Space on the full-screen button", [&] { return shown->fullScreenButton(); }, Qt::Key_Space,
         [&] { return !window->isFullScreen(); }},
        {"Return on the tracks button opens its menu", [&] { return shown->tracksButton(); }, Qt::Key_Return,
         [&] { return menuOpen() && player.isPlaying(); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QWidget* target = row.focus();
        target->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(target->hasFocus());
        press(row.key);
        EXPECT_TRUE(waitUntil(row.after));
        EXPECT_EQ(window->rootViewController()->presentedViewController(), shown.data());
    }

    // The open menu takes the arrows and Return: Down moves in it (not the volume), Return
    // chooses, and the menu goes.
    ASSERT_TRUE(menuOpen());
    QMenu* menu = shown->tracksMenu();
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    EXPECT_EQ(player.volume(), 50);
    ASSERT_NE(menu->activeAction(), nullptr);
    const std::string chosen = menu->activeAction()->text().toStdString();
    EXPECT_EQ(chosen, "Inglés");  // Español, then Inglés (the sections' headings are passed over)
    press(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return !menuOpen(); }));
    EXPECT_TRUE(waitUntil([&] { return mpvProperty(player, "aid") == "2"; }));
    // Space opens it too; Escape closes the menu only.
    shown->tracksButton()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return menuOpen(); }));
    press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !menuOpen(); }));
    EXPECT_EQ(window->rootViewController()->presentedViewController(), shown.data());
    EXPECT_TRUE(player.isPlaying());

    // Return on the close button is its click: the player goes.
    shown->closeButton()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return !shown; }));
}

// Tab walks every control of both bars, the ring on each; in full screen, Tab brings hidden bars
// back, goes on from the control that had the focus, and the bars stay while the walk goes on.
TEST_F(PlayerFocusTest, TabWalksTheBarsWithTheRingInAWindowAndInFullScreen) {
    present();
    playing();
    const std::vector<QWidget*> bar = {shown->playPauseButton(), shown->backButton(),   shown->forwardButton(),
                                       shown->volumeButton(),    shown->volumeSlider(), shown->seekBar(),
                                       shown->tracksButton(),    shown->fullScreenButton(), shown->closeButton()};
    ASSERT_TRUE(waitUntil([&] { return shown->playPauseButton()->hasFocus(); }));
    for (const bool fullScreen : {false, true}) {
        SCOPED_TRACE(fullScreen ? "full screen" : "window");
        if (fullScreen) {
            shown->playPauseButton()->setFocus(Qt::TabFocusReason);
            press(Qt::Key_F);
            ASSERT_TRUE(waitUntil([&] { return window->isFullScreen(); }));
            ASSERT_TRUE(waitUntil([&] { return !shown->areControlsShown(); }, std::chrono::seconds(10)));
            // Tab brings the bars back, with the focus where it was, and moves on.
            press(Qt::Key_Tab);
            EXPECT_TRUE(shown->areControlsShown());
            EXPECT_TRUE(shown->backButton()->hasFocus());
            press(Qt::Key_Backtab);
        }
        ASSERT_TRUE(shown->playPauseButton()->hasFocus());
        for (std::size_t i = 0; i < bar.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(bar[i]->hasFocus());
            EXPECT_EQ(ringed(), bar[i]);
            if (i + 1 < bar.size()) press(Qt::Key_Tab);
        }
        // Back to play/pause, the other way round.
        for (std::size_t i = bar.size() - 1; i > 0; --i) press(Qt::Key_Backtab);
        ASSERT_TRUE(shown->playPauseButton()->hasFocus());
    }
    // The walk keeps the bars up past the idle time; a key of the player ends it.
    testkit::pumpFor(std::chrono::milliseconds(3600));
    EXPECT_TRUE(shown->areControlsShown());
    press(Qt::Key_Up);
    EXPECT_TRUE(waitUntil([&] { return !shown->areControlsShown(); }, std::chrono::seconds(10)));
}

// After a stop the video area says so (the title and a play mark), the bars stay up, and Play goes
// on from where it stopped.
TEST_F(PlayerFocusTest, AStoppedPlayerSaysSoAndPlaysOnFromWhereItStopped) {
    media::PlayerViewController& screen = present();
    screen.setNowPlaying({"Piloto", "La serie", 1, 4, ""});
    Player& player = playing();
    EXPECT_TRUE(screen.stoppedView()->isHidden());
    press(Qt::Key_5);
    ASSERT_TRUE(waitUntil([&] { return std::abs(player.currentTime() - 300) < 1.5; }));
    press(Qt::Key_F);
    ASSERT_TRUE(waitUntil([&] { return window->isFullScreen(); }));

    player.stop();
    EXPECT_TRUE(player.isStopped());
    EXPECT_FALSE(player.isPlaying());
    EXPECT_FALSE(screen.stoppedView()->isHidden());
    EXPECT_EQ(screen.stoppedTitleLabel()->text(), "La serie \u00b7 1x04 \u00b7 Piloto");
    EXPECT_FALSE(screen.stoppedPlayButton()->isHidden());
    // In full screen the bars stay while stopped.
    testkit::pumpFor(std::chrono::milliseconds(3600));
    EXPECT_TRUE(screen.areControlsShown());

    screen.playPauseButton()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_K);
    ASSERT_TRUE(waitUntil([&] { return player.status() == Player::Status::readyToPlay && player.currentTime() > 0; }));
    EXPECT_NEAR(player.currentTime(), 300, 2);
    EXPECT_TRUE(screen.stoppedView()->isHidden());
    EXPECT_FALSE(player.isStopped());

    // The play mark plays too; a stop of an ended play starts it again at the start.
    player.stop();
    screen.stoppedPlayButton()->sendActions(ui::ControlEvent::touchUpInside);
    ASSERT_TRUE(waitUntil([&] { return player.status() == Player::Status::readyToPlay && player.currentTime() > 0; }));
    EXPECT_NEAR(player.currentTime(), 300, 3);
    press(Qt::Key_End);
    ASSERT_TRUE(waitUntil([&] { return player.status() == Player::Status::ended; }, std::chrono::seconds(15)));
    player.stop();
    player.play();
    ASSERT_TRUE(waitUntil([&] { return player.status() == Player::Status::readyToPlay && player.currentTime() > 0; }));
    EXPECT_LT(player.currentTime(), 5);
}
