/*
 * Draws the tab titles in equal-width cells across the bar, with the selected one in the selected
 * colour. Clicks and keys become onSelect calls carrying a tab index. The bar never changes its
 * own selection: selected_ changes only through setItems. A separate focus index drives the focus
 * ring and is reset to the selected tab each time focus comes in.
 */
#include "platform/ui/controllers/TabBar.h"

#include "platform/ui/controls/ItemSelection.h"
#include "platform/ui/core/Theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace ui {

TabBar::TabBar(const Rect& frame) : View(frame), selectedColor_(theme::color(theme::accent)) {
    setBackgroundColor(theme::color(theme::navigationBar));
    setFocusPolicy(Qt::TabFocus);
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
    // Example: a 300-wide bar with 3 titles gives cells 100 wide at x 0, 100 and 200.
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
    // The x position divided by the cell width picks the tab: x 250 in 100-wide cells is tab 2. A
    // release past the last cell gives an index that the range check drops.
    const int index = static_cast<int>(event->position().x() / w);
    if (index >= 0 && index < static_cast<int>(titles_.size())) onSelect(index);
}

FocusRingPlace TabBar::focusRingPlace() {
    // With no valid focused tab (before first focus, or after the titles shrank), the ring goes
    // around the whole bar.
    if (focused_ < 0 || focused_ >= static_cast<int>(titles_.size())) return View::focusRingPlace();
    const double w = width() / static_cast<double>(titles_.size());
    return {this, Rect(w * focused_, 0, w, height())};
}

void TabBar::focusInEvent(QFocusEvent* event) {
    View::focusInEvent(event);
    // The ring always restarts on the selected tab. If selected_ is -1, the ring stays on the
    // whole bar until an arrow is pressed.
    focused_ = selected_;
    focusRingMoved();
}

void TabBar::keyPressEvent(QKeyEvent* event) {
    const int count = static_cast<int>(titles_.size());
    // The keypad flag is removed so that keypad arrows count as plain arrows.
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int step = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
    if (step != 0 && modifiers == Qt::NoModifier && count > 0) {
        // The index is clamped, not wrapped: Left on the first tab and Right on the last stay put.
        // From -1, either arrow lands on tab 0.
        focused_ = std::clamp(focused_ + step, 0, count - 1);
        focusRingMoved();
        event->accept();
        return;
    }
    if (isActivationKey(event->key(), event->modifiers()) && focused_ >= 0 && focused_ < count) {
        event->accept();
        if (onSelect) onSelect(focused_);
        return;
    }
    // Other keys, and arrows with modifiers, go on to View's handling.
    View::keyPressEvent(event);
}

}  // namespace ui
