/*
 * Draws equal-width title cells across the bar, the selected one in the selected color, and turns
 * the x of a released click into a cell index for onSelect. It never changes the selection itself.
 */
#include "platform/ui/TabBar.h"

#include "platform/ui/Theme.h"

#include <QMouseEvent>
#include <QPainter>

namespace ui {

TabBar::TabBar(const Rect& frame) : View(frame), selectedColor_(theme::color(theme::accent)) {
    setBackgroundColor(theme::color(theme::navigationBar));
}

void TabBar::setItems(std::vector<std::string> titles, int selected) {
    titles_ = std::move(titles);
    selected_ = selected;
    update();
}

void TabBar::setSelectedColor(const QColor& color) {
    selectedColor_ = color;
    update();
}

void TabBar::draw(QPainter& painter) {
    if (titles_.empty()) return;
    const double w = width() / static_cast<double>(titles_.size());
    painter.setFont(theme::font(theme::tabTitle));
    for (std::size_t i = 0; i < titles_.size(); ++i) {
        const QRectF cell(w * static_cast<double>(i), 0, w, height());
        painter.setPen(static_cast<int>(i) == selected_ ? selectedColor_ : theme::color(theme::secondaryText));
        painter.drawText(cell, Qt::AlignCenter, QString::fromStdString(titles_[i]));
    }
}

void TabBar::mouseReleaseEvent(QMouseEvent* event) {
    if (titles_.empty() || !onSelect) return;
    const double w = width() / static_cast<double>(titles_.size());
    // Example: width 300 with 3 titles gives 100-point cells, so a release at x 250 picks index 2.
    // A release past the right edge gives an index that is out of range, and it is skipped.
    const int index = static_cast<int>(event->position().x() / w);
    if (index >= 0 && index < static_cast<int>(titles_.size())) onSelect(index);
}

}  // namespace ui
