/*
 * Builds a full-screen view of labels and buttons for the connected receiver's media and keeps it
 * current by listening to the session manager and to the connected remote media client. The
 * constructor registers with the session manager. viewDidLoad creates the subviews, wires each
 * button to the client that is connected when it is tapped, and starts watching that client. A
 * session start attaches to the new client. A session end clears the watched pointer and dismisses
 * the screen. Every report goes through refresh, which rewrites all texts and frames, and which
 * does nothing before the view is loaded.
 */
#include "platform/media/cast/ExpandedControlsViewController.h"

#include "platform/media/cast/CastContext.h"
#include "platform/media/cast/CastControls.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/LayoutView.h"
#include "platform/ui/core/Theme.h"

#include <algorithm>

namespace media {

namespace {

// Makes a centred label of at most two lines in the system font at `points`, handed back as a
// unique_ptr for addSubview to take.
std::unique_ptr<ui::Label> label(double points, const QColor& color) {
    auto made = std::make_unique<ui::Label>();
    made->setFont(ui::systemFont(points));
    made->setTextColor(color);
    made->setTextAlignment(ui::TextAlignment::center);
    made->setNumberOfLines(2);
    return made;
}

// Makes a button whose title is white normally and in the accent colour while highlighted.
std::unique_ptr<ui::Button> button(const std::string& title, double points) {
    auto made = std::make_unique<ui::Button>();
    made->setTitle(title);
    made->setTitleFont(ui::systemFont(points));
    made->setTitleColor(ui::theme::color(ui::theme::white));
    made->setTitleColor(ui::theme::color(ui::theme::accent), ui::ControlState::highlighted);
    return made;
}

// The receiver's player state in words.
std::string stateText(const std::string& playerState) {
    // Any other state, including "IDLE" and the empty text refresh passes when there is no status,
    // reads "Ready to cast".
    if (playerState == "PLAYING") return "Playing";
    if (playerState == "PAUSED") return "Paused";
    if (playerState == "BUFFERING") return "Loading...";
    return "Ready to cast";
}

}  // namespace

// Registers before the view exists, so session reports can arrive early; refresh guards against
// the unloaded view.
ExpandedControlsViewController::ExpandedControlsViewController() {
    CastContext::sharedInstance().sessionManager().addListener(this);
}

ExpandedControlsViewController::~ExpandedControlsViewController() {
    CastContext::sharedInstance().sessionManager().removeListener(this);
    // The client is told only while it is still the connected one; after a session end watched_ is
    // already null.
    if (watched_ && watched_ == connectedMediaClient()) watched_->removeListener(this);
}

void ExpandedControlsViewController::loadView() {
    // The root view calls layoutControls on each layout pass, so the frames follow size changes.
    setView(std::make_unique<ui::LayoutView>([this] { layoutControls(); }));
}

void ExpandedControlsViewController::viewDidLoad() {
    ui::View* root = view();
    root->setBackgroundColor(ui::theme::color(ui::theme::screenBackground));
    device_ = root->addSubview(label(13, ui::theme::color(ui::theme::secondaryText)));
    title_ = root->addSubview(label(20, ui::theme::color(ui::theme::white)));
    state_ = root->addSubview(label(14, ui::theme::color(ui::theme::accent)));
    back_ = root->addSubview(button("-30", 18));
    playPause_ = root->addSubview(button("▶", 30));
    forward_ = root->addSubview(button("+30", 18));
    stop_ = root->addSubview(button("Stop casting", 15));
    close_ = root->addSubview(button("✕", 20));

    // Seeks relative to the last reported position and never below 0, so at 12 s a back tap sends
    // seek(0). Without a connected client or a status, the tap does nothing.
    auto seekBy = [this](double delta) {
        RemoteMediaClient* media = connectedMediaClient();
        if (!media || !media->mediaStatus()) return;
        media->seek(std::max(0.0, media->mediaStatus()->streamPosition + delta));
    };
    back_->addTarget([seekBy](ui::Control&) { seekBy(-30); }, ui::ControlEvent::touchUpInside);
    forward_->addTarget([seekBy](ui::Control&) { seekBy(30); }, ui::ControlEvent::touchUpInside);
    playPause_->addTarget(
        [](ui::Control&) {
            // The client is looked up at tap time rather than held, so a tap after a new session
            // reaches the current client.
            if (RemoteMediaClient* media = connectedMediaClient()) togglePlayPause(*media);
        },
        ui::ControlEvent::touchUpInside);
    // Stops the receiver application too; the end comes back through sessionDidEnd, which closes
    // this screen.
    stop_->addTarget([](ui::Control&) { CastContext::sharedInstance().sessionManager().endSessionAndStopCasting(true); },
                     ui::ControlEvent::touchUpInside);
    close_->addTarget([this](ui::Control&) { dismiss(true); }, ui::ControlEvent::touchUpInside);
    // Attaches to a client already connected when the view loads; later ones arrive through
    // sessionDidStart.
    watch(connectedMediaClient());
    refresh();
}

void ExpandedControlsViewController::watch(RemoteMediaClient* media) {
    // A repeat of the client already watched is ignored; a null client only clears the pointer.
    if (watched_ == media) return;
    watched_ = media;
    if (media) media->addListener(this);
}

void ExpandedControlsViewController::refresh() {
    // The labels do not exist before viewDidLoad.
    if (!isViewLoaded()) return;
    CastSessionManager& manager = CastContext::sharedInstance().sessionManager();
    CastSession* session = manager.currentSession();
    device_->setText(session ? "Casting to " + session->device()->friendlyName : "Not casting");
    RemoteMediaClient* media = connectedMediaClient();
    const auto& status = media ? media->mediaStatus() : std::optional<MediaStatus>();
    title_->setText(status ? status->title : "");
    // With no status, stateText gets empty text and shows "Ready to cast".
    state_->setText(stateText(status ? status->playerState : ""));
    // Shows the pause glyph while isPlaying(status) holds, and the play glyph otherwise.
    playPause_->setTitle(isPlaying(status) ? "❚❚" : "▶");
    layoutControls();
}

void ExpandedControlsViewController::layoutControls() {
    if (!isViewLoaded()) return;
    const ui::Rect area = view()->bounds();
    const double w = area.width();
    // Everything is placed around the vertical middle. With 375×812 bounds, mid is 406, the title
    // spans y 306 to 362 at width 335, and the transport buttons start at x 57.5, 152.5 and 247.5,
    // each 70 wide.
    const double mid = area.height() / 2;
    close_->setFrame(ui::Rect(8, 8, 44, 44));
    device_->setFrame(ui::Rect(20, mid - 130, w - 40, 20));
    title_->setFrame(ui::Rect(20, mid - 100, w - 40, 56));
    state_->setFrame(ui::Rect(20, mid - 40, w - 40, 20));
    back_->setFrame(ui::Rect(w / 2 - 130, mid, 70, 60));
    playPause_->setFrame(ui::Rect(w / 2 - 35, mid, 70, 60));
    forward_->setFrame(ui::Rect(w / 2 + 60, mid, 70, 60));
    stop_->setFrame(ui::Rect(w / 2 - 80, mid + 90, 160, 40));
}

void ExpandedControlsViewController::sessionDidStart(CastSession&) {
    // A new session brings a new client: attach to it, then redraw.
    watch(connectedMediaClient());
    refresh();
}

void ExpandedControlsViewController::sessionDidEnd(CastSession&, const std::string&) {
    watched_ = nullptr;  // the session's client is going away with it
    // Redraws to the not-casting state first; a failure and a user's end are handled alike, and
    // the screen closes only if it was presented.
    refresh();
    if (presentingViewController()) dismiss(true);
}

// Any status change redraws the whole screen.
void ExpandedControlsViewController::remoteMediaClientDidUpdateMediaStatus(RemoteMediaClient&) { refresh(); }

}  // namespace media
