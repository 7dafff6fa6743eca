/*
 * Builds a bar with a title label, an untitled expand button laid over the title, and a play/pause
 * button, and keeps it in step with the connected media client. The constructor registers with the
 * session manager and attaches to any connected client. Each session start attaches to the new
 * client, and each session end clears that pointer. Every report redraws through refresh, which
 * hides the bar whenever no client is connected.
 */
#include "platform/media/cast/MiniMediaControlsView.h"

#include "platform/media/cast/CastContext.h"
#include "platform/media/cast/CastControls.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Theme.h"

namespace media {

MiniMediaControlsView::MiniMediaControlsView(const ui::Rect& frame) : View(frame) {
    setBackgroundColor(ui::theme::color(ui::theme::navigationBar));
    title_ = addSubview(std::make_unique<ui::Label>());
    title_->setTextColor(ui::theme::color(ui::theme::white));
    title_->setFont(ui::systemFont(13));
    expand_ = addSubview(std::make_unique<ui::Button>());
    // Opens the expanded controls through the shared cast context.
    expand_->addTarget([](ui::Control&) { CastContext::sharedInstance().presentDefaultExpandedMediaControls(); },
                       ui::ControlEvent::touchUpInside);
    playPause_ = addSubview(std::make_unique<ui::Button>());
    playPause_->setTitleColor(ui::theme::color(ui::theme::white));
    playPause_->setTitleFont(ui::systemFont(18));
    playPause_->addTarget(
        [](ui::Control&) {
            if (RemoteMediaClient* media = connectedMediaClient()) togglePlayPause(*media);
        },
        ui::ControlEvent::touchUpInside);
    CastContext::sharedInstance().sessionManager().addListener(this);
    // Stores and tests in one step; the bar attaches only when a client is connected at
    // construction.
    if ((watched_ = connectedMediaClient())) watched_->addListener(this);
    refresh();
}

MiniMediaControlsView::~MiniMediaControlsView() {
    CastContext::sharedInstance().sessionManager().removeListener(this);
    // Removes itself only from a client that is still connected; after a session end watched_ is
    // null.
    if (watched_ && watched_ == connectedMediaClient()) watched_->removeListener(this);
}

void MiniMediaControlsView::layoutSubviews() {
    const ui::Rect area = bounds();
    // The title takes the width less 64, and never less than 0. A 320-wide bar puts the title at x
    // 12 to 268 and play/pause at 272 to 316; the expand button copies the title's frame, so
    // clicking the text opens the expanded controls.
    title_->setFrame(ui::Rect(12, 0, std::max(0.0, area.width() - 64), area.height()));
    expand_->setFrame(title_->frame());
    playPause_->setFrame(ui::Rect(area.width() - 48, 0, 44, area.height()));
}

void MiniMediaControlsView::refresh() {
    RemoteMediaClient* media = connectedMediaClient();
    // Hidden whenever no client is connected, whatever the session is doing.
    setHidden(media == nullptr);
    const auto& status = media ? media->mediaStatus() : std::optional<MediaStatus>();
    title_->setText(status ? status->title : "");
    playPause_->setTitle(isPlaying(status) ? "❚❚" : "▶");
}

void MiniMediaControlsView::sessionDidStart(CastSession&) {
    // RemoteMediaClient::addListener ignores a listener that is already present, so attaching
    // again to the same client is harmless.
    if ((watched_ = connectedMediaClient())) watched_->addListener(this);
    refresh();
}

void MiniMediaControlsView::sessionDidEnd(CastSession&, const std::string&) {
    // Only clears the pointer; refresh then hides the bar.
    watched_ = nullptr;
    refresh();
}

void MiniMediaControlsView::remoteMediaClientDidUpdateMediaStatus(RemoteMediaClient&) { refresh(); }

}  // namespace media
