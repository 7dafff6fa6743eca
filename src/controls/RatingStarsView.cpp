#include "controls/RatingStarsView.h"

#include "platform/ui/Theme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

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
    stars_ = std::max(1, count);
    setRating(rating_);
}

void RatingStarsView::setRating(double rating) {
    if (!std::isfinite(rating)) rating = 0;
    rating_ = std::clamp(rating, 0.0, static_cast<double>(stars_));
    update();
}

double RatingStarsView::ratingAt(double x) const {
    const double width = bounds().width();
    if (width <= 0) return minTouch_;
    const double touched = std::ceil(std::clamp(x, 0.0, width) / (width / stars_));
    return std::clamp(touched, minTouch_, static_cast<double>(stars_));
}

ui::Size RatingStarsView::sizeThatFits(ui::Size) const { return ui::Size(stars_ * 26.0, 24); }

void RatingStarsView::tapped(ui::Point location) {
    const double touched = ratingAt(location.x());
    if (updateOnTouch_) setRating(touched);
    if (didFinishTouching) didFinishTouching(touched);
    ui::Control::tapped(location);
}

ui::FocusRingPlace RatingStarsView::focusRingPlace() {
    const double cell = bounds().width() / stars_;
    return {this, ui::Rect(cell * (focusedStar_ - 1), 0, cell, bounds().height())};
}

void RatingStarsView::focusInEvent(QFocusEvent* event) {
    ui::Control::focusInEvent(event);
    focusedStar_ = std::clamp(static_cast<int>(std::ceil(std::max(rating_, minTouch_))), 1, stars_);
    focusRingMoved();
}

void RatingStarsView::keyPressEvent(QKeyEvent* event) {
    const int step = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
    if (step == 0 || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        ui::Control::keyPressEvent(event);
        return;
    }
    focusedStar_ = std::clamp(focusedStar_ + step, 1, stars_);
    focusRingMoved();
    event->accept();
}

void RatingStarsView::keyActivated() {
    const double cell = bounds().width() / stars_;
    const ui::Point centre(cell * (focusedStar_ - 0.5), bounds().height() / 2);
    QPointer<RatingStarsView> self(this);
    touchBegan(centre);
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
        const double fill = std::clamp(rating_ - i, 0.0, 1.0);
        if (fill > 0) {
            painter.save();
            painter.setClipRect(QRectF(box.left(), 0, box.width() * fill, bounds().height()));
            painter.fillPath(star, filled);
            painter.restore();
        }
    }
}
