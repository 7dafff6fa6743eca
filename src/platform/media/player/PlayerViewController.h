#pragma once

#include "platform/media/player/NowPlaying.h"
#include "platform/media/player/PictureInPictureWindow.h"
#include "platform/media/player/Player.h"
#include "platform/media/player/PlayerKeys.h"
#include "platform/ui/controllers/ViewController.h"

#include <QMenu>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

namespace ui {
class Button;
class Label;
}  // namespace ui

namespace media {

class MediaPanel;
class SeekBar;
class VideoView;
class VolumeSlider;

// The player screen: the video, a top bar (close, the title of what plays, the navigation
// item's right items) and a control bar (play/pause, 10 s back and ahead, volume with its
// slider, position, seek, tracks and speed, picture in picture, full screen). Playback starts
// when the owner calls play() on the player.
//
// Its keys act whatever control has the focus, while it is the window's top screen and no
// alert holds the keyboard (a focused button still takes Return and Space as a click); see
// PlayerKeys.h. Each shows a short note that fades after about a second. In full screen the
// bars and the pointer hide after 3 s without a move of the mouse or a key (not while a screen
// reader listens and the focus is on a control of the bars).
//
// The player keeps volume, mute and speed between plays (PlaybackPreferences.h).
class PlayerViewController : public ui::ViewController {
    Q_OBJECT
public:
    PlayerViewController();
    ~PlayerViewController() override;

    Player* player() const { return player_.get(); }
    void setPlayer(std::shared_ptr<Player> player);

    bool allowsPictureInPicturePlayback() const { return allowsPictureInPicture_; }
    void setAllowsPictureInPicturePlayback(bool allows);
    // With true, the window goes full screen when playback first begins; it comes back
    // when the screen leaves. Once the user has left full screen, playback stays in the
    // window (a replay too) until the user asks for full screen again.
    bool entersFullScreenWhenPlaybackBegins() const { return entersFullScreen_; }
    void setEntersFullScreenWhenPlaybackBegins(bool enters) { entersFullScreen_ = enters; }

    bool isPictureInPictureActive() const { return pictureInPicture_ != nullptr; }
    void startPictureInPicture();
    void stopPictureInPicture();
    PictureInPictureWindow* pictureInPictureWindow() const { return pictureInPicture_; }

    // What the close button does: dismisses the screen.
    void close();
    // True once the screen is on its way out for good (closed by the user or dismissed by
    // its presenter), as opposed to being covered by another screen.
    bool isClosing() const { return closing_; }

    // What plays, shown in the top bar.
    const NowPlaying& nowPlaying() const { return nowPlaying_; }
    void setNowPlaying(NowPlaying item);

    // The next episode of a series: what N does, and what a media panel's "next" can call.
    // Without an action (a film) there is none, and playNextEpisode only says so in a note.
    void setNextEpisodeAction(std::function<void()> action) { nextEpisode_ = std::move(action); }
    bool canPlayNextEpisode() const { return static_cast<bool>(nextEpisode_); }
    void playNextEpisode();

    // Does what a key of the player does (PlayerKeys.h), note included.
    void perform(const PlayerKey& key);
    // The note on the video (the last one shown; hidden once it faded) and the keys panel.
    ui::Label* noteLabel() const { return note_; }
    bool isNoteShown() const;
    ui::View* keysPanel() const { return keysPanel_; }
    ui::Label* keysPanelText() const { return keysText_; }
    // Whether the bars are up (they hide in full screen when the mouse and keys rest).
    bool areControlsShown() const;
    // The control bar's height at the screen's width: higher in a narrow window, where the seek
    // bar has a row of its own.
    double controlBarHeight() const;

    VideoView* videoView() const { return video_; }
    ui::Button* playPauseButton() const { return playPause_; }
    ui::Button* closeButton() const { return close_; }
    ui::Button* pictureInPictureButton() const { return pipButton_; }
    ui::Button* fullScreenButton() const { return fullScreen_; }
    ui::Label* timeLabel() const { return time_; }
    SeekBar* seekBar() const { return seek_; }
    ui::Button* backButton() const { return back_; }
    ui::Button* forwardButton() const { return forward_; }
    ui::Button* volumeButton() const { return volumeButton_; }
    VolumeSlider* volumeSlider() const { return volumeSlider_; }
    ui::Button* tracksButton() const { return tracksButton_; }
    ui::Label* titleLabel() const { return title_; }
    // What covers the video after a stop: the title and a play mark (hidden otherwise).
    ui::View* stoppedView() const { return stopped_; }
    ui::Label* stoppedTitleLabel() const { return stoppedTitle_; }
    ui::Button* stoppedPlayButton() const { return stoppedPlay_; }
    // The tracks button's menu while it is open (built anew at every opening), else null.
    QMenu* tracksMenu() const { return tracksMenu_; }
    void openTracksMenu();

    // The keyboard focus starts on play/pause, so Space plays and pauses from the start.
    ui::View* preferredFocusView() const override;

    // The desktop's media keys and media panel (MPRIS2 on the session bus) for this screen:
    // from its appearance until it closes; null before and after.
    MediaPanel* mediaPanel() const { return mediaPanel_.get(); }
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // Escape leaves full screen playback; in a window, Escape and back close the screen.
    bool performKeyCommand(ui::KeyCommand command) override;

signals:
    // setNowPlaying was called.
    void nowPlayingChanged();

protected:
    // Lays out the bars and the video; the root view calls it on every layout pass.
    void layoutPlayer();
    // The player's keys, the double click on the video, the wheel over the video and the
    // volume controls, and the moves that bring the bars back, in this screen's window.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attachPlayer();
    void refreshControls();
    void playbackChanged();
    void restoreWindow();
    void toggleFullScreen();
    bool takesInputFrom(const QWidget& widget) const;
    void showNote(const std::string& text);
    void seekHeard(double seconds);
    void changeVolume(double points);
    void nextTrack(MediaTrack::Kind kind);
    void refreshVolume();
    void showControls();
    void hideControlsIfIdle();
    void followFullScreen();
    bool barsHaveFocus() const;

    std::shared_ptr<Player> player_;
    bool allowsPictureInPicture_ = false;
    bool entersFullScreen_ = false;
    bool wentFullScreen_ = false;
    bool windowedByUser_ = false;  // the user left full screen
    bool closing_ = false;
    VideoView* video_ = nullptr;
    ui::View* topBar_ = nullptr;
    ui::View* controlBar_ = nullptr;
    ui::Label* pipNotice_ = nullptr;
    ui::View* stopped_ = nullptr;
    ui::Label* stoppedTitle_ = nullptr;
    ui::Button* stoppedPlay_ = nullptr;
    ui::Button* close_ = nullptr;
    ui::Button* playPause_ = nullptr;
    ui::Button* pipButton_ = nullptr;
    ui::Button* fullScreen_ = nullptr;
    ui::Label* time_ = nullptr;
    SeekBar* seek_ = nullptr;
    ui::Button* back_ = nullptr;
    ui::Button* forward_ = nullptr;
    ui::Button* volumeButton_ = nullptr;
    VolumeSlider* volumeSlider_ = nullptr;
    ui::Button* tracksButton_ = nullptr;
    ui::Label* title_ = nullptr;
    ui::Label* note_ = nullptr;
    ui::View* keysPanel_ = nullptr;
    ui::Label* keysText_ = nullptr;
    QPointer<QMenu> tracksMenu_;
    QTimer noteTimer_;
    QTimer idleTimer_;
    QTimer timeRefresh_;
    int noteShown_ = 0;  // counts notes, so an older note's fade leaves a newer one alone
    bool controlsHidden_ = false;
    // The user walks the bars with Tab: they stay up until a key of the player is pressed.
    bool walkingBars_ = false;
    // The bar control that had the focus when the bars hid; it gets it back when they show.
    QPointer<QWidget> barFocus_;
    NowPlaying nowPlaying_;
    std::function<void()> nextEpisode_;
    QPointer<PictureInPictureWindow> pictureInPicture_;
    QPointer<QWidget> fullScreenWindow_;
    std::unique_ptr<MediaPanel> mediaPanel_;
};

// "m:ss" or "h:mm:ss"; "--:--" for an unknown time.
std::string formatPlaybackTime(double seconds);

}  // namespace media
