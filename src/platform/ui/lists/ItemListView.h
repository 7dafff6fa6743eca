#pragma once

#include "platform/ui/lists/CellFocus.h"
#include "platform/ui/lists/CellReuse.h"
#include "platform/ui/controls/ItemSelection.h"
#include "platform/ui/focus/KeyboardFocus.h"
#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/view/AccessibleEvents.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>

#include <algorithm>
#include <optional>
#include <vector>

namespace ui {

// What a grid and a table share: cells reused by index path, the selection, the press that
// becomes a click, and the keyboard. The list is one stop of Tab; while it has the focus the
// arrows move its place among the items (the focus ring stands around that item's cell, which
// is scrolled into view), Home and End go to the first and the last item, and Return or Space
// acts on the item as a click does. A screen reader reads its items by index over all its
// sections (the cell of an item on screen, the item alone for the others).
template <class Cell>
class ItemListView : public ScrollView, public AccessibleItemContainer {
public:
    std::vector<Cell*> visibleCells() {
        ensureLayout();
        return reuse_.shownCells();
    }
    // The keyboard's place; none before the list first had the focus or once its item left.
    std::optional<IndexPath> focusedItem() const { return selection_.focused(); }
    // Puts the keyboard's place on an existing item and scrolls it into view.
    void focusItem(IndexPath path) {
        const std::optional<Rect> rect = itemRect(path);
        if (!rect) return;
        selection_.setFocused(path);
        revealContentRect(*rect);
        focusRingMoved();
    }
    // Up and Down past the list's top or bottom row go on to the nearest list of the same kind
    // beside it (a sibling view) above or below that does the same, to its item nearest across
    // (the lists screen's sections, one under the other).
    void setStepsOutOfEdges(bool steps) { stepsOut_ = steps; }
    // The view that names the list (its section's title, a sibling above it): it stays in view
    // with the item the keyboard moves to, when the views around the list scroll to show it.
    // A screen reader meets it as a heading, which it can jump to.
    void setHeading(View* heading) {
        heading_ = heading;
        if (heading) heading->setAccessibilityRole(QAccessible::Heading);
    }
    bool offersKeyboardFocus() const override {
        return const_cast<ItemListView*>(this)->firstItem().has_value();
    }
    int accessibleItemCount() override {
        int count = 0;
        for (int section = 0, sections = sectionCount(); section < sections; ++section) count += itemCount(section);
        return count;
    }
    AccessibleInfo accessibleItem(int index) override {
        AccessibleInfo info;
        info.role = QAccessible::ListItem;
        info.selectable = true;
        info.pressable = true;
        if (const auto path = pathOfItem(index)) info.selected = selection_.isSelected(*path);
        return info;
    }
    View* accessibleItemView(int index) override {
        const auto path = pathOfItem(index);
        return path ? shownCell(*path) : nullptr;
    }
    int accessibleIndexOfView(const View& view) override {
        for (const IndexPath& path : shownPaths())
            if (shownCell(path) == &view) return indexOfItem(path);
        return -1;
    }
    std::optional<int> accessibleFocusedItem() override {
        const auto focused = selection_.focused();
        if (!hasFocus() || !focused || !itemRect(*focused)) return std::nullopt;
        return indexOfItem(*focused);
    }
    QRect accessibleItemRect(int index) override {
        const auto path = pathOfItem(index);
        const auto rect = path ? itemRect(*path) : std::nullopt;
        if (!rect) return {};
        return rect->translated(-contentOffset()).toAlignedRect();
    }
    bool activateAccessibleItem(int index) override {
        const auto path = pathOfItem(index);
        if (!path || !itemRect(*path)) return false;
        clicked(*path);
        return true;
    }

    FocusRingPlace focusRingPlace() override {
        if (auto focused = selection_.focused())
            if (Cell* cell = shownCell(*focused)) return {cell, Rect(0, 0, cell->width(), cell->height())};
        return ScrollView::focusRingPlace();
    }

protected:
    explicit ItemListView(const Rect& frame) : ScrollView(frame) { setFocusPolicy(Qt::TabFocus); }

    // Lays the items out if a reload or a new size is pending.
    virtual void ensureLayout() = 0;
    // An item's place in the content; none for an item that does not exist.
    virtual std::optional<Rect> itemRect(IndexPath path) = 0;
    // Where a step of the keyboard leads from an existing item; none past an end.
    virtual std::optional<IndexPath> itemAfterStep(IndexPath from, ItemStep step) = 0;
    // What a click on the item does.
    virtual void clickItem(IndexPath path) = 0;
    // A list, whose children are its items.
    void describeForAccessibility(AccessibleInfo& info) const override {
        info.role = QAccessible::List;
        // The section's heading names the list (the lists tab's "Pendientes"), wherever the
        // reading order puts it.
        if (heading_ && !heading_->isHidden())
            if (const AccessibleInfo heading = heading_->accessibleInfo(); !heading.name.empty())
                info.name = heading.name;
    }
    // The sections and their items, as the data source counts them.
    virtual int sectionCount() = 0;
    virtual int itemCount(int section) = 0;
    // True when the items flow down the list (a table, a vertical grid).
    virtual bool listsVertically() const { return true; }
    // The item of the top (or bottom) row whose centre lies nearest to `x` across the list (in
    // the list's content); none when the list is empty. A list of one column: its first
    // (or last) item.
    virtual std::optional<IndexPath> edgeItemNearest(double x, bool top) {
        (void)x;
        return itemAfterStep(IndexPath{0, -1}, top ? ItemStep::first : ItemStep::last);
    }

    std::vector<IndexPath> shownPaths() {
        ensureLayout();
        return reuse_.shownPaths();
    }
    Cell* shownCell(IndexPath path) {
        ensureLayout();
        return reuse_.shownCell(path);
    }
    // The shown item under a point of the content.
    std::optional<IndexPath> itemAt(Point contentPoint) {
        for (const IndexPath& path : shownPaths())
            if (auto rect = itemRect(path); rect && rect->contains(contentPoint)) return path;
        return std::nullopt;
    }
    // A click on an item makes it the keyboard's place too.
    void clicked(IndexPath path) {
        selection_.setFocused(path);
        if (hasFocus()) focusRingMoved();
        clickItem(path);
    }
    // Before shown cells are taken back (a reload, rows reloaded, moved or deleted): the
    // control of a shown cell that has the keyboard focus (a cell's button the user just
    // pressed) is noted by its item and its place in the cell, so that `cellsPlaced` gives the
    // focus to the same control of the cell that shows that item afterwards.
    void noteFocusInCells() {
        if (cellFocus_) return;
        QWidget* focus = QApplication::focusWidget();
        if (!focus || focus == this || !isAncestorOf(focus)) return;
        for (const IndexPath& path : reuse_.shownPaths())
            if (Cell* cell = reuse_.shownCell(path); cell && (cell == focus || cell->isAncestorOf(focus))) {
                cellFocus_ = CellFocus::of(*cell, *focus, path);
                return;
            }
    }
    // Rows moved: the noted item goes where they went (a deleted one keeps its place, now the
    // next row's).
    template <class Move>
    void moveNotedFocus(Move move) {
        if (!cellFocus_) return;
        if (auto to = move(cellFocus_->path)) cellFocus_->path = *to;
        else cellFocus_->itemLeft = true;
    }
    // The cells were placed again (a scroll, a reload): the ring follows the item's cell, and
    // the first items shown may be where the screen's focus starts.
    void cellsPlaced() {
        restoreFocusInCells();
        if (hasFocus()) focusRingMoved();
        // A screen reader's count follows the items as they come (a grid's next page).
        if (accessibleEventsWanted()) {
            if (const int count = accessibleItemCount(); count != announcedCount_) {
                announcedCount_ = count;
                QAccessibleEvent event(this, QAccessible::ObjectReorder);
                sendAccessibleEvent(event);
            }
        }
        const bool showsItems = !reuse_.shownPaths().empty();
        if (showsItems && !showedItems_) keyboardStopAppeared();
        showedItems_ = showsItems;
    }

    void keyPressEvent(QKeyEvent* event) override {
        const auto focused = selection_.focused();
        if (isActivationKey(event->key(), event->modifiers())) {
            if (focused && itemRect(*focused)) {
                event->accept();
                clickItem(*focused);
                return;
            }
        } else if (auto step = itemStepForKey(event->key(), event->modifiers(), listsVertically())) {
            const auto to = focused && itemRect(*focused) ? itemAfterStep(*focused, *step) : firstItem();
            if (to) {
                event->accept();
                focusItem(*to);
                return;
            }
            if (stepsOut_ && focused && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) &&
                stepOutOfEdge(*focused, event->key() == Qt::Key_Down)) {
                event->accept();
                return;
            }
        }
        ScrollView::keyPressEvent(event);
    }
    // Taking the focus: the place kept from before, else the selected item, else the first
    // item in view, else the first item.
    void focusInEvent(QFocusEvent* event) override {
        ScrollView::focusInEvent(event);
        auto place = selection_.focused();
        if (!place || !itemRect(*place)) {
            place.reset();
            for (const IndexPath& p : selection_.selected())
                if (itemRect(p)) place = p;
            if (!place) {
                const auto shown = shownPaths();
                if (!shown.empty()) place = *std::min_element(shown.begin(), shown.end());
            }
            if (!place) place = firstItem();
        }
        selection_.setFocused(place);
        // Tab scrolls the item into view; the focus given in code (revealed swipe actions, a
        // screen coming back) leaves the list where the user left it.
        const bool byKey = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
        if (place && byKey) revealItemAndHeading(*place);
        focusRingMoved();
    }

    using Reuse = CellReuse<Cell>;
    Reuse reuse_{*this};
    ItemSelection selection_;

    // An item's place over all sections, and back.
    std::optional<IndexPath> pathOfItem(int index) {
        if (index < 0) return std::nullopt;
        for (int section = 0, sections = sectionCount(); section < sections; ++section) {
            const int count = itemCount(section);
            if (index < count) return IndexPath{section, index};
            index -= count;
        }
        return std::nullopt;
    }
    int indexOfItem(IndexPath path) {
        int index = path.item;
        for (int section = 0; section < path.section; ++section) index += itemCount(section);
        return index;
    }

private:
    bool showedItems_ = false;
    int announcedCount_ = -1;
    std::optional<CellFocus> cellFocus_;
    bool stepsOut_ = false;
    QPointer<View> heading_;

    // Shows the item in the list, and the item with the list's heading in the views around it.
    void revealItemAndHeading(IndexPath path) {
        const std::optional<Rect> rect = itemRect(path);
        if (!rect) return;
        revealContentRect(*rect);
        Rect shown(rect->topLeft() - contentOffset(), rect->size());
        if (heading_ && heading_->parentWidget() == parentWidget() && !heading_->isHidden())
            shown = shown.united(Rect(heading_->geometry()).translated(-Point(pos())));
        revealInScrollViews(*this, shown);
    }

    // Up or Down past the edge row: the nearest sibling list below (or above) that steps out
    // of its edges too takes the focus, on its item nearest across to the one left.
    bool stepOutOfEdge(IndexPath from, bool down) {
        QWidget* parent = parentWidget();
        const std::optional<Rect> fromRect = itemRect(from);
        if (!parent || !fromRect) return false;
        ItemListView* next = nullptr;
        for (QObject* object : parent->children()) {
            auto* list = dynamic_cast<ItemListView*>(object);
            if (!list || list == this || !list->stepsOut_ || !canTakeKeyboardFocus(*list)) continue;
            const QRect g = list->geometry();
            if (down ? g.top() < geometry().bottom() : g.bottom() > geometry().top()) continue;
            if (!next || (down ? g.top() < next->geometry().top() : g.bottom() > next->geometry().bottom())) next = list;
        }
        if (!next) return false;
        // The item's centre across, in the other list's coordinates.
        const double x = fromRect->center().x() - contentOffset().x() + pos().x() - next->pos().x();
        const auto to = next->edgeItemNearest(x + next->contentOffset().x(), down);
        if (!to) return false;
        next->selection_.setFocused(*to);
        next->setFocus(Qt::OtherFocusReason);
        next->revealItemAndHeading(*to);
        next->focusRingMoved();
        return true;
    }

    void restoreFocusInCells() {
        if (!cellFocus_) return;
        const CellFocus noted = std::move(*cellFocus_);
        cellFocus_.reset();
        // The focus went elsewhere meanwhile (not to the window, which holds it while a
        // focused cell is hidden, nor within this list): it stays there.
        QWidget* now = QApplication::focusWidget();
        if (now && now->isVisible() && now != window() && now != this && !isAncestorOf(now)) return;
        Cell* cell = noted.itemLeft ? nullptr : reuse_.shownCell(noted.path);
        if (QWidget* control = cell ? noted.controlIn(*cell) : nullptr) {
            if (control == now) return;
            if (canTakeKeyboardFocus(*control)) {
                selection_.setFocused(noted.path);
                control->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
        // The control is gone (its item left, or its cell no longer shows it): the list keeps
        // the focus, on the item now at that place when there is one.
        if (itemRect(noted.path)) selection_.setFocused(noted.path);
        if (offersKeyboardFocus() && canTakeKeyboardFocus(*this)) setFocus(Qt::OtherFocusReason);
    }
    std::optional<IndexPath> firstItem() { return itemAfterStep(IndexPath{0, -1}, ItemStep::first); }
    // Scrolls as little as needed for the rectangle (in content coordinates) to be in view.
    void revealContentRect(const Rect& rect) {
        const Point min = minimumContentOffset();
        const Point max = maximumContentOffset();
        Point offset = contentOffset();
        const auto along = [](double start, double length, double from, double to) {
            if (from < start) return from;
            if (to > start + length) return to - length;
            return start;
        };
        offset.setX(std::clamp(along(offset.x(), frame().width(), rect.left(), rect.right()), min.x(), std::max(min.x(), max.x())));
        offset.setY(std::clamp(along(offset.y(), frame().height(), rect.top(), rect.bottom()), min.y(), std::max(min.y(), max.y())));
        if (offset != contentOffset()) setContentOffset(offset, false);
    }
};

}  // namespace ui
