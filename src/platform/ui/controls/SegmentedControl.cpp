/*
 * Holds the segment titles and a selected index, which is either a valid index or noSegment.
 * Changes made from code only repaint. A click, or Left or Right with the focus, changes the
 * selection and sends valueChanged. Segments share the width equally, both for hit-testing in
 * tapped and for drawing.
 */
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/core/Theme.h"

#include "platform/ui/core/Font.h"

#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

namespace ui {

SegmentedControl::SegmentedControl(std::vector<std::string> titles, const Rect& frame)
    : Control(frame), titles_(std::move(titles)) {}

std::string SegmentedControl::titleForSegment(int index) const {
    // An out-of-range index yields an empty string; setTitle ignores one.
    if (index < 0 || index >= numberOfSegments()) return {};
    return titles_[static_cast<std::size_t>(index)];
}

void SegmentedControl::setTitle(std::string title, int index) {
    if (index < 0 || index >= numberOfSegments()) return;
    titles_[static_cast<std::size_t>(index)] = std::move(title);
    update();
}

void SegmentedControl::insertSegment(std::string title, int index) {
    // The index is clamped to 0..count, so an index out of range prepends or appends.
    index = std::clamp(index, 0, numberOfSegments());
    titles_.insert(titles_.begin() + index, std::move(title));
    // The selected title stays selected as it shifts right. noSegment (-1) is never >= index, so
    // it stays noSegment.
    if (selected_ >= index) ++selected_;
    update();
}

void SegmentedControl::removeAllSegments() {
    titles_.clear();
    selected_ = noSegment;
    update();
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
    // An invalid index clears the selection instead of being ignored.
    selected_ = (index >= 0 && index < numberOfSegments()) ? index : noSegment;
    update();
}

void SegmentedControl::tapped(Point location) {
    if (titles_.empty()) return;
    // A width of 300 with 3 segments gives 100 each, so x 250 maps to 2. An x at the full width
    // maps to the count and is rejected. A click on the selected segment sends nothing.
    const int index = static_cast<int>(location.x() / (width() / static_cast<double>(titles_.size())));
    if (index < 0 || index >= numberOfSegments() || index == selected_) return;
    selected_ = index;
    update();
    sendActions(ControlEvent::valueChanged);
}

void SegmentedControl::keyPressEvent(QKeyEvent* event) {
    const int step = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
    // With noSegment selected, Right picks 0, and Left gives -2, which falls through to Control.
    const int to = selected_ + step;
    if (step == 0 || !isEnabled() || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || to < 0 ||
        to >= numberOfSegments()) {
        Control::keyPressEvent(event);
        return;
    }
    event->accept();
    selected_ = to;
    update();
    // The focus ring is moved before the action is sent.
    focusRingMoved();  // the focus is on another segment
    sendActions(ControlEvent::valueChanged);
}

void SegmentedControl::draw(QPainter& painter) {
    if (titles_.empty()) return;
    const QColor tint = isEnabled() ? tintColor() : theme::color(theme::disabledControl);
    // The half-pixel inset puts the 1-pixel outline on whole pixels.
    const QRectF area(0.5, 0.5, width() - 1, height() - 1);
    painter.setPen(QPen(tint, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(area, 4, 4);
    const double w = area.width() / static_cast<double>(titles_.size());
    painter.setFont(theme::font(theme::segmentTitle));
    for (std::size_t i = 0; i < titles_.size(); ++i) {
        const QRectF cell(area.left() + w * static_cast<double>(i), area.top(), w, area.height());
        const bool chosen = static_cast<int>(i) == selected_;
        if (chosen) painter.fillRect(cell, tint);
        if (i > 0) {
            painter.setPen(QPen(tint, 1));
            painter.drawLine(cell.topLeft(), cell.bottomLeft());
        }
        painter.setPen(chosen ? theme::color(theme::segmentSelectedText) : tint);
        painter.drawText(cell, Qt::AlignCenter, QString::fromStdString(titles_[i]));
    }
}

}  // namespace ui
