#include "screens/DotView.h"

#include "platform/foundation/Log.h"
#include "screens/CalendarEntries.h"

#include <QPainter>

#include <algorithm>

DotView::DotView(const ui::Rect& frame) : ui::View(frame) {
    if (!frame.isEmpty()) size_ = frame.size();
}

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

double DotView::outlineWidth(double diameter) { return std::clamp(diameter / 8, 0.5, 1.0); }

void DotView::draw(QPainter& painter) {
    const double diameter = std::min(bounds().width(), bounds().height());
    if (diameter <= 0) return;
    const double pen = outlineWidth(diameter);
    // The outline lies inside the bounds, around the colour.
    const QRectF circle((bounds().width() - diameter) / 2 + pen / 2, (bounds().height() - diameter) / 2 + pen / 2,
                        diameter - pen, diameter - pen);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(outlineColor(), pen));
    painter.setBrush(color_);
    painter.drawEllipse(circle);
}
