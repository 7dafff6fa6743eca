/*
 * Lays out a flow grid as plain geometry and gives cells only to the items in view. computeLayout
 * asks the data source for counts and the delegate for sizes. layOutItems then fills frames_ with
 * one rect per item and lines_ with one row (or column) per run of items along the scroll axis.
 * updateVisibleCells takes the lines that overlap the visible span, asks the data source for cells
 * the items lack, and returns the rest to reuse_; dirty_ marks a pending relayout and updating_
 * blocks reentry. layoutSubviews runs each layout pass and, after a resize, puts back the top
 * item, the keyboard's item and a focused control of its cell, while keyboard steps and edge
 * lookups read lines_ and frames_.
 */
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/focus/KeyboardFocus.h"

#include <QApplication>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <optional>

namespace ui {

namespace {

// Scrolls `view` along its axis to `along`, kept within its content.
void scrollAlong(ScrollView& view, bool vertical, double along) {
    const Point min = view.minimumContentOffset();
    const Point max = view.maximumContentOffset();
    Point offset = view.contentOffset();
    // The max with min keeps clamp's upper bound no lower than its lower one when the content is
    // shorter than the view (maximum below minimum), where std::clamp would otherwise be given a
    // reversed range.
    if (vertical) offset.setY(std::clamp(along, min.y(), std::max(min.y(), max.y())));
    else offset.setX(std::clamp(along, min.x(), std::max(min.x(), max.x())));
    if (offset != view.contentOffset()) view.setContentOffset(offset, false);
}

}  // namespace

CollectionViewCell::CollectionViewCell(const Rect& frame) : View(frame) {
    content_ = addSubview(std::make_unique<View>(Rect(0, 0, frame.width(), frame.height())));
}

void CollectionViewCell::layoutSubviews() {
    // Bounds moved back by their own top-left give the same size at the origin: bounds (5,5,40,30)
    // become (0,0,40,30), so the content view fills the cell.
    if (content_) content_->setFrame(bounds().translated(-bounds().topLeft()));
}

CollectionView::CollectionView(const Rect& frame, FlowLayout layout) : ItemListView(frame), layout_(layout) {}

void CollectionView::setLayout(FlowLayout layout) {
    // A new layout only marks the grid dirty; the geometry is rebuilt on the next layout pass or
    // when something asks for items.
    layout_ = layout;
    reloadData();
}

void CollectionView::setDataSource(CollectionViewDataSource* dataSource) {
    dataSource_ = dataSource;
    reloadData();
}

void CollectionView::registerCell(const std::string& identifier, CellReuse<CollectionViewCell>::Factory factory) {
    reuse_.registerFactory(identifier, std::move(factory));
}

CollectionViewCell* CollectionView::dequeueReusableCell(const std::string& identifier, IndexPath indexPath) {
    return reuse_.dequeue(identifier, indexPath);
}

void CollectionView::reloadData() {
    // Nothing is computed here: updateVisibleCells runs computeLayout when it finds dirty_ set,
    // from layoutSubviews or ensureLayout.
    dirty_ = true;
    setNeedsLayout();
}

void CollectionView::layoutSubviews() {
    std::optional<Anchor> anchor;
    // The item the keyboard is on (the grid's place, or the cell whose control has the focus)
    // stays in view through a new size, and a control of its cell keeps the focus: the cells
    // are laid out anew and handed out again, and the item's cell may come into view only
    // once the visible area has moved to the anchor.
    std::optional<CellFocus> control;
    std::optional<IndexPath> keyboardItem;
    // laidOutFor_ is the size of the last computeLayout, so a difference means a resize since
    // then, or no layout yet while it is empty.
    if (frame().size() != laidOutFor_) {
        // The anchor is read only while lines_ still hold a valid layout for the old size; after a
        // pending reload their items may mean other data.
        if (!dirty_ && !laidOutFor_.isEmpty()) anchor = topAnchor();
        dirty_ = true;
        QWidget* focus = QApplication::focusWidget();
        // A control inside a cell has the focus: its cell's item is the one to keep, and the
        // control is noted to be found again in whichever cell shows that item after relayout.
        if (focus && focus != this && isAncestorOf(focus)) {
            for (const IndexPath& path : reuse_.shownPaths())
                if (CollectionViewCell* cell = reuse_.shownCell(path); cell && (cell == focus || cell->isAncestorOf(focus))) {
                    control = CellFocus::of(*cell, *focus, path);
                    keyboardItem = path;
                }
        } else if (focus == this) {
            keyboardItem = selection_.focused();
        }
    }
    // With dirty_ set, this recycles all cells, recomputes frames and lines for the new size and
    // places cells for the current offset.
    updateVisibleCells();
    // The anchor is looked up in the new lines_, so the item it names goes back to the top even if
    // it now sits mid-line.
    if (anchor) keepAnchorInView(*anchor);
    keepOffsetInRangeAfterResize();
    const std::optional<Rect> rect = keyboardItem ? frameForItem(*keyboardItem) : std::nullopt;
    if (!rect) return;
    // As little scrolling as shows that item whole, from where the anchor put the visible area.
    const bool vertical = layout_.scrollDirection == ScrollDirection::vertical;
    const double start = vertical ? contentOffset().y() : contentOffset().x();
    const double length = vertical ? frame().height() : frame().width();
    const double from = vertical ? rect->top() : rect->left();
    const double to = vertical ? rect->bottom() : rect->right();
    double along = start;
    // Example: visible span 100 to 400, item 350 to 450: its end passes 400, so along = 150 and
    // the item ends at the bottom. An item taller than the view, or above the span, is aligned by
    // its start instead.
    if (to - from > length || from < start) along = from;
    else if (to > start + length) along = to - length;
    scrollAlong(*this, vertical, along);
    // The scroll may move the visible area; this settles any pending layout so the item's cell is
    // looked up among cells placed for the new offset.
    ensureLayout();
    selection_.setFocused(*keyboardItem);
    // The focus went to the grid, or to the window while the cells were handed out again: the
    // same control of the cell that now shows the item takes it back.
    QWidget* now = QApplication::focusWidget();
    // The focus counts as still the grid's only when it is nowhere, on the window or on the grid
    // itself, the places it falls to when a focused cell is recycled; elsewhere it is left alone.
    const bool ours = !now || now == window() || now == this;
    CollectionViewCell* cell = reuse_.shownCell(*keyboardItem);
    if (control && ours && cell)
        if (QWidget* same = control->controlIn(*cell); same && canTakeKeyboardFocus(*same)) {
            if (same != now) same->setFocus(Qt::OtherFocusReason);
            // A cell taller than the grid (a short window): the control itself is shown.
            if (auto* view = qobject_cast<View*>(same)) revealInScrollViews(*view, Rect(view->rect()));
            return;
        }
    // Without a control to refocus, a focused grid still moves its ring onto the cell now showing
    // the item.
    if (hasFocus()) focusRingMoved();
}

std::optional<CollectionView::Anchor> CollectionView::topAnchor() const {
    const bool vertical = layout_.scrollDirection == ScrollDirection::vertical;
    const double offset = vertical ? contentOffset().y() : contentOffset().x();
    const double start = vertical ? minimumContentOffset().y() : minimumContentOffset().x();
    // At or before the start there is no anchor, so a resized grid stays at its start.
    if (offset <= start) return std::nullopt;  // at the start it stays there
    for (const Line& line : lines_)
        if (line.end > offset) return Anchor{IndexPath{line.section, line.first}, offset - line.start};
    return std::nullopt;
}

void CollectionView::keepAnchorInView(const Anchor& anchor) {
    const bool vertical = layout_.scrollDirection == ScrollDirection::vertical;
    for (const Line& line : lines_) {
        // Only the line of the new layout that holds the anchor item counts; the item need not be
        // its first any more.
        if (line.section != anchor.item.section || anchor.item.item < line.first || anchor.item.item > line.last) continue;
        // into is clamped to the line's new depth, so a shallower line still starts the view
        // inside it: into 40 on a 30-deep line becomes 30.
        const double along = line.start + std::clamp(anchor.into, 0.0, std::max(0.0, line.end - line.start));
        scrollAlong(*this, vertical, along);
        return;
    }
}

void CollectionView::ensureLayout() {
    layoutIfNeeded();
    // If a reload is still pending after the layout pass, for example one deferred while updating_
    // was set, the cells are placed here directly.
    if (dirty_) updateVisibleCells();
}

int CollectionView::numberOfSections() {
    ensureLayout();
    // Counts come from the laid-out frames_, not from a fresh data-source call.
    return static_cast<int>(frames_.size());
}

int CollectionView::numberOfItemsInSection(int section) {
    ensureLayout();
    if (section < 0 || section >= static_cast<int>(frames_.size())) return 0;
    return static_cast<int>(frames_[static_cast<std::size_t>(section)].size());
}

void CollectionView::computeLayout() {
    frames_.clear();
    lines_.clear();
    maxAcross_ = 0;
    // Recorded first, so a grid without a data source also counts as laid out for this size.
    laidOutFor_ = frame().size();
    if (!dataSource_) {
        setContentSize(Size(0, 0));
        return;
    }
    const bool vertical = layout_.scrollDirection == ScrollDirection::vertical;
    const EdgeInsets& in = layout_.sectionInset;
    double along = 0;
    // Negative counts from the data source are taken as zero, here and for items below.
    const int sections = std::max(0, dataSource_->numberOfSections(*this));
    frames_.resize(static_cast<std::size_t>(sections));
    for (int s = 0; s < sections; ++s) {
        const int count = std::max(0, dataSource_->numberOfItemsInSection(*this, s));
        frames_[static_cast<std::size_t>(s)].reserve(static_cast<std::size_t>(count));
        // Sections stack along the scroll axis: each begins after its leading inset, and its
        // trailing inset follows its last line.
        along += vertical ? in.top : in.left;
        along = layOutItems(s, 0, count, along) + (vertical ? in.bottom : in.right);
    }
    setLaidOutContentSize(along);
}

double CollectionView::layOutItems(int section, int first, int count, double lineStart) {
    const bool vertical = layout_.scrollDirection == ScrollDirection::vertical;
    const EdgeInsets& in = layout_.sectionInset;
    // Along: the scroll axis; across: the other one, limited by the view's size.
    const double limit = vertical ? frame().width() - in.right : frame().height() - in.bottom;
    const double acrossStart = vertical ? in.left : in.top;
    auto& frames = frames_[static_cast<std::size_t>(section)];
    double across = acrossStart;
    double lineDepth = 0;
    int lineFirst = first;
    for (int i = first; i < count; ++i) {
        Size size = layout_.itemSize;
        if (delegate_)
            if (auto custom = delegate_->sizeForItemAt(*this, layout_, IndexPath{section, i})) size = *custom;
        const double itemAcross = vertical ? size.width() : size.height();
        const double itemAlong = vertical ? size.height() : size.width();
        // i > lineFirst keeps at least one item on each line, even one wider than the limit; the
        // 0.001 absorbs rounding in the running sum.
        if (i > lineFirst && across + itemAcross > limit + 0.001) {
            lines_.push_back({lineStart, lineStart + lineDepth, section, lineFirst, i - 1});
            // The next line starts after the deepest item of this one plus the line spacing.
            lineStart += lineDepth + layout_.minimumLineSpacing;
            across = acrossStart;
            lineDepth = 0;
            lineFirst = i;
        }
        frames.push_back(vertical ? Rect(across, lineStart, size.width(), size.height())
                                  : Rect(lineStart, across, size.width(), size.height()));
        across += itemAcross + layout_.minimumInteritemSpacing;
        // The far edge of the item just placed, without the spacing added after it.
        maxAcross_ = std::max(maxAcross_, across - layout_.minimumInteritemSpacing);
        lineDepth = std::max(lineDepth, itemAlong);
    }
    // With no items from `first` on, no line is added and lineStart comes back unchanged, so an
    // empty section adds only its insets.
    if (count > lineFirst) lines_.push_back({lineStart, lineStart + lineDepth, section, lineFirst, count - 1});
    return count > lineFirst ? lineStart + lineDepth : lineStart;
}

void CollectionView::setLaidOutContentSize(double along) {
    const bool vertical = layout_.scrollDirection == ScrollDirection::vertical;
    const EdgeInsets& in = layout_.sectionInset;
    // The content is never narrower across than the view itself.
    setContentSize(vertical ? Size(std::max(frame().width(), maxAcross_ + in.right), along)
                            : Size(along, std::max(frame().height(), maxAcross_ + in.bottom)));
}

void CollectionView::appendedItems() {
    const int sections = dataSource_ ? std::max(0, dataSource_->numberOfSections(*this)) : 0;
    // Any of these makes a full reload: a pending reload, a call from inside an update, a resize,
    // no sections, a changed section count, or the last line not in the last section (the last
    // section was empty).
    if (dirty_ || updating_ || frame().size() != laidOutFor_ || sections == 0 ||
        sections != static_cast<int>(frames_.size()) || lines_.empty() || lines_.back().section != sections - 1)
        return reloadData();
    const int section = sections - 1;
    auto& frames = frames_[static_cast<std::size_t>(section)];
    const int count = std::max(0, dataSource_->numberOfItemsInSection(*this, section));
    // Fewer items than laid out means removals, which this path cannot handle.
    if (count < static_cast<int>(frames.size())) return reloadData();
    if (count == static_cast<int>(frames.size())) return;
    // The last line may take some of the new items: it is laid out again from its first item,
    // to the same places.
    const Line last = lines_.back();
    // The last line and the frames from its first item are dropped and laid out again from the
    // same start, so its old items land where they were and new ones may fill the line.
    lines_.pop_back();
    frames.resize(static_cast<std::size_t>(last.first));
    const bool vertical = layout_.scrollDirection == ScrollDirection::vertical;
    const EdgeInsets& in = layout_.sectionInset;
    setLaidOutContentSize(layOutItems(section, last.first, count, last.start) + (vertical ? in.bottom : in.right));
    // dirty_ is clear, so shown cells stay and only items that came into view get cells.
    updateVisibleCells();
}

void CollectionView::updateVisibleCells() {
    // A call from inside an update (a data source or delegate callback) is deferred to the next
    // layout pass instead of nesting.
    if (updating_) {
        setNeedsLayout();
        return;
    }
    updating_ = true;
    // The focused control is noted before any cell can be recycled, for cellsPlaced to restore.
    noteFocusInCells();
    std::optional<Reuse::Pass> pass(std::in_place, reuse_);
    if (dirty_) {
        // Every cell is recycled before the relayout, since an index path may now name another
        // item.
        reuse_.recycleAll();
        dirty_ = false;
        computeLayout();
        // Selected paths that no longer name an existing item are dropped.
        selection_.keepExisting([this](IndexPath p) {
            return p.section >= 0 && p.section < static_cast<int>(frames_.size()) && p.item >= 0 &&
                   p.item < static_cast<int>(frames_[static_cast<std::size_t>(p.section)].size());
        });
    }
    const bool vertical = layout_.scrollDirection == ScrollDirection::vertical;
    const double start = vertical ? contentOffset().y() : contentOffset().x();
    const double end = start + (vertical ? frame().height() : frame().width());
    // Lines are in scroll order: find the first that ends after the visible start.
    auto first = std::lower_bound(lines_.begin(), lines_.end(), start,
                                  [](const Line& line, double value) { return line.end <= value; });
    std::set<IndexPath> wanted;
    // A line only partly in view brings all its items.
    for (auto it = first; it != lines_.end() && it->start < end; ++it)
        for (int i = it->first; i <= it->last; ++i) wanted.insert(IndexPath{it->section, i});

    reuse_.recycleAllBut(wanted);
    for (const IndexPath& path : wanted) {
        // Items that already have a cell keep it, so willDisplayCell fires only when an item
        // appears.
        if (reuse_.isShown(path) || !dataSource_) continue;
        CollectionViewCell* cell = dataSource_->cellForItemAt(*this, path);
        // A null cell leaves the item without one; it is asked for again on the next update.
        if (!cell) continue;
        cell->setFrame(frames_[static_cast<std::size_t>(path.section)][static_cast<std::size_t>(path.item)]);
        cell->setSelected(selection_.isSelected(path));
        reuse_.show(path, cell);
        if (delegate_) delegate_->willDisplayCell(*this, *cell, path);
    }
    pass.reset();
    updating_ = false;
    // Called once updating_ is clear, so focus and accessibility work done there may start another
    // update.
    cellsPlaced();
}

void CollectionView::didScroll() {
    // While a reload is pending, the coming layout pass places the cells instead.
    if (!dirty_) updateVisibleCells();
    if (delegate_) delegate_->scrollViewDidScroll(*this);
}

std::optional<Rect> CollectionView::frameForItem(IndexPath p) {
    // Asking for a frame can run a pending layout, and with it data-source calls.
    ensureLayout();
    if (p.section < 0 || p.section >= static_cast<int>(frames_.size())) return std::nullopt;
    const auto& frames = frames_[static_cast<std::size_t>(p.section)];
    if (p.item < 0 || p.item >= static_cast<int>(frames.size())) return std::nullopt;
    return frames[static_cast<std::size_t>(p.item)];
}

void CollectionView::scrollToItem(IndexPath indexPath, ScrollPosition position, bool animated) {
    auto item = frameForItem(indexPath);
    if (!item) return;
    const Size visible = frame().size();
    Point offset = contentOffset();
    switch (position) {
    case ScrollPosition::top: offset.setY(item->top()); break;
    // Each position sets one axis only. Centred vertically, an item centred at 500 in a 300-high
    // view gives offset 350, then clamped to the content range.
    case ScrollPosition::centeredVertically: offset.setY(item->center().y() - visible.height() / 2); break;
    case ScrollPosition::bottom: offset.setY(item->bottom() - visible.height()); break;
    case ScrollPosition::left: offset.setX(item->left()); break;
    case ScrollPosition::centeredHorizontally: offset.setX(item->center().x() - visible.width() / 2); break;
    case ScrollPosition::right: offset.setX(item->right() - visible.width()); break;
    }
    const Point min = minimumContentOffset();
    const Point max = maximumContentOffset();
    offset.setX(std::clamp(offset.x(), min.x(), max.x()));
    offset.setY(std::clamp(offset.y(), min.y(), max.y()));
    setContentOffset(offset, animated);
}

void CollectionView::selectItem(IndexPath indexPath) {
    selection_.select(indexPath);
    if (CollectionViewCell* cell = cellForItem(indexPath)) cell->setSelected(true);
}

void CollectionView::deselectItem(IndexPath indexPath) {
    selection_.deselect(indexPath);
    if (CollectionViewCell* cell = cellForItem(indexPath)) cell->setSelected(false);
}

void CollectionView::touchItem(IndexPath indexPath) {
    if (!frameForItem(indexPath)) return;
    // One selection at a time, as the phone's grids default to.
    for (IndexPath old : indexPathsForSelectedItems()) {
        if (old == indexPath) continue;
        deselectItem(old);
        if (delegate_) delegate_->didDeselectItemAt(*this, old);
    }
    selectItem(indexPath);
    if (delegate_) delegate_->didSelectItemAt(*this, indexPath);
}

std::optional<std::size_t> CollectionView::lineOf(IndexPath path) const {
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].section == path.section && path.item >= lines_[i].first && path.item <= lines_[i].last) return i;
    return std::nullopt;
}

std::optional<IndexPath> CollectionView::itemAfterStep(IndexPath from, ItemStep step) {
    ensureLayout();
    if (lines_.empty()) return std::nullopt;
    switch (step) {
    // First and last ignore `from`; firstItem passes {0,-1} for that reason.
    case ItemStep::first: return IndexPath{lines_.front().section, lines_.front().first};
    case ItemStep::last: return IndexPath{lines_.back().section, lines_.back().last};
    case ItemStep::previous:
    case ItemStep::next: {
        // Along the items in order.
        const auto line = lineOf(from);
        if (!line) return std::nullopt;
        const bool forward = step == ItemStep::next;
        // Inside a line the step is one item; at its end it crosses to the neighbouring line,
        // which may be in another section.
        if (forward ? from.item < lines_[*line].last : from.item > lines_[*line].first)
            return IndexPath{from.section, from.item + (forward ? 1 : -1)};
        // Rows of a grid read on into the next one; the columns of a sideways strip do not.
        if (!listsVertically() || (forward ? *line + 1 >= lines_.size() : *line == 0)) return std::nullopt;
        const Line& to = lines_[forward ? *line + 1 : *line - 1];
        return IndexPath{to.section, forward ? to.first : to.last};
    }
    case ItemStep::lineBack:
    case ItemStep::lineAhead: {
        // The item of the neighbouring line nearest across the lines.
        const auto line = lineOf(from);
        if (!line) return std::nullopt;
        const bool ahead = step == ItemStep::lineAhead;
        if (ahead ? *line + 1 >= lines_.size() : *line == 0) return std::nullopt;
        const Line& to = lines_[ahead ? *line + 1 : *line - 1];
        const bool vertical = listsVertically();
        const auto across = [&](IndexPath p) {
            const Rect& r = frames_[static_cast<std::size_t>(p.section)][static_cast<std::size_t>(p.item)];
            return vertical ? r.center().x() : r.center().y();
        };
        const double target = across(from);
        IndexPath best{to.section, to.first};
        // Strict less-than keeps the earlier item on a tie, so the first of two equally near items
        // wins.
        for (int i = to.first; i <= to.last; ++i)
            if (std::abs(across(IndexPath{to.section, i}) - target) < std::abs(across(best) - target))
                best = IndexPath{to.section, i};
        return best;
    }
    }
    return std::nullopt;
}

std::optional<IndexPath> CollectionView::edgeItemNearest(double x, bool top) {
    ensureLayout();
    std::optional<IndexPath> best;
    std::optional<Rect> bestRect;
    for (std::size_t s = 0; s < frames_.size(); ++s)
        for (std::size_t i = 0; i < frames_[s].size(); ++i) {
            const Rect& r = frames_[s][i];
            const IndexPath path{static_cast<int>(s), static_cast<int>(i)};
            if (!bestRect) {
                best = path;
                bestRect = r;
                continue;
            }
            // A higher (lower) row wins; within the row, the centre nearest across.
            const double edge = top ? bestRect->top() - r.top() : r.bottom() - bestRect->bottom();
            if (edge > 0.5 || (std::abs(edge) <= 0.5 &&
                               std::abs(r.center().x() - x) < std::abs(bestRect->center().x() - x))) {
                best = path;
                bestRect = r;
            }
        }
    return best;
}

void CollectionView::mousePressEvent(QMouseEvent* event) {
    // Only the left button presses an item. The event's position is in view coordinates, and
    // adding the content offset gives the content point itemAt expects.
    selection_.press(event->button() == Qt::LeftButton ? itemAt(event->position() + contentOffset()) : std::nullopt);
    event->accept();
}

void CollectionView::mouseReleaseEvent(QMouseEvent* event) {
    // A click is reported only when selection_ hands back an item from the pressed one and the one
    // released on; clicked then makes it the keyboard's place and selects it.
    if (auto clickedItem = selection_.release(itemAt(event->position() + contentOffset()))) clicked(*clickedItem);
    event->accept();
}

}  // namespace ui
