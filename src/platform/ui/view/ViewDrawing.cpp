#include "platform/ui/view/View.h"
#include "platform/ui/core/Theme.h"

#include "platform/ui/view/CornerMask.h"
#include "platform/ui/view/LayerRendering.h"
#include "platform/ui/view/LayerShadow.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace ui {

void View::draw(QPainter&) {}

void View::updateShadow() {
    update();
    if (View* parent = superview()) parent->update();
}

void View::updateClipMask() {
    // A rounded clip holds for the subviews too: the widget's mask clips them (square corners
    // need none, Qt clips children to their parent's rectangle anyway). A mask has no soft
    // edge, so it lies one point outside the rounded shape: the view's own content is cut with
    // an antialiased edge in paintEvent, and the mask must not cut that edge again.
    const double radius = layer_.cornerRadius();
    if (!layer_.masksToBounds() || radius <= 0 || width() <= 0 || height() <= 0) {
        if (!mask().isEmpty()) clearMask();
        return;
    }
    QPainterPath shape;
    shape.addRoundedRect(QRectF(-1, -1, width() + 2, height() + 2), radius + 1, radius + 1);
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

void View::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateClipMask();
}

void View::paintContent(QPainter& painter, const QPainterPath& shape) {
    if (presentationBackground_.alpha() > 0) {
        const QRectF area(0, 0, width(), height());
        const QTransform device = painter.deviceTransform();
        if (layer_.cornerRadius() <= 0 && device.type() <= QTransform::TxTranslate) {
            // A plain rectangle on whole pixels, in bands of a few rows: Qt hands a fill of more
            // rows to its thread pool in pieces, waking threads at every paint (a grid's
            // background at every scroll step). The same pixels are filled with the same colour.
            constexpr double kBandRows = 32;
            for (double top = 0; top < area.height(); top += kBandRows)
                painter.fillRect(QRectF(0, top, area.width(), std::min(kBandRows, area.height() - top)),
                                 presentationBackground_);
        } else {
            painter.fillPath(shape, presentationBackground_);
        }
    }
    // Sublayers lie on the view's background, under what the view draws itself (its texts and
    // images stand for the subviews that would carry them).
    paintSublayers(painter, layer_);
    draw(painter);
    paintSubviewShadows(painter, *this);
}

void View::paintEvent(QPaintEvent*) {
    paintedPlace_ = QRect(mapTo(window(), QPoint(0, 0)), size());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(effectiveAlpha());
    const QRectF area(0, 0, width(), height());
    const double radius = layer_.cornerRadius();
    QPainterPath shape;
    shape.addRoundedRect(area, radius, radius);
    if (layer_.masksToBounds() && radius > 0 && !area.isEmpty()) {
        // The content is drawn on a picture at the target's resolution whose corners are then
        // cut along the antialiased rounded shape: a clip path would leave stair-stepped edges.
        const QTransform device = painter.deviceTransform();
        const qreal scale = std::max<qreal>(1, std::hypot(device.m11(), device.m12()));
        const QSize pixels(static_cast<int>(std::ceil(area.width() * scale)),
                           static_cast<int>(std::ceil(area.height() * scale)));
        // A view whose drawing has a key, with nothing on it but its background, paints the cut
        // picture kept for that key again.
        std::optional<CutPictures::Key> key;
        if (auto own = contentKey(); own && layer_.sublayers().empty() && !hasSubviewShadows(*this)) {
            const QRgba64 background = presentationBackground_.rgba64();
            key = CutPictures::Key{*own, static_cast<std::uint64_t>(background), pixels, area.width(), area.height(),
                                   radius, scale};
        }
        QImage content = key ? CutPictures::shared().find(*key) : QImage();
        if (content.isNull()) {
            content = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            content.setDevicePixelRatio(scale);
            content.fill(theme::color(theme::clear));
            {
                QPainter offscreen(&content);
                offscreen.setRenderHint(QPainter::Antialiasing);
                paintContent(offscreen, shape);
            }
            CornerMask::of(pixels, area.width(), area.height(), radius, scale).apply(content);
            if (key) CutPictures::shared().insert(*key, content);
        }
        // Put in place in bands of a few rows: the widget's rounded mask makes the clip a region,
        // and Qt hands a picture of more rows under such a clip to its thread pool in pieces,
        // waking threads at every paint. The same pixels land in the same places: drawn without
        // antialiasing, each band's edges are rounded to whole device pixels, the same way for the
        // band above and the band below (at 125 % or 150 % an edge can fall inside a pixel, which
        // two antialiased bands would each cover only in part, leaving a seam).
        constexpr int kBandRows = 32;
        const double pointsPerRow = area.height() / pixels.height();
        painter.setRenderHint(QPainter::Antialiasing, false);
        for (int top = 0; top < pixels.height(); top += kBandRows) {
            const int rows = std::min(kBandRows, pixels.height() - top);
            painter.drawImage(QRectF(0, top * pointsPerRow, area.width(), rows * pointsPerRow), content,
                              QRectF(0, top, pixels.width(), rows));
        }
        painter.setRenderHint(QPainter::Antialiasing);
    } else {
        painter.save();
        paintContent(painter, shape);
        painter.restore();
    }
    if (layer_.borderWidth() > 0) {
        const double half = layer_.borderWidth() / 2;
        QPainterPath border;
        border.addRoundedRect(area.adjusted(half, half, -half, -half), radius, radius);
        painter.setPen(QPen(layer_.borderColor(), layer_.borderWidth()));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(border);
    }
}
}  // namespace ui
