#include "screens/SeenImages.h"

#include "platform/ui/core/Image.h"
#include "platform/ui/core/Theme.h"
#include "platform/ui/core/ImageToggle.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Drawn in a 64-unit square at three times that many pixels, so that the buttons always
// scale the picture down (smoothly) and never up.
constexpr int kUnits = 64;
constexpr int kScale = 3;

// An eye; seen: filled in the accent colour with a dark pupil; unseen: a gray outline
// struck through.
QImage drawEye(bool seen) {
    QImage image(kUnits * kScale, kUnits * kScale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(kScale, kScale);
    const QColor colour = seen ? ui::theme::color(ui::theme::accent) : ui::theme::color(ui::theme::secondaryText);

    QPainterPath eye;
    eye.moveTo(6, 32);
    eye.quadTo(32, 4, 58, 32);
    eye.quadTo(32, 60, 6, 32);
    painter.setPen(QPen(colour, 4));
    if (seen) {
        painter.setBrush(colour);
        painter.drawPath(eye);
        painter.setBrush(ui::theme::color(ui::theme::navigationBar));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(32, 32), 9, 9);
    } else {
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(eye);
        painter.drawEllipse(QPointF(32, 32), 8, 8);
        painter.drawLine(QPointF(12, 54), QPointF(52, 10));
    }
    return image;
}

}  // namespace

void registerSeenImages() {
    // A screen reader reads the seen mark's button by them: a toggle "Visto", checked or not.
    ui::setAccessibilityToggleForImageNamed("seen", "Visto", true);
    ui::setAccessibilityToggleForImageNamed("unseen", "Visto", false);
    // Drawn when a screen first shows them: the launch's first screen has none.
    if (ui::imageNamed("seen").isNull()) ui::registerImage("seen", [] { return drawEye(true); });
    if (ui::imageNamed("unseen").isNull()) ui::registerImage("unseen", [] { return drawEye(false); });
}
