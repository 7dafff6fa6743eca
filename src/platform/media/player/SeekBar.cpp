/*
 * Holds the position as a fraction from 0 to 1, paints it as a grey track filled in accent up to a
 * knob, and turns a click into a new position plus a valueChanged action.
 */
#include "platform/media/player/SeekBar.h"

#include "platform/ui/core/Theme.h"

#include <QPainter>

#include <algorithm>

namespace media {

SeekBar::SeekBar(const ui::Rect& frame) : Control(frame) {}

void SeekBar::setValue(double value) {
    value = std::clamp(value, 0.0, 1.0);
    // Clamping comes first, so a repeated or out-of-range value that lands on the current one
    // skips the repaint.
    if (value == value_) return;
    value_ = value;
    update();
}

void SeekBar::draw(QPainter& painter) {
    const double w = frame().width();
    const double y = frame().height() / 2;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ui::theme::color(ui::theme::secondaryText));
    painter.drawRoundedRect(QRectF(0, y - 1.5, w, 3), 1.5, 1.5);
    painter.setBrush(ui::theme::color(ui::theme::accent));
    painter.drawRoundedRect(QRectF(0, y - 1.5, w * value_, 3), 1.5, 1.5);
    painter.drawEllipse(QPointF(w * value_, y), 6, 6);
}

void SeekBar::tapped(ui::Point location) {
    if (frame().width() <= 0) return;
    // A click at x 75 on a 300-wide bar gives 0.25.
    setValue(location.x() / frame().width());
    sendActions(ui::ControlEvent::valueChanged);
}

}  // namespace media
