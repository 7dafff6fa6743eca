/*
 * Keeps two values for the bar. The first is the model progress, which is clamped and final at
 * once. The second is the drawn share, which either jumps to that value or moves toward it over a
 * quarter second on the shared animation clock. setProgress cancels any running animation before
 * it starts a new one, so only one animation writes the drawn share at a time. draw fills the
 * track, then the drawn share from the leading edge.
 */
#include "platform/ui/controls/ProgressView.h"

#include <QPainter>
#include <QPointer>

#include <algorithm>

namespace ui {

ProgressView::ProgressView(const Rect& frame)
    : View(frame.isEmpty() ? Rect(frame.topLeft(), Size(frame.width(), theme::size(theme::progressBarHeight))) : frame) {}

ProgressView::~ProgressView() {
    if (animation_) AnimationClock::shared().cancel(animation_);
}

void ProgressView::setProgress(double progress, bool animated) {
    progress_ = std::clamp(progress, 0.0, 1.0);
    if (animation_) {
        const auto running = animation_;
        animation_ = 0;
        AnimationClock::shared().cancel(running);
    }
    if (!animated) {
        shown_ = progress_;
        update();
        return;
    }
    // The animation starts from the drawn share, not the old model value, so a change made
    // mid-animation continues from where the bar is.
    const double from = shown_, to = progress_;
    // The callbacks hold a guarded pointer, so a clock step after the view is destroyed does
    // nothing.
    QPointer<ProgressView> self(this);
    animation_ = AnimationClock::shared().add(
        0.25, 0, Curve::easeOut,
        [self, from, to](double t) {
            if (!self) return;
            self->shown_ = from + (to - from) * t;
            self->update();
        },
        [self](bool) {
            if (self) self->animation_ = 0;
        });
}

void ProgressView::setProgressTintColor(const QColor& color) {
    progressTint_ = color;
    update();
}

void ProgressView::setTrackTintColor(const QColor& color) {
    trackTint_ = color;
    update();
}

Size ProgressView::sizeThatFits(Size size) const { return {size.width(), theme::size(theme::progressBarHeight)}; }

void ProgressView::draw(QPainter& painter) {
    const QRectF area(0, 0, width(), height());
    painter.fillRect(area, trackTint_.isValid() ? trackTint_ : theme::color(theme::progressTrack));
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    const double filled = area.width() * shown_;
    // Right to left anchors the bar at the right edge: a width of 200 with a drawn share of 0.25
    // gives filled 50 and a bar from x 150 to 200.
    const QRectF bar = rightToLeft ? QRectF(area.width() - filled, 0, filled, area.height()) : QRectF(0, 0, filled, area.height());
    painter.fillRect(bar, progressTint_.isValid() ? progressTint_ : tintColor());
}

}  // namespace ui
