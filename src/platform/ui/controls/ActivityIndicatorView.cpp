#include "platform/ui/controls/ActivityIndicatorView.h"

#include <QPainter>

namespace ui {

ActivityIndicatorView::ActivityIndicatorView(const Rect& frame, int type, QColor color, double padding)
    : View(frame), type_(type), color_(std::move(color)), padding_(padding) {}

ActivityIndicatorView::~ActivityIndicatorView() {
    if (animation_) AnimationClock::shared().cancel(animation_);
}

void ActivityIndicatorView::setColor(const QColor& color) {
    color_ = color;
    update();
}

void ActivityIndicatorView::startAnimating() {
    if (animation_) return;
    if (hidesWhenStopped_) setHidden(false);
    QPointer<ActivityIndicatorView> self(this);
    animation_ = AnimationClock::shared().add(
        0.9, 0, Curve::linear,
        [self](double p) {
            if (!self) return;
            self->phase_ = p;
            self->update();
        },
        {}, true);
}

void ActivityIndicatorView::stopAnimating() {
    if (!animation_) return;
    AnimationClock::Id id = animation_;
    animation_ = 0;
    AnimationClock::shared().cancel(id);
    if (hidesWhenStopped_) setHidden(true);
    update();
}

void ActivityIndicatorView::draw(QPainter& painter) {
    const double side = std::min(width(), height()) - 2 * padding_;
    if (side <= 0) return;
    QRectF box(0, 0, side, side);
    box.moveCenter(QRectF(0, 0, width(), height()).center());
    const double pen = std::max(2.0, side / 14);
    box.adjust(pen, pen, -pen, -pen);
    painter.setPen(QPen(color_, pen, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    const int start = static_cast<int>(-phase_ * 360 * 16);
    painter.drawArc(box, start, 270 * 16);
}

}  // namespace ui
