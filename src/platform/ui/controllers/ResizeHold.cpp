#include "platform/ui/controllers/ResizeHold.h"

#include "platform/ui/core/Theme.h"

#include <QPalette>
#include <QWidget>

#include <algorithm>

namespace ui {

namespace {

bool hasNativeChildWindow(const QWidget& window) {
    const auto children = window.findChildren<QWidget*>();
    return std::any_of(children.begin(), children.end(),
                       [](const QWidget* child) { return child->testAttribute(Qt::WA_NativeWindow); });
}

}  // namespace

ResizeHold::ResizeHold(QWidget& window) : window_(window) {
    longestWait_.setSingleShot(true);
    longestWait_.setInterval(kLongestWait);
    QObject::connect(&longestWait_, &QTimer::timeout, &window_, [this] { release(); });
}

void ResizeHold::hold(QSize from) {
    from_ = from;
    // Black over everything (an OpenGL child's frames too), drawn at the window's next paint,
    // before the window system's answer comes: every frame drawn until the window has its new
    // size and is laid out for it is black.
    if (!cover_) {
        cover_ = new QWidget(&window_);
        cover_->setObjectName(QLatin1String(kCoverName));
        QPalette black = cover_->palette();
        black.setColor(QPalette::Window, theme::color(theme::windowBackground));
        cover_->setPalette(black);
        cover_->setAutoFillBackground(true);
        cover_->setAttribute(Qt::WA_TransparentForMouseEvents);
        cover_->setFocusPolicy(Qt::NoFocus);
    }
    // A native child window (a video drawn by OpenGL, the small windows over it) lies above
    // anything the window itself draws: the cover is a native window too, then, stacked above
    // them all, or the video would show stretched to the new size before it is drawn at it.
    if (!cover_->testAttribute(Qt::WA_NativeWindow) && hasNativeChildWindow(window_)) {
        cover_->setAttribute(Qt::WA_DontCreateNativeAncestors);
        cover_->setAttribute(Qt::WA_NativeWindow);
    }
    cover_->setGeometry(window_.rect());
    cover_->raise();
    cover_->show();
    longestWait_.start();
}

void ResizeHold::resized(QSize size) {
    if (isHolding() && size != from_) release();
}

void ResizeHold::release() {
    longestWait_.stop();
    from_ = QSize();
    // The window draws itself again, at its new size.
    if (cover_) cover_->hide();
}

}  // namespace ui
