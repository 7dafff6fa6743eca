/*
 * Draws the round colour dots. A dot view paints itself through drawDot, and dotPicture renders
 * that same drawing once into a pixmap kept in Qt's cache for each colour, size and scale, so
 * callers with many dots can copy the pixmap instead of painting each circle. Because drawDot is
 * the only place the circle's geometry is worked out, the view and the cached picture come out
 * alike. Setting the colour from text parses it with the calendar's colour reading and asks for a
 * repaint.
 */
#include "screens/DotView.h"

#include "platform/foundation/Log.h"
#include "screens/CalendarEntries.h"

#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>

#include <algorithm>
#include <cmath>

// A non-empty frame sets the dot's intrinsic size; an empty one keeps the 6 by 6 default.
DotView::DotView(const ui::Rect& frame) : ui::View(frame) {
    if (!frame.isEmpty()) size_ = frame.size();
}

// The intrinsic size and the bounds both take the new size, and invalidating the intrinsic size
// makes layout read it again.
void DotView::setFixedDotSize(ui::Size size) {
    size_ = size;
    setBoundsSize(size);
    invalidateIntrinsicContentSize();
}

void DotView::setColor(std::string_view colorText) {
    console::debug(std::string(colorText));
    color_ = calendar::dotColor(colorText);
    update();
}

QColor DotView::outlineColor() { return QColor(255, 255, 255, 217); }

// An eighth of the diameter, held between half a point and one point: a 6-point dot gets 0.75, a
// 2-point dot 0.5 and a 16-point dot 1.
double DotView::outlineWidth(double diameter) { return std::clamp(diameter / 8, 0.5, 1.0); }

void DotView::draw(QPainter& painter) { drawDot(painter, QPointF(0, 0), bounds().size(), color_); }

void DotView::drawDot(QPainter& painter, QPointF origin, ui::Size size, const QColor& color) {
    // The circle fits the shorter side and is centred along the longer one; a side of zero or less
    // draws nothing. For 10 by 6 the diameter is 6 and the pen 0.75, so the circle starts at x
    // 2.375 and y 0.375 and is 5.25 across.
    const double diameter = std::min(size.width(), size.height());
    if (diameter <= 0) return;
    const double pen = outlineWidth(diameter);
    // The outline lies inside the bounds, around the colour.
    const QRectF circle(origin.x() + (size.width() - diameter) / 2 + pen / 2,
                        origin.y() + (size.height() - diameter) / 2 + pen / 2, diameter - pen, diameter - pen);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(outlineColor(), pen));
    painter.setBrush(color);
    painter.drawEllipse(circle);
}

QPixmap DotView::dotPicture(const QColor& color, ui::Size size, double scale) {
    // Sizes and scale in hundredths: whole numbers format quickly.
    const auto hundredths = [](double value) { return QString::number(std::llround(value * 100)); };
    // The key holds the colour with its alpha in hexadecimal, both sides and the scale, so each
    // combination gets its own picture; a 6 by 6 dot at scale 2 ends in 600x600@200.
    const QString key = QLatin1String("trevanto.dot.") + QString::number(color.rgba(), 16) + QLatin1Char('.') +
                        hundredths(size.width()) + QLatin1Char('x') + hundredths(size.height()) + QLatin1Char('@') +
                        hundredths(scale);
    QPixmap picture;
    if (QPixmapCache::find(key, &picture)) return picture;
    // The image covers the dot in device pixels, rounded up and at least one pixel each way (6
    // points at scale 1.5 give 9 pixels); the device pixel ratio lets drawDot keep working in
    // points.
    QImage image(std::max(1, static_cast<int>(std::ceil(size.width() * scale))),
                 std::max(1, static_cast<int>(std::ceil(size.height() * scale))), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    {
        // The painter is scoped so that it finishes on the image before the image becomes a
        // pixmap.
        QPainter onPicture(&image);
        drawDot(onPicture, QPointF(0, 0), size, color);
    }
    picture = QPixmap::fromImage(std::move(image));
    QPixmapCache::insert(key, picture);
    return picture;
}
