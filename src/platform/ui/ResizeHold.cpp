#include "platform/ui/ResizeHold.h"

#include <QWidget>

namespace ui {

ResizeHold::ResizeHold(QWidget& window) : window_(window) {
    longestWait_.setSingleShot(true);
    longestWait_.setInterval(kLongestWait);
    QObject::connect(&longestWait_, &QTimer::timeout, &window_, [this] { release(); });
}

void ResizeHold::hold(QSize from) {
    from_ = from;
    // Updates are off for the window and everything in it (an OpenGL child's frames too): no
    // frame is drawn, and what is asked for meanwhile is drawn once updates are back on.
    window_.setUpdatesEnabled(false);
    longestWait_.start();
}

void ResizeHold::resized(QSize size) {
    if (isHolding() && size != from_) release();
}

void ResizeHold::release() {
    longestWait_.stop();
    from_ = QSize();
    // Turning updates back on repaints the whole window.
    window_.setUpdatesEnabled(true);
}

}  // namespace ui
