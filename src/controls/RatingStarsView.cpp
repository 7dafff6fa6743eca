/*
 * Draws a row of star outlines filled up to the rating, and turns touches, arrow keys and Return
 * into ratings on the step grid. ratingAt maps an x position to a step, and lowest sets the floor
 * that both touches and keys use. focused_ holds the end of the step in the focus ring. Keys move
 * only focused_; keyActivated turns it into a synthetic touch at that step's centre, so keyboard
 * and pointer votes both go through tapped and didFinishTouching.
 */
#include "controls/RatingStarsView.h"

#include "platform/ui/accessibility/Accessibility.h"

#include "platform/ui/core/Theme.h"
#include "platform/ui/accessibility/ReaderNotices.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Ten points alternate between the outer radius and 0.45 of it, 36 degrees apart, starting
// straight up at angle -pi/2, so the five tips lie on the outer circle; the star fits the shorter
// side of the box.
QPainterPath starPath(const QRectF& box) {
    QPainterPath path;
    const QPointF centre = box.center();
    const double outer = std::min(box.width(), box.height()) / 2;
    const double inner = outer * 0.45;
    for (int i = 0; i < 10; ++i) {
        const double radius = i % 2 == 0 ? outer : inner;
        const double angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        const QPointF point(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

}  // namespace

RatingStarsView::RatingStarsView(const ui::Rect& frame) : ui::Control(frame) {}

void RatingStarsView::setStarCount(int count) {
    // Below 1 becomes 1, so divisions by the star count never meet zero; the current rating is
    // then clamped to the new count.
    stars_ = std::max(1, count);
    setRating(rating_);
}

void RatingStarsView::setRating(double rating) {
    // NaN or infinity shows as no stars.
    if (!std::isfinite(rating)) rating = 0;
    rating_ = std::clamp(rating, 0.0, static_cast<double>(stars_));
    update();
}

// Any value other than exactly 0.5 gives whole stars.
void RatingStarsView::setRatingStep(double step) { step_ = step == 0.5 ? 0.5 : 1.0; }

// The minimum touch rating rounded up to the step, and at least one step: a minimum of 0.3 with
// half stars gives 0.5, and a minimum of 0 gives the step itself.
double RatingStarsView::lowest() const { return std::max(step_, std::ceil(minTouch_ / step_) * step_); }

double RatingStarsView::ratingAt(double x) const {
    const double width = bounds().width();
    if (width <= 0) return lowest();
    // With a width of 100, 5 stars and half steps, x = 47 is 2.35 stars, which is 4.7 steps,
    // rounded up to 5 steps, so 2.5.
    const double touched = std::ceil(std::clamp(x, 0.0, width) / (width / stars_) / step_) * step_;
    return std::clamp(touched, lowest(), static_cast<double>(stars_));
}

// A half step such as 2.5 belongs to star 3.
int RatingStarsView::focusedStar() const { return std::clamp(static_cast<int>(std::ceil(focused_)), 1, stars_); }

// Ignores the proposed size: 26 points per star, 24 points tall.
ui::Size RatingStarsView::sizeThatFits(ui::Size) const { return ui::Size(stars_ * 26.0, 24); }

void RatingStarsView::tapped(ui::Point location) {
    const double touched = ratingAt(location.x());
    // The callback gets the touched rating even when the shown rating is left as it is.
    if (updateOnTouch_) setRating(touched);
    if (didFinishTouching) didFinishTouching(touched);
    ui::Control::tapped(location);
}

ui::FocusRingPlace RatingStarsView::focusRingPlace() {
    const double cell = bounds().width() / stars_;
    // The ring spans the step that ends at focused_: focused 2.5, half steps and 20-wide cells
    // give x 40 and width 10.
    return {this, ui::Rect(cell * (focused_ - step_), 0, cell * step_, bounds().height())};
}

void RatingStarsView::focusInEvent(QFocusEvent* event) {
    ui::Control::focusInEvent(event);
    // Focus given back (an alert that answered a vote went) leaves the ring where it was.
    const bool byKey = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    if (!byKey && focusedOnce_) {
        focusRingMoved();
        return;
    }
    focusedOnce_ = true;
    // The step the rating reaches (a shown score of 3.2 stars starts on the fourth star).
    focused_ = std::clamp(std::ceil(rating_ / step_ - 1e-9) * step_, lowest(), static_cast<double>(stars_));
    focusRingMoved();
}

void RatingStarsView::keyPressEvent(QKeyEvent* event) {
    const int step = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
    // Other keys, and any modifier except the keypad one, go to the base class; keypad arrows
    // still move the ring.
    if (step == 0 || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        ui::Control::keyPressEvent(event);
        return;
    }
    focused_ = std::clamp(focused_ + step * step_, lowest(), static_cast<double>(stars_));
    focusRingMoved();
    // The ring moves over the stars, the vote waits for Return: a screen reader hears what
    // Return would give.
    ui::announce(*this, accessibleInfo().description);
    event->accept();
}

void RatingStarsView::keyActivated() {
    const double cell = bounds().width() / stars_;
    // The centre of the focused step: focused 2.5, half steps and 20-wide cells give x 45, which
    // ratingAt maps back to 2.5.
    const ui::Point centre(cell * (focused_ - step_ / 2), bounds().height() / 2);
    QPointer<RatingStarsView> self(this);
    touchBegan(centre);
    // The guard skips touchEnded if the view was destroyed during touchBegan.
    if (self) touchEnded(centre);
}

void RatingStarsView::draw(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    const double cell = bounds().width() / stars_;
    const QColor filled = ui::theme::color(ui::theme::accent);
    for (int i = 0; i < stars_; ++i) {
        const QRectF box(i * cell + 2, 2, cell - 4, bounds().height() - 4);
        const QPainterPath star = starPath(box);
        painter.setPen(QPen(filled, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(star);
        // How much of star i is filled: a rating of 3.2 fills the fourth star (i = 3) to 0.2 of
        // its box width through the clip, and leaves later stars as outlines.
        const double fill = std::clamp(rating_ - i, 0.0, 1.0);
        if (fill > 0) {
            painter.save();
            painter.setClipRect(QRectF(box.left(), 0, box.width() * fill, bounds().height()));
            painter.fillPath(star, filled);
            painter.restore();
        }
    }
}
