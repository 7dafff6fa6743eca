/*
 * Implements a chooser of rows in side-by-side columns (components), each drawn as a stack of
 * titles with its chosen row on a highlighted middle band. Row counts come from the data source
 * and titles from the delegate, both asked again on each use. `selected_` holds one chosen row per
 * component; reloadAllComponents resizes and clamps it, so it must run whenever the data source's
 * counts change. Clicks, drags, the wheel, the keys and screen reader steps all end in chooseRow,
 * which checks the row, stores it through selectRow, posts a value change and only then tells the
 * delegate. A press records where and on which component it began, a move past the slop turns it
 * into a drag, and the release either commits the dragged-to row or treats it as a click.
 */
#include "platform/ui/lists/PickerView.h"
#include "platform/ui/view/AccessibleEvents.h"
#include "platform/ui/core/Theme.h"

#include "platform/ui/core/Font.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace ui {
namespace {
// Height of one row, and also the unit that turns pointer distances into row steps in drawing,
// dragging and clicking.
constexpr double kRowHeight = theme::size(theme::pickerRowHeight);
// How far the pointer may move and still make a click.
constexpr double kDragSlop = 10;
}

PickerView::PickerView(const Rect& frame) : View(frame) {
    // A click or Tab gives the focus (and with it the wheel); a screen that appears never gives
    // a picker its first focus (`firstUsefulControl`).
    setFocusPolicy(Qt::StrongFocus);
}

// Setting the source reloads at once, so `selected_` has one entry per new component before
// anything draws or reads it.
void PickerView::setDataSource(PickerViewDataSource* dataSource) {
    dataSource_ = dataSource;
    reloadAllComponents();
}

// Only a repaint: the delegate gives titles, not counts, so `selected_` stays as it is.
void PickerView::setDelegate(PickerViewDelegate* delegate) {
    delegate_ = delegate;
    update();
}

// A negative count from the data source is read as zero, and so is a missing data source.
int PickerView::numberOfComponents() { return dataSource_ ? std::max(0, dataSource_->numberOfComponents(*this)) : 0; }

int PickerView::numberOfRowsInComponent(int component) {
    // A component out of range has 0 rows, which makes the range checks in selectRow and chooseRow
    // refuse every row of it.
    if (!dataSource_ || component < 0 || component >= numberOfComponents()) return 0;
    return std::max(0, dataSource_->numberOfRowsInComponent(*this, component));
}

int PickerView::selectedRow(int component) const {
    // Reads the stored choice without asking the data source, so after the counts change it can be
    // stale until reloadAllComponents runs.
    if (component < 0 || component >= static_cast<int>(selected_.size())) return -1;
    return selected_[static_cast<std::size_t>(component)];
}

void PickerView::reloadAllComponents() {
    const int components = numberOfComponents();
    // New components start on row 0 and existing ones keep their choice; the clamp then fits it to
    // the new count, e.g. row 7 with 5 rows left becomes row 4, and 0 rows gives -1.
    selected_.resize(static_cast<std::size_t>(components), 0);
    for (int c = 0; c < components; ++c) {
        const int rows = numberOfRowsInComponent(c);
        int& s = selected_[static_cast<std::size_t>(c)];
        s = rows == 0 ? -1 : std::clamp(s, 0, rows - 1);
    }
    update();
}

// The animated flag is ignored; the change is immediate. A bad row or component does nothing,
// without a sign to the caller.
void PickerView::selectRow(int row, int component, bool) {
    if (component < 0 || component >= static_cast<int>(selected_.size())) return;
    const int rows = numberOfRowsInComponent(component);
    if (row < 0 || row >= rows) return;
    selected_[static_cast<std::size_t>(component)] = row;
    update();
}

void PickerView::chooseRow(int row, int component) {
    // Repeats selectRow's checks so that a step past either end (Up on row 0 asks for row -1) also
    // skips the accessibility event and the delegate.
    if (component < 0 || component >= static_cast<int>(selected_.size()) || row < 0 ||
        row >= numberOfRowsInComponent(component))
        return;
    selectRow(row, component);
    if (accessibleEventsWanted()) {
        // A screen reader reads the new choice.
        QAccessibleValueChangeEvent event(this, QString::fromStdString(accessibleInfo().value));
        sendAccessibleEvent(event);
    }
    // The delegate is told last, so a delegate that reads selectedRow sees the new row.
    if (delegate_) delegate_->didSelectRow(*this, row, component);
}

int PickerView::componentAt(double x) {
    const int components = numberOfComponents();
    if (components == 0) return -1;
    // Equal-width columns: with width 320 and 2 components, x = 200 gives 200 / 160 = 1.25, so
    // component 1; points past either edge clamp to the first or last.
    return std::clamp(static_cast<int>(x / (width() / static_cast<double>(components))), 0, components - 1);
}

void PickerView::draw(QPainter& painter) {
    const int components = numberOfComponents();
    if (components == 0 || !delegate_) return;
    const double w = width() / static_cast<double>(components);
    const double middle = height() / 2;
    painter.fillRect(QRectF(0, middle - kRowHeight / 2, width(), kRowHeight), theme::color(theme::pickerSelectionBand));
    painter.setFont(theme::font(theme::pickerRow));
    for (int c = 0; c < components; ++c) {
        const int rows = numberOfRowsInComponent(c);
        const int chosen = selectedRow(c);
        // Only the dragged component is shifted by the drag.
        const double follow = dragging_ && c == dragComponent_ ? dragDistance_ : 0;
        for (int r = 0; r < rows; ++r) {
            // Row r sits (r - chosen) rows from the middle; e.g. with height 216, chosen 3, r 5
            // and a row height of 40, y = 108 + 80 - 20 = 168.
            const double y = middle + (r - chosen) * kRowHeight - kRowHeight / 2 + follow;
            if (y + kRowHeight < 0 || y > height()) continue;
            painter.setPen(r == chosen ? theme::color(theme::pickerChosenRow) : theme::color(theme::pickerOtherRow));
            painter.drawText(QRectF(w * c, y, w, kRowHeight), Qt::AlignCenter,
                             QString::fromStdString(delegate_->titleForRow(*this, r, c)));
        }
    }
}

void PickerView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return View::mousePressEvent(event);
    pressed_ = true;
    dragging_ = false;
    // -1 when there are no components, which makes mouseMoveEvent pass the moves on.
    dragComponent_ = componentAt(event->position().x());
    if (dragComponent_ >= 0) keyComponent_ = dragComponent_;
    pressY_ = event->position().y();
    dragDistance_ = 0;
    event->accept();
}

void PickerView::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_ || dragComponent_ < 0) return View::mouseMoveEvent(event);
    const double distance = event->position().y() - pressY_;
    // Moves within kDragSlop keep it a click; once past it, dragging_ stays true even if the
    // pointer comes back.
    if (!dragging_ && std::abs(distance) <= kDragSlop) return;
    dragging_ = true;
    // The rows follow the pointer, up to the first and the last row.
    const int chosen = selectedRow(dragComponent_);
    const int rows = numberOfRowsInComponent(dragComponent_);
    // The range lets row 0 reach the middle going down and the last row going up: with 10 rows and
    // row 2 chosen, the distance stays between -7 and +2 rows.
    dragDistance_ = std::clamp(distance, -(rows - 1 - chosen) * kRowHeight, chosen * kRowHeight);
    update();
    event->accept();
}

// The press ends without a choice; a dragged column snaps back to its chosen row.
void PickerView::touchesCancelled() {
    pressed_ = dragging_ = false;
    dragDistance_ = 0;
    update();
}

int PickerView::rowAfterDrag(int component, double distance) {
    const int rows = numberOfRowsInComponent(component);
    if (rows == 0) return -1;
    // Dragging down brings earlier rows to the middle, hence the subtraction; lround picks the
    // nearest row, e.g. 1.6 rows down moves back 2 rows.
    return std::clamp(selectedRow(component) - static_cast<int>(std::lround(distance / kRowHeight)), 0, rows - 1);
}

void PickerView::mouseReleaseEvent(QMouseEvent* event) {
    // The drag state is copied before it is reset, since the rest of the release works from these
    // copies.
    const bool wasDrag = dragging_;
    const int dragged = dragComponent_;
    const double distance = dragDistance_;
    pressed_ = dragging_ = false;
    dragDistance_ = 0;
    if (wasDrag) {
        const int row = rowAfterDrag(dragged, distance);
        // Back on the same row: only a repaint to drop the offset, and the delegate is not told.
        if (row != selectedRow(dragged)) chooseRow(row, dragged);
        else update();
        return;
    }
    const int c = componentAt(event->position().x());
    if (c < 0) return;
    // The click's distance from the middle line in rows: 1.4 rows below rounds to 1, the next row;
    // rows off either end are refused by chooseRow.
    const double offset = (event->position().y() - height() / 2) / kRowHeight;
    const int row = selectedRow(c) + static_cast<int>(std::lround(offset));
    chooseRow(row, c);
}

void PickerView::wheelEvent(QWheelEvent* event) {
    const int c = componentAt(event->position().x());
    // Without the focus the wheel belongs to the page around the picker.
    if (!hasFocus() || c < 0 || event->angleDelta().y() == 0) {
        event->ignore();
        return;
    }
    // One row per wheel event whatever the delta's size; turning up goes to the previous row.
    const int step = event->angleDelta().y() > 0 ? -1 : 1;
    chooseRow(selectedRow(c) + step, c);
    event->accept();
}

void PickerView::keyPressEvent(QKeyEvent* event) {
    // Clamped because the component count may have shrunk since the last press; -1 when there are
    // none.
    const int c = std::min(keyComponent_, numberOfComponents() - 1);
    const int step = event->key() == Qt::Key_Up ? -1 : event->key() == Qt::Key_Down ? 1 : 0;
    // Any modifier but the keypad one passes the key on, so Shift+Up does not turn the picker.
    if (step == 0 || c < 0 || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        View::keyPressEvent(event);
        return;
    }
    // At either end chooseRow refuses the row, yet the key is still taken.
    chooseRow(selectedRow(c) + step, c);
    event->accept();
}

}  // namespace ui
