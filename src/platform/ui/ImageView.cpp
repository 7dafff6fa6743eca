/*
 * Shows one image, drawn at a size chosen by the content mode and always centered in the view;
 * setting the image or the mode asks for a repaint.
 */
#include "platform/ui/ImageView.h"

#include <QPainter>

namespace ui {

ImageView::ImageView(const Rect& frame) : View(frame) {}

ImageView::ImageView(const QImage& image) : View(Rect(0, 0, image.width(), image.height())), image_(image) {}

void ImageView::setImage(const QImage& image) {
    image_ = image;
    update();
}

void ImageView::setContentMode(ContentMode mode) {
    mode_ = mode;
    update();
}

// The natural size is the image's own size, whatever size is offered; with no image it is zero.
Size ImageView::sizeThatFits(Size) const { return image_.isNull() ? Size(0, 0) : Size(image_.size()); }

void ImageView::draw(QPainter& painter) {
    if (image_.isNull()) return;
    const QRectF area(0, 0, width(), height());
    QSizeF size = image_.size();
    switch (mode_) {
    case ContentMode::scaleToFill: size = area.size(); break;
    case ContentMode::scaleAspectFit: size.scale(area.size(), Qt::KeepAspectRatio); break;
    // Fill grows the image until both sides cover the view: a 200x100 image in a 100x100 view
    // draws at 200x100, reaching 50 points past each side once centered.
    case ContentMode::scaleAspectFill: size.scale(area.size(), Qt::KeepAspectRatioByExpanding); break;
    case ContentMode::center: break;
    }
    QRectF target(QPointF(0, 0), size);
    target.moveCenter(area.center());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image_);
}

}  // namespace ui
