/*
 * Builds the floating picture-in-picture window. It owns the VideoView moved into it as a subview
 * that fills it, and lays two round buttons over its top corners, which call back to restore or
 * close. takeVideo can hand the video out again; layout then keeps placing the buttons over an
 * empty window. The window is placed once, at construction, near the lower right corner of the
 * primary screen's available area.
 */
#include "platform/media/player/PictureInPictureWindow.h"

#include "platform/media/player/VideoView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/core/Theme.h"

#include <QGuiApplication>
#include <QScreen>

namespace media {

namespace {

constexpr double kWidth = 320;
constexpr double kHeight = 180;
constexpr double kButton = 28;
constexpr double kMargin = 24;

// Makes a round button kButton wide whose touch-up runs `action`; the action is moved into the
// target's closure, so the button holds it for as long as it lives.
std::unique_ptr<ui::Button> smallButton(const std::string& title, const std::string& spoken, std::function<void()> action) {
    auto button = std::make_unique<ui::Button>(ui::Rect(0, 0, kButton, kButton));
    button->setTitle(title);
    // A screen reader says what it does, not its symbol.
    button->setAccessibilityLabel(spoken);
    button->setTitleColor(ui::theme::color(ui::theme::white));
    button->setBackgroundColor(ui::theme::color(ui::theme::dimmedBackground));
    button->layer().setCornerRadius(kButton / 2);
    button->addTarget([action = std::move(action)](ui::Control&) { action(); }, ui::ControlEvent::touchUpInside);
    return button;
}

}  // namespace

PictureInPictureWindow::PictureInPictureWindow(std::unique_ptr<VideoView> video, std::function<void()> restore,
                                               std::function<void()> close)
    : View(ui::Rect(0, 0, kWidth, kHeight)) {
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
    setWindowTitle(QStringLiteral("Trevanto"));
    setBackgroundColor(ui::theme::color(ui::theme::black));
    video->setFrame(bounds());
    video_ = addSubview(std::move(video));
    restore_ = addSubview(smallButton("⤢", "Volver al reproductor", std::move(restore)));
    close_ = addSubview(smallButton("✕", "Cerrar", std::move(close)));
    // Over the video's own native window.
    liftAboveVideo(*restore_);
    liftAboveVideo(*close_);
    // The lower right corner of the screen, where it covers the least.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // With a 1920x1080 available area at the origin, right() is 1919 and bottom() is 1079, so
        // the window's top left corner goes to (1575, 875).
        move(area.right() - static_cast<int>(kWidth + kMargin), area.bottom() - static_cast<int>(kHeight + kMargin));
    }
    layoutSubviews();
}

PictureInPictureWindow::~PictureInPictureWindow() = default;

std::unique_ptr<VideoView> PictureInPictureWindow::takeVideo() {
    if (!video_) return nullptr;
    auto detached = video_->detachFromSuperview();
    video_ = nullptr;
    // detachFromSuperview hands back the base view; video_ was only ever set from the VideoView
    // added in the constructor, which makes the downcast hold.
    return std::unique_ptr<VideoView>(static_cast<VideoView*>(detached.release()));
}

void PictureInPictureWindow::layoutSubviews() {
    const ui::Rect area = bounds();
    if (video_) video_->setFrame(area);
    close_->setFrame(ui::Rect(6, 6, kButton, kButton));
    restore_->setFrame(ui::Rect(area.width() - kButton - 6, 6, kButton, kButton));
    // Raising both after every layout keeps them above the video subview among this view's
    // children.
    close_->raise();
    restore_->raise();
}

}  // namespace media
