/*
 * Paints a flat tint chosen by the blur style and keeps a content subview stretched to its full
 * size to hold callers' subviews.
 */
#include "platform/ui/controls/VisualEffectView.h"

#include "platform/ui/core/Theme.h"

#include <QPainter>

namespace ui {

VisualEffectView::VisualEffectView(BlurStyle style, const Rect& frame) : View(frame), style_(style) {
    content_ = addSubview(std::make_unique<View>(Rect(0, 0, frame.width(), frame.height())));
    content_->setAutoresizingMask(autoresizing::flexibleWidth | autoresizing::flexibleHeight);
}

void VisualEffectView::setEffect(BlurStyle style) {
    style_ = style;
    update();
}

void VisualEffectView::layoutSubviews() {
    // Set here as well as through the autoresizing mask, so the content matches the frame after
    // every layout.
    if (content_) content_->setFrame(Rect(0, 0, frame().width(), frame().height()));
}

void VisualEffectView::draw(QPainter& painter) {
    QColor veil;
    switch (style_) {
    case BlurStyle::dark: veil = theme::color(theme::blurDark); break;
    case BlurStyle::extraLight: veil = theme::color(theme::blurExtraLight); break;
    // Light, regular and prominent share one tint.
    case BlurStyle::light:
    case BlurStyle::regular:
    case BlurStyle::prominent: veil = theme::color(theme::blurLight); break;
    }
    painter.fillRect(QRectF(0, 0, width(), height()), veil);
}

}  // namespace ui
