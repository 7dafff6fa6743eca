/*
 * Draws the volume button's speaker on a transparent, antialiased 40 by 40 image: a filled white
 * body, then, in a white 3-point round-capped pen, either a cross when muted or two sound-wave
 * arcs.
 */
#include "platform/media/player/PlayerIcons.h"

#include <QPainter>
#include <QPainterPath>

namespace media {

QImage speakerIcon(bool muted) {
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    QPainterPath speaker;
    speaker.moveTo(6, 15);
    speaker.lineTo(13, 15);
    speaker.lineTo(21, 8);
    speaker.lineTo(21, 32);
    speaker.lineTo(13, 25);
    speaker.lineTo(6, 25);
    speaker.closeSubpath();
    painter.drawPath(speaker);
    QPen pen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    if (muted) {
        painter.drawLine(QPointF(26, 14), QPointF(36, 26));
        painter.drawLine(QPointF(36, 14), QPointF(26, 26));
    } else {
        // Qt's arc angles count sixteenths of a degree, so each wave runs 120°, from -60° to +60°,
        // opening to the speaker's right.
        painter.drawArc(QRectF(17, 13, 12, 14), -60 * 16, 120 * 16);
        painter.drawArc(QRectF(15, 8, 22, 24), -60 * 16, 120 * 16);
    }
    return image;
}

}  // namespace media
