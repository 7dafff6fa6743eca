/*
 * Scrolls by moving the bounds origin. applyOffset is the only path to it, and it calls didScroll
 * and then onScroll only when the offset really changes. An animated setContentOffset steps
 * through the shared animation clock, and any new offset request cancels the animation in flight.
 */
#include "platform/ui/ScrollView.h"

#include <QWheelEvent>

#include <algorithm>

namespace ui {

ScrollView::ScrollView(const Rect& frame) : View(frame) { setClipsToBounds(true); }

ScrollView::~ScrollView() {
    if (scrolling_) AnimationClock::shared().cancel(scrolling_);
}

void ScrollView::setContentSize(Size size) { contentSize_ = size; }

void ScrollView::setContentInset(EdgeInsets inset) { inset_ = inset; }

Point ScrollView::minimumContentOffset() const { return Point(-inset_.left, -inset_.top); }

// Example: content 1000 tall, bottom inset 20, frame 600 tall gives a maximum of 420. When the
// content is shorter than the frame, the maximum falls back to the minimum, minus the top inset.
Point ScrollView::maximumContentOffset() const {
    const Size visible = frame().size();
    return Point(std::max(-inset_.left, contentSize_.width() + inset_.right - visible.width()),
                 std::max(-inset_.top, contentSize_.height() + inset_.bottom - visible.height()));
}

void ScrollView::setContentOffset(Point offset, bool animated) {
    // A new request, animated or not, stops the running animation so the two never move the offset
    // against each other.
    if (scrolling_) {
        AnimationClock::Id id = scrolling_;
        scrolling_ = 0;
        AnimationClock::shared().cancel(id);
    }
    if (!animated) {
        applyOffset(offset);
        return;
    }
    const Point from = contentOffset();
    QPointer<ScrollView> self(this);
    scrolling_ = AnimationClock::shared().add(0.3, 0, Curve::easeInOut, [self, from, offset](double t) {
        if (self) self->applyOffset(from + (offset - from) * t);
    }, [self](bool) {
        if (self) self->scrolling_ = 0;
    });
}

void ScrollView::applyOffset(Point offset) {
    // Returning early keeps didScroll and onScroll from firing when nothing moved.
    if (offset == contentOffset()) return;
    setBoundsOrigin(offset);
    didScroll();
    if (onScroll) onScroll(*this);
}

void ScrollView::wheelEvent(QWheelEvent* event) {
    if (!scrollEnabled_) {
        View::wheelEvent(event);
        return;
    }
    QPoint delta = event->pixelDelta();
    // angleDelta is in eighths of a degree; a standard 120-unit notch gives 120 / 8 * 3 = 45
    // points.
    if (delta.isNull()) delta = event->angleDelta() / 8 * 3;  // about 45 points per notch
    const Point min = minimumContentOffset();
    const Point max = maximumContentOffset();
    Point target = contentOffset() - Point(delta.x(), delta.y());
    // A vertical wheel scrolls a content area that only extends sideways.
    if (contentSize_.height() <= frame().height() && delta.x() == 0)
        target = contentOffset() - Point(delta.y(), 0);
    target.setX(std::clamp(target.x(), min.x(), max.x()));
    target.setY(std::clamp(target.y(), min.y(), max.y()));
    // An event that moves nothing is ignored, so Qt passes it on to the parent widget.
    if (target == contentOffset()) {
        event->ignore();
        return;
    }
    applyOffset(target);
    event->accept();
}

}  // namespace ui
