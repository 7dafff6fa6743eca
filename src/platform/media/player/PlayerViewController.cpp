/*
 * Builds the player screen around a shared Player: the VideoView at the bottom of the root view,
 * and over it, lifted above the video's native window, the stopped shade, the two bars, the note
 * and the keys panel. Once the view has loaded, attachPlayer ties the player's signals to
 * refreshControls, refreshVolume and playbackChanged, with time reports throttled by a single-shot
 * timer. layoutPlayer places everything from the root's bounds, with a wide and a narrow control
 * bar. Picture in picture moves the VideoView into its own window and back; closing pauses, ends
 * picture in picture and leaves a full screen this screen entered.
 */
#include "platform/media/player/PlayerViewController.h"

#include "platform/media/mpris/MediaPanel.h"
#include "platform/media/player/PictureInPictureWindow.h"
#include "platform/media/player/PlaybackPreferences.h"
#include "platform/media/player/PlayerIcons.h"
#include "platform/media/player/PlayerUnavailableNote.h"
#include "platform/media/player/SeekBar.h"
#include "platform/media/player/TracksMenu.h"
#include "platform/media/player/VideoView.h"
#include "platform/media/player/VolumeSlider.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/LayoutView.h"
#include "platform/ui/core/Theme.h"

#include <QApplication>

#include <cmath>
#include <cstdio>

namespace media {

namespace {

constexpr double kBar = 44;
constexpr double kButton = 40;
constexpr double kVolumeSlider = 80;
// Below this width the control bar leaves out the skip buttons and the volume slider (the keys
// and the wheel still do what they did), and the seek bar takes a row of its own above the
// buttons, the bar's whole width: beside them it would be a few points wide.
constexpr double kWideControls = 560;
// The narrow bar's extra row for the seek bar: the bar is then 44 + 28 = 72 points high.
constexpr double kSeekRow = 28;
constexpr int kNoteMilliseconds = 1000;
constexpr double kNoteFadeSeconds = 0.3;
constexpr int kIdleMilliseconds = 3000;
// Time reports start this single-shot timer only while it is idle, so the time label and seek bar
// redraw at most every 250 ms, however fast frames come.
constexpr int kTimeRefreshMilliseconds = 250;
// The note and the keys panel stand out over a black picture as over a white one.
const QColor kPanelColour(28, 28, 30, 215);
// A stopped player darkens whatever frame the video kept.
const QColor kStoppedShade(0, 0, 0, 190);
constexpr double kStoppedMark = 96;

// A button of the bars: a symbol on screen, what it does in words for a screen reader.
std::unique_ptr<ui::Button> barButton(const std::string& title, const std::string& spoken) {
    auto button = std::make_unique<ui::Button>(ui::Rect(0, 0, kButton, kButton));
    button->setTitle(title);
    button->setAccessibilityLabel(spoken);
    button->setTitleColor(ui::theme::color(ui::theme::white));
    button->setTitleColor(ui::theme::color(ui::theme::accent), ui::ControlState::highlighted);
    button->setTitleFont(ui::systemFont(18));
    return button;
}

}  // namespace

std::string formatPlaybackTime(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) return "--:--";
    const long total = static_cast<long>(seconds);
    char text[32];
    if (total >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, (total / 60) % 60, total % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
    return text;
}

// Only the timers are set up here; the note timer's fade is connected in viewDidLoad, once the
// note label exists, and refreshControls does nothing until the view has loaded.
PlayerViewController::PlayerViewController() {
    setTitle("Reproductor");
    noteTimer_.setSingleShot(true);
    noteTimer_.setInterval(kNoteMilliseconds);
    idleTimer_.setSingleShot(true);
    idleTimer_.setInterval(kIdleMilliseconds);
    timeRefresh_.setSingleShot(true);
    timeRefresh_.setInterval(kTimeRefreshMilliseconds);
    connect(&timeRefresh_, &QTimer::timeout, this, [this] { refreshControls(); });
    connect(&idleTimer_, &QTimer::timeout, this, [this] { hideControlsIfIdle(); });
}

PlayerViewController::~PlayerViewController() {
    // The small window shows this screen's video: it goes with the screen.
    delete pictureInPicture_.data();
    delete tracksMenu_.data();
}

// Before the view loads the player is only kept, and viewDidLoad attaches it; a later call
// replaces the video view with one for the new player.
void PlayerViewController::setPlayer(std::shared_ptr<Player> player) {
    player_ = std::move(player);
    if (isViewLoaded()) attachPlayer();
}

// layoutPlayer leaves a hidden picture-in-picture button out of the bar's right-hand row.
void PlayerViewController::setAllowsPictureInPicturePlayback(bool allows) {
    allowsPictureInPicture_ = allows;
    if (pipButton_) pipButton_->setHidden(!allows);
}

// The root view calls layoutPlayer whenever it lays itself out, so the frames set there follow its
// size.
void PlayerViewController::loadView() {
    setView(std::make_unique<ui::LayoutView>([this] { layoutPlayer(); }));
}

// Views added later lie above earlier ones; attachPlayer then puts the video, and
// showPlayerUnavailable its note, at index 0, under all of them.
void PlayerViewController::viewDidLoad() {
    ui::View* root = view();
    root->setBackgroundColor(ui::theme::color(ui::theme::black));

    // Shown in place of the video while it plays in the picture-in-picture window.
    pipNotice_ = root->addSubview(std::make_unique<ui::Label>());
    pipNotice_->setText("Reproduciendo en imagen dentro de imagen");
    pipNotice_->setTextColor(ui::theme::color(ui::theme::secondaryText));
    pipNotice_->setTextAlignment(ui::TextAlignment::center);
    pipNotice_->setNumberOfLines(0);
    pipNotice_->setHidden(true);

    // Over the video and under the bars: a stopped player shows what it would play again.
    stopped_ = root->addSubview(std::make_unique<ui::View>());
    stopped_->setBackgroundColor(kStoppedShade);
    stopped_->setHidden(true);
    stoppedPlay_ = stopped_->addSubview(barButton("▶", "Reproducir"));
    stoppedPlay_->setTitleFont(ui::systemFont(56));
    stoppedPlay_->addTarget([this](ui::Control&) { perform({PlayerCommand::playPause}); }, ui::ControlEvent::touchUpInside);
    stoppedTitle_ = stopped_->addSubview(std::make_unique<ui::Label>());
    stoppedTitle_->setTextColor(ui::theme::color(ui::theme::white));
    stoppedTitle_->setFont(ui::systemFont(20));
    stoppedTitle_->setTextAlignment(ui::TextAlignment::center);
    stoppedTitle_->setText(nowPlayingLine(nowPlaying_));

    topBar_ = root->addSubview(std::make_unique<ui::View>());
    topBar_->setBackgroundColor(ui::theme::color(ui::theme::dimmedBackground));
    close_ = topBar_->addSubview(barButton("✕", "Cerrar"));
    close_->addTarget([this](ui::Control&) { close(); }, ui::ControlEvent::touchUpInside);
    title_ = topBar_->addSubview(std::make_unique<ui::Label>());
    title_->setTextColor(ui::theme::color(ui::theme::white));
    title_->setFont(ui::systemFont(15));
    title_->setText(nowPlayingLine(nowPlaying_));

    controlBar_ = root->addSubview(std::make_unique<ui::View>());
    controlBar_->setBackgroundColor(ui::theme::color(ui::theme::dimmedBackground));
    playPause_ = controlBar_->addSubview(barButton("▶", "Reproducir"));
    playPause_->addTarget([this](ui::Control&) { perform({PlayerCommand::playPause}); }, ui::ControlEvent::touchUpInside);
    back_ = controlBar_->addSubview(barButton("\u21ba", "10 s atr\u00e1s"));
    back_->addTarget([this](ui::Control&) { perform({PlayerCommand::back}); }, ui::ControlEvent::touchUpInside);
    forward_ = controlBar_->addSubview(barButton("\u21bb", "10 s adelante"));
    forward_->addTarget([this](ui::Control&) { perform({PlayerCommand::forward}); }, ui::ControlEvent::touchUpInside);
    // No title here; the mute toggle goes through the same command as the M key.
    volumeButton_ = controlBar_->addSubview(barButton("", "Volumen"));
    volumeButton_->addTarget([this](ui::Control&) { perform({PlayerCommand::mute}); }, ui::ControlEvent::touchUpInside);
    volumeSlider_ = controlBar_->addSubview(std::make_unique<VolumeSlider>());
    volumeSlider_->addTarget(
        [this](ui::Control&) {
            // Dragging unmutes first, then sets the volume from the slider's value times 100: 0.6
            // gives 60 on the player's 0 to 100 scale.
            if (!player_) return;
            player_->setMuted(false);
            player_->setVolume(volumeSlider_->value() * 100);
        },
        ui::ControlEvent::valueChanged);
    time_ = controlBar_->addSubview(std::make_unique<ui::Label>());
    time_->setTextColor(ui::theme::color(ui::theme::white));
    time_->setFont(ui::systemFont(12));
    seek_ = controlBar_->addSubview(std::make_unique<SeekBar>());
    seek_->addTarget(
        [this](ui::Control&) {
            // The bar's value is a fraction of the length: 0.25 of a 200 s clip seeks to 50 s;
            // nothing happens while the duration is still NaN.
            if (player_ && std::isfinite(player_->duration())) player_->seek(seek_->value() * player_->duration());
        },
        ui::ControlEvent::valueChanged);
    tracksButton_ = controlBar_->addSubview(barButton("\u2699", "Pistas y velocidad"));
    tracksButton_->addTarget([this](ui::Control&) { openTracksMenu(); }, ui::ControlEvent::touchUpInside);
    pipButton_ = controlBar_->addSubview(barButton("▣", "Imagen en imagen"));
    pipButton_->setHidden(!allowsPictureInPicture_);
    pipButton_->addTarget(
        [this](ui::Control&) { isPictureInPictureActive() ? stopPictureInPicture() : startPictureInPicture(); },
        ui::ControlEvent::touchUpInside);
    fullScreen_ = controlBar_->addSubview(barButton("⤢", "Pantalla completa"));
    fullScreen_->addTarget([this](ui::Control&) { toggleFullScreen(); }, ui::ControlEvent::touchUpInside);

    note_ = root->addSubview(std::make_unique<ui::Label>());
    note_->setTextColor(ui::theme::color(ui::theme::white));
    note_->setBackgroundColor(kPanelColour);
    note_->setFont(ui::systemFont(20));
    note_->setTextAlignment(ui::TextAlignment::center);
    note_->layer().setCornerRadius(8);
    note_->setClipsToBounds(true);
    note_->setHidden(true);
    // One second after a note shows, it fades out over 0.3 s and is then hidden.
    connect(&noteTimer_, &QTimer::timeout, this, [this] {
        // noteShown_ as it was when this fade began: if a new note appears during the fade the
        // numbers differ, and the old fade's end leaves the new note visible.
        const int shown = noteShown_;
        // Guarded, so neither the animation nor its completion touches a label deleted meanwhile.
        QPointer<ui::Label> note(note_);
        ui::View::animate(kNoteFadeSeconds, [note] { if (note) note->setAlpha(0); }, [this, note, shown](bool) {
            if (note && shown == noteShown_) note->setHidden(true);
        });
    });

    keysPanel_ = root->addSubview(std::make_unique<ui::View>());
    keysPanel_->setBackgroundColor(kPanelColour);
    keysPanel_->layer().setCornerRadius(8);
    keysPanel_->setClipsToBounds(true);
    keysPanel_->setHidden(true);
    keysText_ = keysPanel_->addSubview(std::make_unique<ui::Label>());
    std::string keys;
    // One line per panel entry, "keys — action", in the key table's order.
    for (const auto& help : playerKeyHelp()) keys += (keys.empty() ? "" : "\n") + help.keys + "  \u2014  " + help.action;
    keysText_->setText(keys);
    keysText_->setNumberOfLines(0);
    keysText_->setTextColor(ui::theme::color(ui::theme::white));
    keysText_->setFont(ui::systemFont(14));

    // The video draws in a native window of its own: what stands over it is native too, above it.
    for (QWidget* over : {static_cast<QWidget*>(stopped_), static_cast<QWidget*>(topBar_),
                          static_cast<QWidget*>(controlBar_), static_cast<QWidget*>(note_),
                          static_cast<QWidget*>(keysPanel_)})
        liftAboveVideo(*over);

    // Right-hand bar items live in the top bar and are placed by layoutPlayer, so any change to
    // them lays the screen out again.
    connect(&navigationItem(), &ui::NavigationItem::changed, this, [this] { layoutPlayer(); });
    // Every event of the application now passes through this controller's eventFilter before
    // reaching its target.
    qApp->installEventFilter(this);
    attachPlayer();
}

// fullScreenWindow_ remembers the window this screen made full screen, for restoreWindow; leaving
// full screen by hand sets windowedByUser_, which keeps playbackChanged from entering it again.
void PlayerViewController::toggleFullScreen() {
    QWidget* window = view()->QWidget::window();
    if (window->isFullScreen()) {
        window->showNormal();
        wentFullScreen_ = false;
        windowedByUser_ = true;
    } else {
        fullScreenWindow_ = window;
        window->showFullScreen();
        wentFullScreen_ = true;
    }
}

// Callable before the view loads: the labels are null then and skipped, and viewDidLoad reads
// nowPlaying_ when it makes them.
void PlayerViewController::setNowPlaying(NowPlaying item) {
    nowPlaying_ = std::move(item);
    // The screen's title (what plays), which names it to a screen reader as it arrives.
    const std::string line = nowPlayingLine(nowPlaying_);
    setTitle(line.empty() ? "Reproductor" : line);
    if (title_) title_->setText(nowPlayingLine(nowPlaying_));
    if (stoppedTitle_) stoppedTitle_->setText(nowPlayingLine(nowPlaying_));
    emit nowPlayingChanged();
}

// Drops any earlier video view, then shows or removes the unavailable note; with no player nothing
// else is set up.
void PlayerViewController::attachPlayer() {
    if (video_) {
        video_->removeFromSuperview();
        video_ = nullptr;
    }
    showPlayerUnavailable(*view(), player_.get());
    if (!player_) return;
    // Inserted at index 0 after the note, so the video lies under it.
    video_ = view()->insertSubview(std::make_unique<VideoView>(player_), 0);
    restorePlaybackPreferences(*player_);
    keepPlaybackPreferences(*player_);
    connect(player_.get(), &Player::volumeChanged, this, [this] { refreshVolume(); });
    connect(player_.get(), &Player::mutedChanged, this, [this] { refreshVolume(); });
    refreshVolume();
    // Time reports come with every video frame: the time and the seek bar follow a few times a
    // second, never a frame.
    connect(player_.get(), &Player::timeChanged, this, [this] {
        // refreshControls stops the timer, so a burst of reports between refreshes starts it only
        // once.
        if (!timeRefresh_.isActive()) timeRefresh_.start();
    });
    connect(player_.get(), &Player::durationChanged, this, [this] { refreshControls(); });
    // A seek's landing is shown at once.
    connect(player_.get(), &Player::seeked, this, [this] { refreshControls(); });
    connect(player_.get(), &Player::playingChanged, this, [this] { playbackChanged(); });
    connect(player_.get(), &Player::statusChanged, this, [this] { refreshControls(); });
    refreshControls();
    layoutPlayer();
}

void PlayerViewController::playbackChanged() {
    refreshControls();
    // Enters full screen on a start of playback when the screen asks for it (entersFullScreen_)
    // and the user has not left full screen by hand; wentFullScreen_ is set even when the window
    // already was full screen, so this does not run again.
    if (player_ && player_->isPlaying() && entersFullScreen_ && !wentFullScreen_ && !windowedByUser_ && isViewLoaded()) {
        QWidget* window = view()->QWidget::window();
        if (!window->isFullScreen()) {
            fullScreenWindow_ = window;
            window->showFullScreen();
        }
        wentFullScreen_ = true;
    }
}

void PlayerViewController::refreshControls() {
    if (!isViewLoaded() || !player_) return;
    // This refresh stands for the one the timer held back.
    timeRefresh_.stop();
    playPause_->setTitle(player_->isPlaying() ? "❚❚" : "▶");
    playPause_->setAccessibilityLabel(player_->isPlaying() ? "Pausa" : "Reproducir");
    // True only when the shade's visibility disagrees with isStopped, so the shade flips, and
    // showControls runs, once per stop.
    if (stopped_->isHidden() == player_->isStopped()) {
        stopped_->setHidden(!player_->isStopped());
        // The bars stay up while stopped (hideControlsIfIdle), so the way back is in sight.
        if (player_->isStopped()) showControls();
    }
    const double duration = player_->duration();
    seek_->setDuration(duration);
    time_->setText(formatPlaybackTime(player_->currentTime()) + " / " + formatPlaybackTime(duration));
    // Fraction played for the seek bar: 30 s of 120 s gives 0.25; 0 while the duration is unknown
    // or zero.
    seek_->setValue(std::isfinite(duration) && duration > 0 ? player_->currentTime() / duration : 0);
}

void PlayerViewController::layoutPlayer() {
    if (!isViewLoaded()) return;
    const ui::Rect area = view()->bounds();
    const double w = area.width();
    const double h = area.height();
    if (video_) video_->setFrame(area);
    pipNotice_->setFrame(ui::Rect(20, h / 2 - 30, std::max(0.0, w - 40), 60));
    stopped_->setFrame(area);
    stoppedPlay_->setFrame(ui::Rect((w - kStoppedMark) / 2, (h - kStoppedMark) / 2 - 20, kStoppedMark, kStoppedMark));
    stoppedTitle_->setFrame(ui::Rect(20, (h + kStoppedMark) / 2 - 8, std::max(0.0, w - 40), 32));

    topBar_->setFrame(ui::Rect(0, 0, w, kBar));
    close_->setFrame(ui::Rect(4, 2, kButton, kButton));
    // Custom views of the right-hand items go from the right edge leftwards, 8 points apart,
    // centred in the bar, moved into the top bar when elsewhere; the title fills the space between
    // the close button and the leftmost of them.
    double right = w - 4;
    for (const auto& item : navigationItem().rightBarButtonItems()) {
        ui::View* custom = item ? item->customView() : nullptr;
        if (!custom) continue;
        if (custom->superview() != topBar_) topBar_->addSubview(custom);
        const ui::Size size = custom->frame().size();
        right -= size.width() + 8;
        custom->setFrame(ui::Rect(right, (kBar - size.height()) / 2, size.width(), size.height()));
    }
    const double titleX = 4 + kButton + 8;
    title_->setFrame(ui::Rect(titleX, 2, std::max(0.0, right - 8 - titleX), kButton));

    // At 560 points and up the bar holds one row; narrower, the buttons sit under the seek bar, at
    // y = 2 + 28 = 30.
    const bool wide = w >= kWideControls;
    const double barHeight = controlBarHeight();
    controlBar_->setFrame(ui::Rect(0, h - barHeight, w, barHeight));
    const double row = wide ? 2 : 2 + kSeekRow;
    back_->setHidden(!wide);
    forward_->setHidden(!wide);
    volumeSlider_->setHidden(!wide);
    double x = 4;
    const auto place = [&x, row](ui::View* view, double width) {
        view->setFrame(ui::Rect(x, row, width, kButton));
        x += width + 4;
    };
    place(playPause_, kButton);
    if (wide) {
        place(back_, kButton);
        place(forward_, kButton);
    }
    place(volumeButton_, kButton);
    if (wide) place(volumeSlider_, kVolumeSlider);
    // The time label takes 96 points after a 4-point gap, and x moves past it by 104.
    time_->setFrame(ui::Rect(x + 4, row, 96, kButton));
    x += 104;
    double end = w - 4;
    // Lays buttons out from the right edge leftwards, 4 points apart.
    const auto placeFromEnd = [&end, row](ui::View* view) {
        view->setFrame(ui::Rect(end - kButton, row, kButton, kButton));
        end -= kButton + 4;
    };
    placeFromEnd(fullScreen_);
    if (!pipButton_->isHidden()) placeFromEnd(pipButton_);
    placeFromEnd(tracksButton_);
    // Wide, the seek bar fills the gap between the time label and the right-hand buttons, 8 points
    // short: at 800 points with the picture-in-picture button, x is 368, end 664, width 288.
    // Narrow, it takes its own row, 12 points in from each side.
    if (wide)
        seek_->setFrame(ui::Rect(x, 2, std::max(0.0, end - x - 8), kButton));
    else
        seek_->setFrame(ui::Rect(12, 2, std::max(0.0, w - 24), kSeekRow));

    // The note is at most 320 wide, keeps 20 points from each side and sits 24 points under the
    // top bar.
    const double noteWidth = std::min(std::max(0.0, w - 40), 320.0);
    note_->setFrame(ui::Rect((w - noteWidth) / 2, kBar + 24, noteWidth, 44));
    // The keys panel, at most 460 by 330 and centred, keeps 20 points from each side and fits the
    // height between the bars less 20.
    const ui::Size panel(std::min(std::max(0.0, w - 40), 460.0), std::min(std::max(0.0, h - kBar - barHeight - 20), 330.0));
    keysPanel_->setFrame(ui::Rect((w - panel.width()) / 2, (h - panel.height()) / 2, panel.width(), panel.height()));
    keysText_->setFrame(ui::Rect(20, 16, std::max(0.0, panel.width() - 40), std::max(0.0, panel.height() - 32)));
    followFullScreen();
}

// Reads the root widget's width itself, so it holds before any layout: 72 points under 560 wide,
// otherwise 44, and 44 when the view has not loaded.
double PlayerViewController::controlBarHeight() const {
    const QWidget* root = viewIfLoaded();
    return root && root->width() < kWideControls ? kBar + kSeekRow : kBar;
}

void PlayerViewController::startPictureInPicture() {
    // One window at a time, and only with a video view here to move.
    if (!allowsPictureInPicture_ || pictureInPicture_ || !video_) return;
    // The same VideoView moves to the small window; the static_cast holds because video_ is only
    // set to a VideoView in this code.
    auto detached = video_->detachFromSuperview();
    video_ = nullptr;
    std::unique_ptr<VideoView> video(static_cast<VideoView*>(detached.release()));
    // Not a child of this screen's views: a window of its own, deleted with the screen.
    pictureInPicture_ = new PictureInPictureWindow(
        std::move(video), [this] { stopPictureInPicture(); },
        [this] {
            // This callback pauses the player before the video comes back to the screen.
            if (player_) player_->pause();
            stopPictureInPicture();
        });
    pictureInPicture_->show();
    pipNotice_->setHidden(false);
}

void PlayerViewController::stopPictureInPicture() {
    if (!pictureInPicture_) return;
    std::unique_ptr<VideoView> video = pictureInPicture_->takeVideo();
    pictureInPicture_->hide();
    // Deleted later, not at once: this runs from the window's own callbacks, while its code is
    // still on the stack.
    pictureInPicture_->deleteLater();
    pictureInPicture_ = nullptr;
    pipNotice_->setHidden(true);
    // With the view not loaded, the video view goes when video leaves scope.
    if (video && isViewLoaded()) {
        video_ = view()->insertSubview(std::move(video), 0);
        layoutPlayer();
    }
}

void PlayerViewController::close() {
    // Marks the leaving as a closing, so viewWillDisappear drops the media panel, ends picture in
    // picture, restores the window and pauses.
    closing_ = true;
    dismiss(true);
}

bool PlayerViewController::performKeyCommand(ui::KeyCommand command) {
    if (!isViewLoaded()) return false;
    QWidget* window = view()->QWidget::window();
    // Escape in full screen only goes back to a window, as the full-screen button does, and stops
    // the automatic full screen.
    if (command == ui::KeyCommand::escape && window->isFullScreen()) {
        window->showNormal();
        wentFullScreen_ = false;
        windowedByUser_ = true;
        return true;
    }
    // In a window, Escape and back leave the player, as its close button does.
    if (!presentingViewController() || isBeingDismissed()) return false;
    close();
    return true;
}

void PlayerViewController::restoreWindow() {
    // Leaves full screen only for a window this screen made full screen and that still is.
    if (wentFullScreen_ && fullScreenWindow_ && fullScreenWindow_->isFullScreen()) fullScreenWindow_->showNormal();
    wentFullScreen_ = false;
}

void PlayerViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    // The media panel is made on the first appearance and kept until the screen closes.
    if (!mediaPanel_) mediaPanel_ = std::make_unique<MediaPanel>(*this);
}

void PlayerViewController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    // Leaving because the presenter dismisses it (not covered by a screen it presents).
    if (!presentedViewController()) closing_ = true;
    // Only on closing: a screen presented over this one leaves playback, picture in picture and
    // the panel going.
    if (closing_) {
        mediaPanel_.reset();
        stopPictureInPicture();
        restoreWindow();
        if (player_) player_->pause();
    }
}

}  // namespace media
