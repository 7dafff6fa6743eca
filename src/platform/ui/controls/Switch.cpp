/*
 * An on/off control that redraws on every change. Only a tap flips it and sends valueChanged,
 * while setOn changes the value silently.
 */
#include "platform/ui/controls/Switch.h"
#include "platform/ui/core/Theme.h"

#include <QPainter>

namespace ui {

Switch::Switch(const Rect& frame) : Control(frame) {}

// The second argument is not used; the change shows at the next paint.
void Switch::setOn(bool on, bool) {
    on_ = on;
    update();
}

void Switch::setOnTintColor(const QColor& color) {
    onTint_ = color;
    update();
}

void Switch::tapped(Point) {
    setOn(!on_);
    sendActions(ControlEvent::valueChanged);
}

void Switch::draw(QPainter& painter) {
    const QRectF area(1, 1, width() - 2, height() - 2);
    const double r = area.height() / 2;
    painter.setPen(QPen(theme::color(theme::switchTrackBorder), 1));
    painter.setBrush(on_ ? onTint_ : theme::color(theme::switchKnob));
    painter.drawRoundedRect(area, r, r);
    const double knob = area.height() - 2;
    // In the default 51×31 frame the area is 49×29 from (1, 1), and the 27-wide knob sits at x 2
    // when off or x 22 when on.
    const double x = on_ ? area.right() - knob - 1 : area.left() + 1;
    painter.setPen(QPen(theme::color(theme::switchKnobBorder), 0.5));
    painter.setBrush(theme::color(theme::switchKnob));
    painter.drawEllipse(QRectF(x, area.top() + 1, knob, knob));
}

}  // namespace ui
