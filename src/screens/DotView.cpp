#include "screens/DotView.h"

#include "platform/foundation/Log.h"
#include "screens/CalendarEntries.h"

DotView::DotView(const ui::Rect& frame) : ui::View(frame) {
    if (!frame.isEmpty()) size_ = frame.size();
}

void DotView::setFixedDotSize(ui::Size size) {
    size_ = size;
    setBoundsSize(size);
    invalidateIntrinsicContentSize();
}

void DotView::setColor(std::string_view colorText) {
    console::line(std::string(colorText));
    // The rounded background alone makes the circle: a clip to the bounds would add the
    // widget's mask, whose hard edge turns a 6-point circle into a cross.
    layer().setCornerRadius(3);
    setBackgroundColor(calendar::dotColor(colorText));
}
