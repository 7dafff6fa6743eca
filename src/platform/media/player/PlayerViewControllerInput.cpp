// The player screen's keys, notes, volume, tracks and the bars that hide in full screen.

#include "platform/media/player/MediaTrack.h"
#include "platform/media/player/PlayerIcons.h"
#include "platform/media/player/PlayerNoteTexts.h"
#include "platform/media/player/PlayerViewController.h"
#include "platform/media/player/SeekBar.h"
#include "platform/media/player/TracksMenu.h"
#include "platform/media/player/VideoView.h"
#include "platform/media/player/VolumeSlider.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/focus/KeyboardHold.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/accessibility/Accessibility.h"
#include "platform/ui/accessibility/ReaderNotices.h"
#include "platform/ui/accessibility/MenuEntryAccessible.h"
#include "platform/ui/accessibility/ScreenReaderStatus.h"

#include <QAccessible>
#include <QChildEvent>
#include <QKeyEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace media {

namespace {

// The next speed of the list in the direction asked, from wherever the rate stands now.
double steppedRate(double rate, int direction) {
    const double stepped = std::round(rate / kRateStep) * kRateStep + direction * kRateStep;
    return std::clamp(stepped, Player::kMinimumRate, Player::kMaximumRate);
}

}  // namespace

void PlayerViewController::perform(const PlayerKey& key) {
    if (!isViewLoaded()) return;
    showControls();
    if (key.command == PlayerCommand::keysPanel) {
        keysPanel_->setHidden(!keysPanel_->isHidden());
        return;
    }
    if (key.command == PlayerCommand::fullScreen) {
        toggleFullScreen();
        return;
    }
    if (key.command == PlayerCommand::nextEpisode) {
        playNextEpisode();
        return;
    }
    if (!player_) return;
    Player& player = *player_;
    const double duration = player.duration();
    const bool known = std::isfinite(duration) && duration > 0;
    switch (key.command) {
    case PlayerCommand::playPause:
        if (player.isPlaying()) {
            player.pause();
            showNote("Pausa");
        } else {
            player.play();
            showNote("Reproducir");
        }
        break;
    case PlayerCommand::back:
    case PlayerCommand::forward: {
        const double seconds = key.command == PlayerCommand::back ? -kSkipSeconds : kSkipSeconds;
        player.seekBy(seconds);
        // Where the player now goes: it counts from a seek asked a moment ago that has not landed yet.
        if (known) seekHeard(std::clamp(player.currentTime(), 0.0, duration));
        showNote(skipNote(seconds));
        break;
    }
    case PlayerCommand::volumeUp: changeVolume(kVolumeStep); break;
    case PlayerCommand::volumeDown: changeVolume(-kVolumeStep); break;
    case PlayerCommand::mute:
        player.setMuted(!player.isMuted());
        showNote(volumeNote(player.volume(), player.isMuted()));
        break;
    case PlayerCommand::nextSubtitles: nextTrack(MediaTrack::Kind::subtitle); break;
    case PlayerCommand::nextAudio: nextTrack(MediaTrack::Kind::audio); break;
    case PlayerCommand::slower:
    case PlayerCommand::faster:
        player.setRate(steppedRate(player.rate(), key.command == PlayerCommand::faster ? 1 : -1));
        showNote(rateNote(player.rate()));
        break;
    case PlayerCommand::normalSpeed:
        player.setRate(1);
        showNote(rateNote(player.rate()));
        break;
    case PlayerCommand::toStart:
        player.seek(0);
        if (known) seekHeard(0);
        showNote("Inicio");
        break;
    case PlayerCommand::toEnd:
        if (!known) break;
        player.seek(std::max(0.0, duration - kEndSeconds));
        seekHeard(std::max(0.0, duration - kEndSeconds));
        showNote(formatPlaybackTime(std::max(0.0, duration - kEndSeconds)));
        break;
    case PlayerCommand::toPercent:
        if (!known) break;
        player.seek(duration * key.percent / 100.0);
        seekHeard(duration * key.percent / 100.0);
        showNote(std::to_string(key.percent) + " %");
        break;
    default: break;
    }
}

void PlayerViewController::changeVolume(double points) {
    player_->setMuted(false);
    player_->setVolume(player_->volume() + points);
    showNote(volumeNote(player_->volume(), false));
}

void PlayerViewController::nextTrack(MediaTrack::Kind kind) {
    const auto tracks = tracksOfKind(player_->tracks(), kind);
    const bool subtitles = kind == MediaTrack::Kind::subtitle;
    const std::string heading = subtitles ? "Subt\u00edtulos: " : "Audio: ";
    if (tracks.empty()) {
        showNote(subtitles ? "Sin subt\u00edtulos" : "Sin pistas de audio");
        return;
    }
    // The order goes round: each track in turn, then (subtitles) off, then the first again.
    const auto current = std::find_if(tracks.begin(), tracks.end(), [](const MediaTrack& t) { return t.selected; });
    std::ptrdiff_t next = current == tracks.end() ? 0 : (current - tracks.begin()) + 1;
    if (next == static_cast<std::ptrdiff_t>(tracks.size())) next = subtitles ? -1 : 0;
    if (next < 0) {
        player_->setSubtitleTrack(0);
        showNote(heading + "Desactivados");
        return;
    }
    const MediaTrack& chosen = tracks[static_cast<std::size_t>(next)];
    subtitles ? player_->setSubtitleTrack(chosen.id) : player_->setAudioTrack(chosen.id);
    showNote(heading + trackName(chosen, static_cast<int>(next) + 1));
}

void PlayerViewController::playNextEpisode() {
    if (!nextEpisode_) {
        showNote("No hay cap\u00edtulo siguiente");
        return;
    }
    // A copy: the action may close this screen.
    const auto action = nextEpisode_;
    action();
}

void PlayerViewController::showNote(const std::string& text) {
    if (!note_) return;
    ++noteShown_;
    note_->setText(text);
    note_->setAlpha(1);
    note_->setHidden(false);
    note_->raise();
    noteTimer_.start();
    // A screen reader says it too: the note is what the key did.
    ui::announce(*note_, text);
}

void PlayerViewController::seekHeard(double seconds) {
    // The seek is on its way: the bar shows where it goes at once, and a screen reader on the
    // bar hears the new time (the time that runs while playing sends nothing).
    const double duration = player_->duration();
    seek_->setValue(std::clamp(seconds, 0.0, duration) / duration);
    ui::notifyValueChanged(*seek_);
    // Qt's bridge gives a reader the number, not the text: the new time is said in words too.
    if (QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(seek_))
        ui::announce(*seek_, bar->text(QAccessible::Value).toStdString());
}

ui::View* PlayerViewController::preferredFocusView() const { return playPause_; }

bool PlayerViewController::isNoteShown() const { return note_ && !note_->isHidden(); }

void PlayerViewController::refreshVolume() {
    if (!isViewLoaded() || !player_) return;
    volumeButton_->setImage(speakerIcon(player_->isMuted()));
    const double before = volumeSlider_->value();
    volumeSlider_->setValue(player_->isMuted() ? 0 : player_->volume() / 100.0);
    if (volumeSlider_->value() != before) ui::notifyValueChanged(*volumeSlider_);
}

void PlayerViewController::openTracksMenu() {
    if (!player_ || !isViewLoaded()) return;
    delete tracksMenu_.data();
    tracksMenu_ = makeTracksMenu(*player_).release();
    connect(tracksMenu_, &QMenu::aboutToHide, this, [this] {
        // The chosen entry's action runs after the menu hid: the menu goes once it has.
        if (tracksMenu_) tracksMenu_->deleteLater();
        showControls();
    });
    // No wider than the player's window, whatever the stream calls its tracks.
    const QWidget* window = view()->QWidget::window();
    tracksMenu_->setMaximumWidth(std::max(1, window->width()));
    // Above the button, inside the window: near the right edge it opens leftwards.
    const QSize size = tracksMenu_->sizeHint().boundedTo(tracksMenu_->maximumSize());
    const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
    QPoint at = tracksButton_->mapToGlobal(QPoint(0, 0)) - QPoint(0, size.height());
    at.setX(std::max(area.left(), std::min(at.x(), area.right() + 1 - size.width())));
    at.setY(std::max(area.top(), std::min(at.y(), area.bottom() + 1 - size.height())));
    tracksMenu_->popup(at);
    // A screen reader hears the menu as it opens: on its first entry, with its section.
    if (ui::accessibleEventsWanted()) ui::focusFirstMenuEntry(*tracksMenu_);
}

bool PlayerViewController::areControlsShown() const { return !controlsHidden_; }

bool PlayerViewController::barsHaveFocus() const {
    const QWidget* root = viewIfLoaded();
    const QWidget* focus = root ? root->window()->focusWidget() : nullptr;
    const auto within = [focus](const QWidget* bar) { return focus && bar && (bar == focus || bar->isAncestorOf(focus)); };
    return within(topBar_) || within(controlBar_);
}

void PlayerViewController::showControls() {
    if (!isViewLoaded()) return;
    if (controlsHidden_) {
        controlsHidden_ = false;
        topBar_->setHidden(false);
        controlBar_->setHidden(false);
        view()->unsetCursor();
        // Hiding the bars took the focus from the control that had it: it gets it back, so
        // the ring and the next Tab go on from there.
        QWidget* window = view()->QWidget::window();
        QWidget* focus = window->focusWidget();
        if (barFocus_ && barFocus_->isVisible() && (!focus || focus == window || !focus->isVisible()))
            barFocus_->setFocus(Qt::OtherFocusReason);
    }
    if (view()->QWidget::window()->isFullScreen()) idleTimer_.start();
}

void PlayerViewController::hideControlsIfIdle() {
    if (!isViewLoaded() || !view()->QWidget::window()->isFullScreen()) return;
    // An open menu of the bar keeps it up, and so do a stopped player, a walk of the bars with
    // Tab and a screen reader whose focus is on a control of the bars: hidden, the control
    // would leave the reader's tree and its focus would fall to the bare window. Only a screen
    // reader that runs counts, not the desktop's accessibility alone (a click on a bar button
    // then leaves the bars to hide as usual).
    if ((tracksMenu_ && tracksMenu_->isVisible()) || (player_ && player_->isStopped()) ||
        ((walkingBars_ || ui::screenReaderListens()) && barsHaveFocus())) {
        idleTimer_.start();
        return;
    }
    barFocus_ = barsHaveFocus() ? view()->QWidget::window()->focusWidget() : nullptr;
    controlsHidden_ = true;
    topBar_->setHidden(true);
    controlBar_->setHidden(true);
    view()->setCursor(Qt::BlankCursor);
}

void PlayerViewController::followFullScreen() {
    // In a window the bars stay; entering full screen starts the wait for the idle mouse.
    if (!view()->QWidget::window()->isFullScreen()) {
        idleTimer_.stop();
        if (controlsHidden_) showControls();
    } else {
        // Whether a screen reader runs is known by the time the bars would hide.
        ui::followScreenReader();
        if (!controlsHidden_ && !idleTimer_.isActive()) idleTimer_.start();
    }
}

bool PlayerViewController::takesInputFrom(const QWidget& widget) const {
    const QWidget* root = viewIfLoaded();
    if (!root) return false;
    if (widget.window() != root->window() || !root->isVisible()) return false;
    const ui::Window* window = this->window();
    // Another screen over the player, or an alert or sheet holding the keyboard, takes the keys.
    if (!window || window->topmostViewController() != this) return false;
    return !ui::KeyboardHold::isHeldIn(*root->window());
}

bool PlayerViewController::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // A window that has the screen's size already gets no new size (and no layout pass) when it
    // goes full screen: its state change says so.
    // A view added over the video later stands above its native window too: one of this screen
    // (the resume note), or one of the window (a screen presented over the player: the Cast
    // chooser, an alert).
    if (type == QEvent::ChildAdded && isViewLoaded() &&
        (watched == view() || watched == view()->QWidget::window())) {
        auto* added = qobject_cast<ui::View*>(static_cast<QChildEvent*>(event)->child());
        if (added && added != view() && !qobject_cast<VideoView*>(added)) liftAboveVideo(*added);
        return false;
    }
    if (type == QEvent::WindowStateChange && isViewLoaded() && watched == view()->QWidget::window()) {
        followFullScreen();
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::MouseMove && type != QEvent::MouseButtonDblClick &&
        type != QEvent::Wheel)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !takesInputFrom(*widget)) return false;
    // An open menu of the bar takes the keys (its arrows move in it), whichever widget they reach.
    if (type == QEvent::KeyPress && tracksMenu_ && tracksMenu_->isVisible()) return false;
    const auto within = [widget](const QWidget* area) { return area && (area == widget || area->isAncestorOf(widget)); };

    if (type == QEvent::MouseMove) {
        showControls();
        return false;
    }
    if (type == QEvent::MouseButtonDblClick) {
        if (!within(video_) || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
        toggleFullScreen();
        return true;
    }
    if (type == QEvent::Wheel) {
        if (!within(video_) && !within(volumeButton_) && !within(volumeSlider_)) return false;
        const int notches = static_cast<QWheelEvent*>(event)->angleDelta().y() / 120;
        if (notches == 0 || !player_) return true;
        showControls();
        changeVolume(notches * kVolumeStep);
        return true;
    }
    auto& key = *static_cast<QKeyEvent*>(event);
    // Tab and Shift+Tab walk the bars: they come back first (in full screen they may be hidden)
    // and stay while the walk goes on.
    if (key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab) {
        walkingBars_ = true;
        showControls();
        return false;
    }
    const auto command = playerKeyFor(key);
    if (!command) return false;
    // A focused button (the Cast button too) takes Space as a click, as it takes Return; the
    // sliders have no click of their own. The close button is left out: Space is the key
    // pressed without looking, to play or pause, and never closes the player.
    const bool slider = qobject_cast<SeekBar*>(widget) || qobject_cast<VolumeSlider*>(widget);
    if (key.key() == Qt::Key_Space && qobject_cast<ui::Control*>(widget) && !slider && widget != close_ &&
        widget->hasFocus())
        return false;
    walkingBars_ = false;
    perform(*command);
    return true;
}

}  // namespace media
