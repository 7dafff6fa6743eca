/*
 * Maps each alert style to its theme colour and paints the round badge: an outer disc in the
 * background colour, an inner disc in the style colour, and the style's symbol stroked 3 wide in
 * the theme's symbol colour.
 */
#include "platform/ui/controllers/AlertIcon.h"

#include "platform/ui/core/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace ui {

QColor alertStyleColor(AlertViewStyle style) {
    switch (style) {
    case AlertViewStyle::success: return theme::color(theme::alertSuccess);
    case AlertViewStyle::error: return theme::color(theme::alertError);
    case AlertViewStyle::notice: return theme::color(theme::alertNotice);
    case AlertViewStyle::warning: return theme::color(theme::alertWarning);
    case AlertViewStyle::info: return theme::color(theme::alertInfo);
    case AlertViewStyle::edit: return theme::color(theme::alertEdit);
    case AlertViewStyle::wait: return theme::color(theme::alertWait);
    case AlertViewStyle::question: return theme::color(theme::alertQuestion);
    }
    // Reached only by a value outside the eight listed styles, which gets info's colour.
    return theme::color(theme::alertInfo);
}

AlertIcon::AlertIcon(const Rect& frame, QColor background, QColor color, AlertViewStyle style, double iconHeight)
    : View(frame), background_(std::move(background)), color_(std::move(color)), style_(style), icon_(iconHeight) {}

void AlertIcon::draw(QPainter& p) {
    const QRectF outer(0, 0, width(), height());
    p.setPen(Qt::NoPen);
    p.setBrush(background_);
    p.drawEllipse(outer);
    p.setBrush(color_);
    // The inner disc is inset 4 on each side, so the background shows as a 4-wide ring; a 64 by 64
    // frame gives a 56 by 56 disc.
    p.drawEllipse(outer.adjusted(4, 4, -4, -4));
    const QPointF c = outer.center();
    // Each symbol spans the icon height around the centre; with the default 20, h is 10, so the
    // cross runs from 10 left and above the centre to 10 right and below it.
    const double h = icon_ / 2;
    p.setPen(QPen(theme::color(theme::alertIconSymbol), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (style_) {
    case AlertViewStyle::error:
        p.drawLine(QPointF(c.x() - h, c.y() - h), QPointF(c.x() + h, c.y() + h));
        p.drawLine(QPointF(c.x() + h, c.y() - h), QPointF(c.x() - h, c.y() + h));
        break;
    case AlertViewStyle::success: {
        QPainterPath tick;
        tick.moveTo(c.x() - h, c.y());
        tick.lineTo(c.x() - h / 3, c.y() + h * 0.7);
        tick.lineTo(c.x() + h, c.y() - h * 0.7);
        p.drawPath(tick);
        break;
    }
    case AlertViewStyle::warning:
    case AlertViewStyle::notice:
        // Warning and notice share the exclamation mark: a stem from the top down to a third of h
        // below the centre, and a dot at the bottom.
        p.drawLine(QPointF(c.x(), c.y() - h), QPointF(c.x(), c.y() + h / 3));
        p.drawPoint(QPointF(c.x(), c.y() + h));
        break;
    // Info, edit, wait and question get the upturned mark: a dot at the top and a stem from a
    // third of h above the centre down to the bottom.
    default:
        p.drawPoint(QPointF(c.x(), c.y() - h));
        p.drawLine(QPointF(c.x(), c.y() - h / 3), QPointF(c.x(), c.y() + h));
        break;
    }
}

}  // namespace ui
