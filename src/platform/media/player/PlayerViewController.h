#pragma once

#include "platform/media/player/NowPlaying.h"
#include "platform/media/player/PictureInPictureWindow.h"
#include "platform/media/player/Player.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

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

// The player screen: the video, a top bar (close on the left, the navigation item's right
// items on the right) and a control bar (play/pause, position, seek, picture in picture,
// full screen). Playback starts when the owner calls play() on the player.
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

    VideoView* videoView() const { return video_; }
    ui::Button* playPauseButton() const { return playPause_; }
    ui::Button* closeButton() const { return close_; }
    ui::Button* pictureInPictureButton() const { return pipButton_; }
    ui::Button* fullScreenButton() const { return fullScreen_; }
    ui::Label* timeLabel() const { return time_; }
    SeekBar* seekBar() const { return seek_; }

    // What plays.
    const NowPlaying& nowPlaying() const { return nowPlaying_; }
    void setNowPlaying(NowPlaying item);

    // The next episode of a series: what a media panel's "next" calls. Without an action (a
    // film, the last episode) there is none.
    void setNextEpisodeAction(std::function<void()> action) { nextEpisode_ = std::move(action); }
    bool canPlayNextEpisode() const { return static_cast<bool>(nextEpisode_); }
    void playNextEpisode();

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

private:
    void attachPlayer();
    void refreshControls();
    void playbackChanged();
    void restoreWindow();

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
    ui::Button* close_ = nullptr;
    ui::Button* playPause_ = nullptr;
    ui::Button* pipButton_ = nullptr;
    ui::Button* fullScreen_ = nullptr;
    ui::Label* time_ = nullptr;
    SeekBar* seek_ = nullptr;
    QPointer<PictureInPictureWindow> pictureInPicture_;
    QPointer<QWidget> fullScreenWindow_;
    NowPlaying nowPlaying_;
    std::function<void()> nextEpisode_;
    std::unique_ptr<MediaPanel> mediaPanel_;
};

// "m:ss" or "h:mm:ss"; "--:--" for an unknown time.
std::string formatPlaybackTime(double seconds);

}  // namespace media
