/*
 * Lays out a data source's items in lines along the scroll axis and shows cells only for lines
 * that overlap the visible range. reloadData and changes of layout, data source or size only mark
 * the layout dirty. layoutSubviews or ensureLayout then recomputes frames_ and lines_ in
 * computeLayout, and updateVisibleCells rebuilds the shown cells from the data source through
 * CellReuse. Queries call ensureLayout first so they see current frames. Selection is kept as
 * index paths and copied onto cells as they appear.
 */
#include "platform/ui/CollectionView.h"

#include <QMouseEvent>

#include <algorithm>

namespace ui {

CollectionViewCell::CollectionViewCell(const Rect& frame) : View(frame) {
    content_ = addSubview(std::make_unique<View>(Rect(0, 0, frame.width(), frame.height())));
}

void CollectionViewCell::layoutSubviews() {
    if (content_) content_->setFrame(bounds().translated(-bounds().topLeft()));
}

CollectionView::CollectionView(const Rect& frame, FlowLayout layout) : ScrollView(frame), layout_(layout) {}

void CollectionView::setLayout(FlowLayout layout) {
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

CollectionViewCell* CollectionView::dequeueReusableCell(const std::string& identifier, IndexPath) {
    return reuse_.dequeue(identifier);
}

// Only marks the layout stale; the data source is asked again at the next layout pass or at the
// next query through ensureLayout.
void CollectionView::reloadData() {
    dirty_ = true;
    setNeedsLayout();
}

void CollectionView::layoutSubviews() {
    std::optional<Anchor> anchor;
    // On a size change the top item is remembered only if an up-to-date layout for an earlier size
    // exists, so the same item stays at the top after reflowing.
    if (frame().size() != laidOutFor_) {
        if (!dirty_ && !laidOutFor_.isEmpty()) anchor = topAnchor();
        dirty_ = true;
    }
    updateVisibleCells();
    if (anchor) keepAnchorInView(*anchor);
    keepOffsetInRangeAfterResize();
}

std::optional<CollectionView::Anchor> CollectionView::topAnchor() const {
    const bool vertical = layout_.scrollDirection == ScrollDirection::vertical;
    const double offset = vertical ? contentOffset().y() : contentOffset().x();
    const double start = vertical ? minimumContentOffset().y() : minimumContentOffset().x();
    if (offset <= start) return std::nullopt;  // at the start it stays there
    for (const Line& line : lines_)
        if (line.end > offset) return Anchor{IndexPath{line.section, line.first}, offset - line.start};
    return std::nullopt;
}

void CollectionView::keepAnchorInView(const Anchor& anchor) {
    const bool vertical = layout_.scrollDirection == ScrollDirection::vertical;
    for (const Line& line : lines_) {
        if (line.section != anchor.item.section || anchor.item.item < line.first || anchor.item.item > line.last) continue;
        // The item's new line may be shallower, so the distance into it is clamped to its depth;
        // the max calls keep each std::clamp's bounds in order when a line has no depth or the
        // content is smaller than the view.
        const double along = line.start + std::clamp(anchor.into, 0.0, std::max(0.0, line.end - line.start));
        const Point min = minimumContentOffset();
        const Point max = maximumContentOffset();
        Point offset = contentOffset();
        if (vertical) offset.setY(std::clamp(along, min.y(), std::max(min.y(), max.y())));
        else offset.setX(std::clamp(along, min.x(), std::max(min.x(), max.x())));
        if (offset != contentOffset()) setContentOffset(offset, false);
        return;
    }
}

void CollectionView::ensureLayout() {
    layoutIfNeeded();
    // layoutIfNeeded may compute nothing when no layout is pending, so a still dirty layout is
    // rebuilt here directly.
    if (dirty_) updateVisibleCells();
}

int CollectionView::numberOfSections() {
    ensureLayout();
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
    laidOutFor_ = frame().size();
    if (!dataSource_) {
        setContentSize(Size(0, 0));
        return;
    }
    const bool vertical = layout_.scrollDirection == ScrollDirection::vertical;
    const EdgeInsets& in = layout_.sectionInset;
    // Along: the scroll axis; across: the other one, limited by the view's size.
    const double limit = vertical ? frame().width() - in.right : frame().height() - in.bottom;
    const double acrossStart = vertical ? in.left : in.top;
    double along = 0;
    double maxAcross = 0;
    const int sections = std::max(0, dataSource_->numberOfSections(*this));
    frames_.resize(static_cast<std::size_t>(sections));
    for (int s = 0; s < sections; ++s) {
        const int count = std::max(0, dataSource_->numberOfItemsInSection(*this, s));
        auto& frames = frames_[static_cast<std::size_t>(s)];
        frames.reserve(static_cast<std::size_t>(count));
        along += vertical ? in.top : in.left;
        double across = acrossStart;
        double lineStart = along;
        double lineDepth = 0;
        int lineFirst = 0;
        for (int i = 0; i < count; ++i) {
            Size size = layout_.itemSize;
            if (delegate_)
                if (auto custom = delegate_->sizeForItemAt(*this, layout_, IndexPath{s, i})) size = *custom;
            const double itemAcross = vertical ? size.width() : size.height();
            const double itemAlong = vertical ? size.height() : size.width();
            // A line's first item is always placed even if wider than the limit; the 0.001
            // tolerance keeps rounding in summed widths from wrapping an item that fits exactly.
            if (i > lineFirst && across + itemAcross > limit + 0.001) {
                lines_.push_back({lineStart, lineStart + lineDepth, s, lineFirst, i - 1});
                lineStart += lineDepth + layout_.minimumLineSpacing;
                across = acrossStart;
                lineDepth = 0;
                lineFirst = i;
            }
            frames.push_back(vertical ? Rect(across, lineStart, size.width(), size.height())
                                      : Rect(lineStart, across, size.width(), size.height()));
            across += itemAcross + layout_.minimumInteritemSpacing;
            maxAcross = std::max(maxAcross, across - layout_.minimumInteritemSpacing);
            lineDepth = std::max(lineDepth, itemAlong);
        }
        if (count > lineFirst) lines_.push_back({lineStart, lineStart + lineDepth, s, lineFirst, count - 1});
        // An empty section still takes its leading and trailing insets.
        along = (count > 0 ? lineStart + lineDepth : lineStart) + (vertical ? in.bottom : in.right);
    }
    // The content is at least as wide (or tall when horizontal) as the view, even when the items
    // need less.
    setContentSize(vertical ? Size(std::max(frame().width(), maxAcross + in.right), along)
                            : Size(along, std::max(frame().height(), maxAcross + in.bottom)));
}

void CollectionView::updateVisibleCells() {
    // Calls that arrive during an update, such as from a data source or delegate callback, are
    // deferred to another layout pass instead of nesting.
    if (updating_) {
        setNeedsLayout();
        return;
    }
    updating_ = true;
    if (dirty_) {
        reuse_.recycleAll();
        dirty_ = false;
        computeLayout();
        std::set<IndexPath> kept;
        // Selections past the new item counts are dropped after a reload.
        for (const IndexPath& p : selected_)
            if (p.section < static_cast<int>(frames_.size()) &&
                p.item < static_cast<int>(frames_[static_cast<std::size_t>(p.section)].size()))
                kept.insert(p);
        selected_ = std::move(kept);
    }
    const bool vertical = layout_.scrollDirection == ScrollDirection::vertical;
    const double start = vertical ? contentOffset().y() : contentOffset().x();
    const double end = start + (vertical ? frame().height() : frame().width());
    // Lines are in scroll order: find the first that ends after the visible start.
    auto first = std::lower_bound(lines_.begin(), lines_.end(), start,
                                  [](const Line& line, double value) { return line.end <= value; });
    std::set<IndexPath> wanted;
    for (auto it = first; it != lines_.end() && it->start < end; ++it)
        for (int i = it->first; i <= it->last; ++i) wanted.insert(IndexPath{it->section, i});

    reuse_.recycleAllBut(wanted);
    for (const IndexPath& path : wanted) {
        // Paths that already show a cell keep it; only newly visible ones ask the data source, and
        // a null cell leaves that item empty.
        if (reuse_.isShown(path) || !dataSource_) continue;
        CollectionViewCell* cell = dataSource_->cellForItemAt(*this, path);
        if (!cell) continue;
        cell->setFrame(frames_[static_cast<std::size_t>(path.section)][static_cast<std::size_t>(path.item)]);
        // A selection made while the item was off screen is applied here when its cell appears.
        cell->setSelected(selected_.count(path) > 0);
        reuse_.show(path, cell);
        if (delegate_) delegate_->willDisplayCell(*this, *cell, path);
    }
    updating_ = false;
}

void CollectionView::didScroll() {
    // While dirty, the pending layout pass rebuilds the cells anyway.
    if (!dirty_) updateVisibleCells();
    if (delegate_) delegate_->scrollViewDidScroll(*this);
}

std::vector<CollectionViewCell*> CollectionView::visibleCells() {
    ensureLayout();
    return reuse_.shownCells();
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() {
    ensureLayout();
    return reuse_.shownPaths();
}

CollectionViewCell* CollectionView::cellForItem(IndexPath indexPath) {
    ensureLayout();
    return reuse_.shownCell(indexPath);
}

std::optional<Rect> CollectionView::frameForItem(IndexPath p) {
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
    // Each position moves one axis only and the other keeps its current offset; the result is then
    // held in the offset range, so centring an item with top 500 and height 100 in a 300-high view
    // asks for 400.
    switch (position) {
    case ScrollPosition::top: offset.setY(item->top()); break;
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
    // Recorded even with no cell showing, so it carries over to the cell once it appears.
    selected_.insert(indexPath);
    if (CollectionViewCell* cell = cellForItem(indexPath)) cell->setSelected(true);
}

void CollectionView::deselectItem(IndexPath indexPath) {
    selected_.erase(indexPath);
    if (CollectionViewCell* cell = cellForItem(indexPath)) cell->setSelected(false);
}

std::vector<IndexPath> CollectionView::indexPathsForSelectedItems() const {
    return {selected_.begin(), selected_.end()};
}

void CollectionView::touchItem(IndexPath indexPath) {
    // Unknown paths are ignored; touching the already selected item keeps it selected and still
    // reports didSelectItemAt.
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

std::optional<IndexPath> CollectionView::itemAt(Point contentPoint) {
    ensureLayout();
    // Only shown cells are hit-tested, in content coordinates.
    for (const IndexPath& path : reuse_.shownPaths()) {
        const auto& frames = frames_[static_cast<std::size_t>(path.section)];
        if (frames[static_cast<std::size_t>(path.item)].contains(contentPoint)) return path;
    }
    return std::nullopt;
}

void CollectionView::mousePressEvent(QMouseEvent* event) {
    // Only a left press records an item, and a click counts only when press and release hit the
    // same item.
    pressed_ = event->button() == Qt::LeftButton ? itemAt(event->position() + contentOffset()) : std::nullopt;
    event->accept();
}

void CollectionView::mouseReleaseEvent(QMouseEvent* event) {
    auto released = itemAt(event->position() + contentOffset());
    if (pressed_ && released && *pressed_ == *released) touchItem(*released);
    pressed_.reset();
    event->accept();
}

}  // namespace ui
