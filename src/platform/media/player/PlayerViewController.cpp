#include "platform/media/player/PlayerViewController.h"

#include "platform/media/mpris/MediaPanel.h"
#include "platform/media/player/PictureInPictureWindow.h"
#include "platform/media/player/SeekBar.h"
#include "platform/media/player/VideoView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutView.h"
#include "platform/ui/Theme.h"

#include <cmath>
#include <cstdio>

namespace media {

namespace {

constexpr double kBar = 44;
constexpr double kButton = 40;

std::unique_ptr<ui::Button> barButton(const std::string& title) {
    auto button = std::make_unique<ui::Button>(ui::Rect(0, 0, kButton, kButton));
    button->setTitle(title);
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

PlayerViewController::PlayerViewController() = default;

PlayerViewController::~PlayerViewController() {
    // The small window shows this screen's video: it goes with the screen.
    delete pictureInPicture_.data();
}

void PlayerViewController::setPlayer(std::shared_ptr<Player> player) {
    player_ = std::move(player);
    if (isViewLoaded()) attachPlayer();
}

void PlayerViewController::setAllowsPictureInPicturePlayback(bool allows) {
    allowsPictureInPicture_ = allows;
    if (pipButton_) pipButton_->setHidden(!allows);
}

void PlayerViewController::loadView() {
    setView(std::make_unique<ui::LayoutView>([this] { layoutPlayer(); }));
}

void PlayerViewController::viewDidLoad() {
    ui::View* root = view();
    root->setBackgroundColor(ui::theme::color(ui::theme::black));

    pipNotice_ = root->addSubview(std::make_unique<ui::Label>());
    pipNotice_->setText("Reproduciendo en imagen dentro de imagen");
    pipNotice_->setTextColor(ui::theme::color(ui::theme::secondaryText));
    pipNotice_->setTextAlignment(ui::TextAlignment::center);
    pipNotice_->setNumberOfLines(0);
    pipNotice_->setHidden(true);

    topBar_ = root->addSubview(std::make_unique<ui::View>());
    topBar_->setBackgroundColor(ui::theme::color(ui::theme::dimmedBackground));
    close_ = topBar_->addSubview(barButton("✕"));
    close_->addTarget([this](ui::Control&) { close(); }, ui::ControlEvent::touchUpInside);

    controlBar_ = root->addSubview(std::make_unique<ui::View>());
    controlBar_->setBackgroundColor(ui::theme::color(ui::theme::dimmedBackground));
    playPause_ = controlBar_->addSubview(barButton("▶"));
    playPause_->addTarget(
        [this](ui::Control&) {
            if (!player_) return;
            player_->isPlaying() ? player_->pause() : player_->play();
        },
        ui::ControlEvent::touchUpInside);
    time_ = controlBar_->addSubview(std::make_unique<ui::Label>());
    time_->setTextColor(ui::theme::color(ui::theme::white));
    time_->setFont(ui::systemFont(12));
    seek_ = controlBar_->addSubview(std::make_unique<SeekBar>());
    seek_->addTarget(
        [this](ui::Control&) {
            if (player_ && std::isfinite(player_->duration())) player_->seek(seek_->value() * player_->duration());
        },
        ui::ControlEvent::valueChanged);
    pipButton_ = controlBar_->addSubview(barButton("▣"));
    pipButton_->setHidden(!allowsPictureInPicture_);
    pipButton_->addTarget(
        [this](ui::Control&) { isPictureInPictureActive() ? stopPictureInPicture() : startPictureInPicture(); },
        ui::ControlEvent::touchUpInside);
    fullScreen_ = controlBar_->addSubview(barButton("⤢"));
    fullScreen_->addTarget(
        [this](ui::Control&) {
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
        },
        ui::ControlEvent::touchUpInside);

    connect(&navigationItem(), &ui::NavigationItem::changed, this, [this] { layoutPlayer(); });
    attachPlayer();
}

void PlayerViewController::attachPlayer() {
    if (video_) {
        video_->removeFromSuperview();
        video_ = nullptr;
    }
    if (!player_) return;
    video_ = view()->insertSubview(std::make_unique<VideoView>(player_), 0);
    connect(player_.get(), &Player::timeChanged, this, [this] { refreshControls(); });
    connect(player_.get(), &Player::durationChanged, this, [this] { refreshControls(); });
    connect(player_.get(), &Player::playingChanged, this, [this] { playbackChanged(); });
    connect(player_.get(), &Player::statusChanged, this, [this] { refreshControls(); });
    refreshControls();
    layoutPlayer();
}

void PlayerViewController::playbackChanged() {
    refreshControls();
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
    playPause_->setTitle(player_->isPlaying() ? "❚❚" : "▶");
    const double duration = player_->duration();
    time_->setText(formatPlaybackTime(player_->currentTime()) + " / " + formatPlaybackTime(duration));
    seek_->setValue(std::isfinite(duration) && duration > 0 ? player_->currentTime() / duration : 0);
}

void PlayerViewController::layoutPlayer() {
    if (!isViewLoaded()) return;
    const ui::Rect area = view()->bounds();
    const double w = area.width();
    const double h = area.height();
    if (video_) video_->setFrame(area);
    pipNotice_->setFrame(ui::Rect(20, h / 2 - 30, std::max(0.0, w - 40), 60));

    topBar_->setFrame(ui::Rect(0, 0, w, kBar));
    close_->setFrame(ui::Rect(4, 2, kButton, kButton));
    double right = w - 4;
    for (const auto& item : navigationItem().rightBarButtonItems()) {
        ui::View* custom = item ? item->customView() : nullptr;
        if (!custom) continue;
        if (custom->superview() != topBar_) topBar_->addSubview(custom);
        const ui::Size size = custom->frame().size();
        right -= size.width() + 8;
        custom->setFrame(ui::Rect(right, (kBar - size.height()) / 2, size.width(), size.height()));
    }

    controlBar_->setFrame(ui::Rect(0, h - kBar, w, kBar));
    double x = 4;
    playPause_->setFrame(ui::Rect(x, 2, kButton, kButton));
    x += kButton + 4;
    time_->setFrame(ui::Rect(x, 2, 96, kButton));
    x += 100;
    double end = w - 4;
    fullScreen_->setFrame(ui::Rect(end - kButton, 2, kButton, kButton));
    end -= kButton + 4;
    if (!pipButton_->isHidden()) {
        pipButton_->setFrame(ui::Rect(end - kButton, 2, kButton, kButton));
        end -= kButton + 4;
    }
    seek_->setFrame(ui::Rect(x, 2, std::max(0.0, end - x - 8), kButton));
}

void PlayerViewController::startPictureInPicture() {
    if (!allowsPictureInPicture_ || pictureInPicture_ || !video_) return;
    auto detached = video_->detachFromSuperview();
    video_ = nullptr;
    std::unique_ptr<VideoView> video(static_cast<VideoView*>(detached.release()));
    // Not a child of this screen's views: a window of its own, deleted with the screen.
    pictureInPicture_ = new PictureInPictureWindow(
        std::move(video), [this] { stopPictureInPicture(); },
        [this] {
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
    pictureInPicture_->deleteLater();
    pictureInPicture_ = nullptr;
    pipNotice_->setHidden(true);
    if (video && isViewLoaded()) {
        video_ = view()->insertSubview(std::move(video), 0);
        layoutPlayer();
    }
}

void PlayerViewController::close() {
    closing_ = true;
    dismiss(true);
}

bool PlayerViewController::performKeyCommand(ui::KeyCommand command) {
    if (!isViewLoaded()) return false;
    QWidget* window = view()->QWidget::window();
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
    if (wentFullScreen_ && fullScreenWindow_ && fullScreenWindow_->isFullScreen()) fullScreenWindow_->showNormal();
    wentFullScreen_ = false;
}

void PlayerViewController::setNowPlaying(NowPlaying item) {
    nowPlaying_ = std::move(item);
    emit nowPlayingChanged();
}

void PlayerViewController::playNextEpisode() {
    if (!nextEpisode_) return;
    // A copy: the action may close this screen.
    const auto action = nextEpisode_;
    action();
}

void PlayerViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    if (!mediaPanel_) mediaPanel_ = std::make_unique<MediaPanel>(*this);
}

void PlayerViewController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    // Leaving because the presenter dismisses it (not covered by a screen it presents).
    if (!presentedViewController()) closing_ = true;
    if (closing_) {
        mediaPanel_.reset();
        stopPictureInPicture();
        restoreWindow();
        if (player_) player_->pause();
    }
}

}  // namespace media
