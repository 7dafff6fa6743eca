#include "platform/ui/controls/ImageView.h"
#include "platform/ui/core/Theme.h"

#include <QPainter>

#include <cmath>

namespace ui {

ImageView::ImageView(const Rect& frame) : View(frame) {}

ImageView::ImageView(const QImage& image) : View(Rect(0, 0, image.width(), image.height())), image_(image) {}

void ImageView::setImage(const QImage& image) {
    // A cell shows nothing for a moment and then the same picture again (a grid's reload):
    // what was drawn stays until another picture comes.
    if (!image.isNull() && image.cacheKey() != std::get<0>(drawnFrom_)) drawn_ = QImage();
    image_ = image;
    update();
}

void ImageView::setContentMode(ContentMode mode) {
    mode_ = mode;
    update();
}

std::optional<std::uint64_t> ImageView::contentKey() const {
    // Qt's key names the pixels (a copy keeps it, a change makes a new one); shifted, it leaves
    // the three low bits to the mode.
    return (static_cast<std::uint64_t>(image_.cacheKey()) << 3) ^ static_cast<std::uint64_t>(mode_);
}

Size ImageView::sizeThatFits(Size) const { return image_.isNull() ? Size(0, 0) : Size(image_.size()); }

void ImageView::draw(QPainter& painter) {
    if (image_.isNull()) return;
    const QRectF area(0, 0, width(), height());
    QSizeF size = image_.size();
    switch (mode_) {
    case ContentMode::scaleToFill: size = area.size(); break;
    case ContentMode::scaleAspectFit: size.scale(area.size(), Qt::KeepAspectRatio); break;
    case ContentMode::scaleAspectFill: size.scale(area.size(), Qt::KeepAspectRatioByExpanding); break;
    case ContentMode::center: break;
    }
    QRectF target(QPointF(0, 0), size);
    target.moveCenter(area.center());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // An image scaled to the view is scaled once and kept while the image, the mode, the
    // size and the render hints stay: a grid repaints every poster at each step of a scroll.
    // Kept only where the view's points are whole device pixels (no scale, no fraction), so
    // that the kept pixels are the ones a direct draw makes: the image is drawn on clear
    // pixels the way it would be drawn here, and then put here unscaled.
    const QTransform device = painter.deviceTransform();
    const bool wholePixels = device.type() <= QTransform::TxTranslate && device.dx() == std::floor(device.dx()) &&
                             device.dy() == std::floor(device.dy());
    if (!wholePixels || target.size() == QSizeF(image_.size()) || area.isEmpty()) {
        painter.drawImage(target, image_);
        return;
    }
    const auto from = std::make_tuple(image_.cacheKey(), mode_, width(), height(), static_cast<int>(painter.renderHints()));
    if (drawn_.isNull() || drawnFrom_ != from) {
        drawn_ = QImage(width(), height(), QImage::Format_ARGB32_Premultiplied);
        drawn_.fill(theme::color(theme::clear));
        QPainter scaled(&drawn_);
        scaled.setRenderHints(painter.renderHints());
        scaled.drawImage(target, image_);
        drawnFrom_ = from;
    }
    // One to one on whole pixels: without smoothing Qt copies the pixels in one go (with it,
    // it samples every pixel, on its thread pool), and the pixels come out the same.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QPointF(0, 0), drawn_);
    painter.restore();
}

}  // namespace ui
