/*
 * Treats the bounds origin as the content offset and gives each axis a range from minus the
 * leading inset up to a maximum taken from content size, insets and frame. Every move ends in
 * applyOffset, which sets the origin and calls didScroll, then onScroll. The wheel and the kinetic
 * scroller's Scroll events go through userScroll, and keys through setContentOffset; all three
 * clamp to the range and show the indicators. A QScroller learns the range from ScrollPrepare
 * events, and its state changes let the indicators fade once no drag or glide runs. Offsets that
 * code passes to setContentOffset are not clamped; only a shrink of the content or the frame pulls
 * them back.
 */
#include "platform/ui/controls/ScrollView.h"

#include "platform/ui/controls/DragPanning.h"
#include "platform/ui/controls/ScrollIndicators.h"

#include <QKeyEvent>
#include <QScrollEvent>
#include <QScrollPrepareEvent>
#include <QScroller>
#include <QWheelEvent>

#include <algorithm>

namespace ui {

ScrollView::ScrollView(const Rect& frame) : View(frame) {
    setClipsToBounds(true);
    indicators_ = new ScrollIndicators(*this);
    DragPanning::install();
}

ScrollView::~ScrollView() {
    if (scrolling_) AnimationClock::shared().cancel(scrolling_);
}

QWidget* ScrollView::widgetKeptInPlace() const { return indicators_; }

void ScrollView::setContentSize(Size size) {
    if (size == contentSize_) return;
    // Shrinking along either axis counts. Growth never moves the offset.
    const bool shrank = size.width() < contentSize_.width() || size.height() < contentSize_.height();
    contentSize_ = size;
    // A drag or a glide under way learns the new extent (a page of items arrived).
    if (QScroller::hasScroller(this)) {
        QScroller* scroller = QScroller::scroller(this);
        // Only an active scroller is asked to resend; the resend runs ScrollPrepare again, so the
        // scroller gets the new range.
        if (scroller->state() != QScroller::Inactive) scroller->resendPrepareEvent();
    }
    // Content that shrank (other data, a shorter list) leaves no offset past its end.
    if (shrank) keepOffsetInRange();
}

void ScrollView::setContentInset(EdgeInsets inset) { inset_ = inset; }

Point ScrollView::minimumContentOffset() const { return Point(-inset_.left, -inset_.top); }

Point ScrollView::maximumContentOffset() const {
    const Size visible = frame().size();
    // With a content height of 1000, a bottom inset of 20 and a frame height of 400, the maximum y
    // is 620. With a content height of 300, the result is -100, so the maximum falls back to -top
    // inset, equals the minimum, and the axis does not scroll.
    return Point(std::max(-inset_.left, contentSize_.width() + inset_.right - visible.width()),
                 std::max(-inset_.top, contentSize_.height() + inset_.bottom - visible.height()));
}

bool ScrollView::scrollsHorizontally() const { return maximumContentOffset().x() > minimumContentOffset().x(); }

bool ScrollView::scrollsVertically() const { return maximumContentOffset().y() > minimumContentOffset().y(); }

bool ScrollView::isDragging() const {
    if (!QScroller::hasScroller(const_cast<ScrollView*>(this))) return false;
    const auto state = QScroller::scroller(const_cast<ScrollView*>(this))->state();
    return state == QScroller::Pressed || state == QScroller::Dragging;
}

bool ScrollView::isDecelerating() const {
    return QScroller::hasScroller(const_cast<ScrollView*>(this)) &&
           QScroller::scroller(const_cast<ScrollView*>(this))->state() == QScroller::Scrolling;
}

void ScrollView::stopDeceleration() {
    if (QScroller::hasScroller(this)) QScroller::scroller(this)->stop();
}

void ScrollView::flashScrollIndicators() { indicators_->flash(isDragging() || isDecelerating()); }

void ScrollView::setContentOffset(Point offset, bool animated) {
    // Both a user glide and a running animation are stopped, so only this call moves the offset.
    stopDeceleration();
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
    // Each step interpolates from the offset captured at the start; the completion clears
    // scrolling_ only while the view still exists.
    scrolling_ = AnimationClock::shared().add(0.3, 0, Curve::easeInOut, [self, from, offset](double t) {
        if (self) self->applyOffset(from + (offset - from) * t);
    }, [self](bool) {
        if (self) self->scrolling_ = 0;
    });
}

void ScrollView::applyOffset(Point offset) {
    // Without this early return, didScroll and onScroll would fire for moves that change nothing.
    if (offset == contentOffset()) return;
    setBoundsOrigin(offset);
    didScroll();
    if (onScroll) onScroll(*this);
}

void ScrollView::keepOffsetInRangeAfterResize() {
    // The range is checked once per frame size, so repeated layouts at the same size leave an
    // offset that code set past the end where it is.
    if (frame().size() == rangeCheckedFor_) return;
    rangeCheckedFor_ = frame().size();
    keepOffsetInRange();
}

void ScrollView::keepOffsetInRange() {
    const Point offset = contentOffset();
    const Point last = maximumContentOffset();
    // Each axis is capped at max(last, minimum); an offset below the minimum is left alone. A y of
    // 700 against a maximum of 620 becomes 620.
    const Point kept(std::min(offset.x(), std::max(last.x(), minimumContentOffset().x())),
                     std::min(offset.y(), std::max(last.y(), minimumContentOffset().y())));
    if (kept != offset) setContentOffset(kept, false);
}

void ScrollView::userScroll(Point offset) {
    if (offset == contentOffset()) return;
    // onScroll may destroy this view, so the indicators are shown only if the guarded pointer
    // survives applyOffset.
    QPointer<ScrollView> self(this);
    applyOffset(offset);
    if (self) flashScrollIndicators();
}

void ScrollView::scrollerStateChanged() {
    // The finger is off and the glide is over: the indicators may fade now.
    if (!isDragging() && !isDecelerating()) indicators_->flash(false);
}

void ScrollView::wheelEvent(QWheelEvent* event) {
    if (!scrollEnabled_) {
        View::wheelEvent(event);
        return;
    }
    QPointF delta = event->pixelDelta();
    // angleDelta counts eighths of a degree, 120 per notch, so one notch gives 120 / 8 * 3 = 45
    // points.
    if (delta.isNull()) delta = QPointF(event->angleDelta()) / 8 * 3;  // about 45 points per notch
    // Shift turns a vertical wheel sideways.
    if ((event->modifiers() & Qt::ShiftModifier) && delta.x() == 0) delta = QPointF(delta.y(), 0);
    // The wheel moves this view only along an axis it scrolls; a wheel mostly along the
    // other axis goes on to the view around it (a page around a row of posters).
    const bool vertical = std::abs(delta.y()) > std::abs(delta.x());
    // A diagonal delta with equal parts counts as horizontal.
    if (vertical ? !scrollsVertically() : !scrollsHorizontally()) {
        event->ignore();
        return;
    }
    const Point min = minimumContentOffset();
    const Point max = maximumContentOffset();
    Point target = contentOffset() - delta;
    target.setX(std::clamp(target.x(), min.x(), max.x()));
    target.setY(std::clamp(target.y(), min.y(), max.y()));
    // At a limit the event is ignored, so it propagates to the enclosing view.
    if (target == contentOffset()) {
        event->ignore();
        return;
    }
    // Any glide is stopped first, so the scroller does not overwrite the wheel's offset.
    stopDeceleration();
    userScroll(target);
    event->accept();
}

bool ScrollView::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ScrollPrepare: {
        auto* prepare = static_cast<QScrollPrepareEvent*>(event);
        prepare->setViewportSize(frame().size());
        prepare->setContentPosRange(QRectF(minimumContentOffset(), maximumContentOffset()));
        prepare->setContentPos(contentOffset());
        prepare->accept();
        if (QScroller::hasScroller(this)) {
            QScroller* scroller = QScroller::scroller(this);
            // UniqueConnection keeps repeated prepare events from connecting the slot more than
            // once.
            connect(scroller, &QScroller::stateChanged, this, &ScrollView::scrollerStateChanged, Qt::UniqueConnection);
        }
        return true;
    }
    case QEvent::Scroll: {
        const auto* scroll = static_cast<QScrollEvent*>(event);
        const Point min = minimumContentOffset();
        const Point max = maximumContentOffset();
        const QPointF to = scroll->contentPos();
        // Positions from the scroller are clamped, so a glide or drag never leaves the range.
        userScroll(Point(std::clamp(to.x(), min.x(), max.x()), std::clamp(to.y(), min.y(), max.y())));
        event->accept();
        return true;
    }
    default:
        return View::event(event);
    }
}

void ScrollView::setScrollsByKeyboard(bool scrolls) {
    keyboardScrolls_ = scrolls;
    setFocusPolicy(scrolls ? Qt::TabFocus : Qt::NoFocus);
}

bool ScrollView::offersKeyboardFocus() const {
    // With keyboard scrolling on, the view is a Tab stop only when the vertical range exceeds half
    // a point; with it off, this always returns true.
    return !keyboardScrolls_ || maximumContentOffset().y() > minimumContentOffset().y() + 0.5;
}

void ScrollView::keyPressEvent(QKeyEvent* event) {
    // Any modifier other than the keypad flag passes the key on unchanged.
    if (!keyboardScrolls_ || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        View::keyPressEvent(event);
        return;
    }
    // A line is a row of text; a page keeps a line of the one before in view.
    constexpr double kLine = 20;
    // A bounds height of 300 gives a page of 280. The page is never shorter than one line.
    const double page = std::max(kLine, bounds().height() - kLine);
    const double top = minimumContentOffset().y();
    // bottom is never above top, so the clamp below always has a valid range.
    const double bottom = std::max(top, maximumContentOffset().y());
    double y = contentOffset().y();
    switch (event->key()) {
    case Qt::Key_Up: y -= kLine; break;
    case Qt::Key_Down: y += kLine; break;
    case Qt::Key_PageUp: y -= page; break;
    case Qt::Key_PageDown: y += page; break;
    case Qt::Key_Home: y = top; break;
    case Qt::Key_End: y = bottom; break;
    default: View::keyPressEvent(event); return;
    }
    event->accept();
    // Only y moves; x is kept, and the move is immediate.
    setContentOffset(Point(contentOffset().x(), std::clamp(y, top, bottom)), false);
    flashScrollIndicators();
}

}  // namespace ui
