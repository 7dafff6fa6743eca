/*
 * Lays out a sectioned list in a scroll view. computeLayout turns the data source and delegate
 * answers into a list of header and row entries, each with a top and a height. updateVisible makes
 * cells and headers only for entries inside the visible band and gives the rest back to the reuse
 * pool. Setters and reloadData only mark the layout dirty; each query calls ensureLayout first, so
 * it sees current entries. The selection is kept as an index path across scrolling and is dropped
 * when a rebuilt layout no longer has that row.
 */
#include "platform/ui/TableView.h"

#include "platform/ui/Label.h"
#include "platform/ui/Theme.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>

namespace ui {

TableView::TableView(const Rect& frame, Style style) : ScrollView(frame), style_(style) {
    setBackgroundColor(theme::color(style == Style::grouped ? theme::groupedTableBackground : theme::tableBackground));
}

void TableView::setDataSource(TableViewDataSource* dataSource) {
    dataSource_ = dataSource;
    reloadData();
}

void TableView::setRowHeight(double height) {
    rowHeight_ = height;
    reloadData();
}

void TableView::setSectionHeaderHeight(double height) {
    headerHeight_ = height;
    reloadData();
}

void TableView::setTableHeaderView(std::unique_ptr<View> view) {
    if (headerView_) headerView_->removeFromSuperview();
    // The old header view is removed before the new one is added; a null view leaves no header.
    headerView_ = view ? addSubview(std::move(view)) : nullptr;
    reloadData();
}

void TableView::setTableFooterView(std::unique_ptr<View> view) {
    if (footerView_) footerView_->removeFromSuperview();
    footerView_ = view ? addSubview(std::move(view)) : nullptr;
    reloadData();
}

void TableView::registerCell(const std::string& identifier, CellReuse<TableViewCell>::Factory factory) {
    reuse_.registerFactory(identifier, std::move(factory));
}

TableViewCell* TableView::dequeueReusableCell(const std::string& identifier, IndexPath) {
    return reuse_.dequeue(identifier);
}

// Nothing is computed here; the rebuild waits for the next layout pass or for a query's
// ensureLayout.
void TableView::reloadData() {
    dirty_ = true;
    setNeedsLayout();
}

void TableView::reloadRows(const std::vector<IndexPath>& rows) {
    // Layout is brought up to date first. Recycled rows that are still visible are then asked of
    // the data source again by updateVisible.
    ensureLayout();
    for (const IndexPath& p : rows) reuse_.recycle(p);
    updateVisible();
}

void TableView::layoutSubviews() {
    // A width change forces a rebuild, since rows, headers and the footer all take the full width.
    if (frame().width() != laidOutWidth_) dirty_ = true;
    updateVisible();
}

void TableView::ensureLayout() {
    layoutIfNeeded();
    // Covers a layout that is still dirty after layoutIfNeeded has run.
    if (dirty_) updateVisible();
}

int TableView::numberOfSections() {
    ensureLayout();
    return static_cast<int>(rowCounts_.size());
}

int TableView::numberOfRowsInSection(int section) {
    ensureLayout();
    if (section < 0 || section >= static_cast<int>(rowCounts_.size())) return 0;
    return rowCounts_[static_cast<std::size_t>(section)];
}

void TableView::computeLayout() {
    entries_.clear();
    rowIndex_.clear();
    rowCounts_.clear();
    laidOutWidth_ = frame().width();
    const double width = frame().width();
    double y = 0;
    if (headerView_) {
        headerView_->setFrame(Rect(0, 0, width, headerView_->frame().height()));
        y += headerView_->frame().height();
    }
    // A negative count from the data source counts as zero sections, and the same holds for rows.
    const int sections = dataSource_ ? std::max(0, dataSource_->numberOfSections(*this)) : 0;
    for (int s = 0; s < sections; ++s) {
        const int rows = std::max(0, dataSource_->numberOfRowsInSection(*this, s));
        rowCounts_.push_back(rows);
        double header = 0;
        if (delegate_)
            if (auto h = delegate_->heightForHeaderInSection(*this, s)) header = *h;
        // A delegate height wins. With a height of 0 or none, headerHeight_ is used only when the
        // section has a title, so an untitled section gets no header entry.
        if (header == 0 && dataSource_->titleForHeaderInSection(*this, s)) header = headerHeight_;
        if (header > 0) {
            // Header entries carry row -1. Tops never decrease while heights are not negative, and
            // the lower_bound in updateVisible relies on that order.
            entries_.push_back({y, header, s, -1});
            y += header;
        }
        for (int r = 0; r < rows; ++r) {
            double h = rowHeight_;
            if (delegate_)
                if (auto custom = delegate_->heightForRowAt(*this, IndexPath{s, r})) h = *custom;
            // rowIndex_ maps a path to its entry's position, for lookups by path.
            rowIndex_[{s, r}] = entries_.size();
            entries_.push_back({y, h, s, r});
            y += h;
        }
        // The grouped gap follows every section, the last one included.
        if (style_ == Style::grouped) y += theme::size(theme::groupedSectionGap);
    }
    if (footerView_) {
        footerView_->setFrame(Rect(0, y, width, footerView_->frame().height()));
        y += footerView_->frame().height();
    }
    // The content is exactly the frame's width, so there is nothing to scroll sideways.
    setContentSize(Size(width, y));
}

void TableView::updateVisible() {
    // A nested call, made while cells or headers are being created, is put off to the next layout
    // pass instead of rebuilding in the middle of the loop.
    if (updating_) {
        setNeedsLayout();
        return;
    }
    updating_ = true;
    if (dirty_) {
        // On a rebuild every shown cell goes back to the pool and every header is removed before
        // the entries are computed again.
        reuse_.recycleAll();
        for (auto& [section, header] : headers_)
            if (header) header->removeFromSuperview();
        headers_.clear();
        dirty_ = false;
        computeLayout();
        if (selected_ && !rowIndex_.count({selected_->section, selected_->item})) selected_.reset();
    }
    const double top = contentOffset().y();
    const double bottom = top + frame().height();
    // This finds the first entry whose bottom lies below top. With rows at 0 and 44, each 44 tall,
    // and top at 50, it finds the row at 44, since 44 + 44 = 88 > 50.
    auto first = std::lower_bound(entries_.begin(), entries_.end(), top,
                                  [](const Entry& e, double value) { return e.top + e.height <= value; });
    std::set<IndexPath> wantedRows;
    std::set<int> wantedHeaders;
    // The band runs from top up to, but not including, bottom.
    for (auto it = first; it != entries_.end() && it->top < bottom; ++it) {
        if (it->row < 0) wantedHeaders.insert(it->section);
        else wantedRows.insert(IndexPath{it->section, it->row});
    }
    reuse_.recycleAllBut(wantedRows);
    for (auto it = headers_.begin(); it != headers_.end();) {
        if (!wantedHeaders.count(it->first)) {
            if (it->second) it->second->removeFromSuperview();
            it = headers_.erase(it);
        } else {
            ++it;
        }
    }
    const double width = frame().width();
    for (const IndexPath& path : wantedRows) {
        // Cells already shown are kept; the data source is asked only for rows that just came into
        // view.
        if (reuse_.isShown(path) || !dataSource_) continue;
        TableViewCell* cell = dataSource_->cellForRowAt(*this, path);
        if (!cell) continue;
        // at() cannot miss here, since every wanted row was taken from the entries.
        const Entry& e = entries_[rowIndex_.at({path.section, path.item})];
        cell->setFrame(Rect(0, e.top, width, e.height));
        // A cell made for the selected path shows as selected, so the selection survives
        // scrolling.
        cell->setSelected(selected_ && *selected_ == path);
        reuse_.show(path, cell);
    }
    for (const Entry& e : entries_) {
        if (e.row >= 0 || !wantedHeaders.count(e.section) || headers_.count(e.section)) continue;
        std::unique_ptr<View> header = delegate_ ? delegate_->viewForHeaderInSection(*this, e.section) : nullptr;
        if (!header) {
            auto label = std::make_unique<Label>();
            // Without a delegate view, the header is a label holding the title, indented by two
            // spaces, or only the spaces when there is no title.
            label->setText("  " + dataSource_->titleForHeaderInSection(*this, e.section).value_or(""));
            label->setFont(theme::font(theme::sectionHeader));
            label->setBackgroundColor(theme::color(theme::sectionHeaderBackground));
            label->setTextColor(theme::color(theme::sectionHeaderText));
            header = std::move(label);
        }
        header->setFrame(Rect(0, e.top, width, e.height));
        View* shown = addSubview(std::move(header));
        headers_[e.section] = shown;
        // willDisplayHeaderView is called once, when the header is created, not on every pass.
        if (delegate_) delegate_->willDisplayHeaderView(*this, *shown, e.section);
    }
    updating_ = false;
}

void TableView::didScroll() {
    // While the layout is dirty, scrolling waits for the rebuild; the delegate is told in either
    // case.
    if (!dirty_) updateVisible();
    if (delegate_) delegate_->scrollViewDidScroll(*this);
}

std::vector<TableViewCell*> TableView::visibleCells() {
    ensureLayout();
    return reuse_.shownCells();
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
    ensureLayout();
    return reuse_.shownPaths();
}

TableViewCell* TableView::cellForRow(IndexPath indexPath) {
    ensureLayout();
    return reuse_.shownCell(indexPath);
}

// The rect is in content coordinates; paths outside the current layout give nullopt.
std::optional<Rect> TableView::rectForRow(IndexPath p) {
    ensureLayout();
    auto it = rowIndex_.find({p.section, p.item});
    if (it == rowIndex_.end()) return std::nullopt;
    const Entry& e = entries_[it->second];
    return Rect(0, e.top, frame().width(), e.height);
}

View* TableView::headerViewForSection(int section) {
    ensureLayout();
    auto it = headers_.find(section);
    return it == headers_.end() ? nullptr : it->second.data();
}

void TableView::scrollToRow(IndexPath indexPath, bool animated) {
    auto rect = rectForRow(indexPath);
    if (!rect) return;
    const double max = maximumContentOffset().y();
    // The row's top is clamped to the offset range, so a row near the end stops at the maximum
    // offset rather than reaching the top of the view.
    setContentOffset(Point(contentOffset().x(), std::clamp(rect->top(), minimumContentOffset().y(), max)), animated);
}

void TableView::selectRow(IndexPath indexPath, bool animated) {
    // Only shown cells are changed here; a cell made later takes its state from selected_.
    if (selected_)
        if (TableViewCell* old = cellForRow(*selected_)) old->setSelected(false, animated);
    selected_ = indexPath;
    if (TableViewCell* cell = cellForRow(indexPath)) cell->setSelected(true, animated);
}

void TableView::deselectRow(IndexPath indexPath, bool animated) {
    if (selected_ && *selected_ == indexPath) selected_.reset();
    if (TableViewCell* cell = cellForRow(indexPath)) cell->setSelected(false, animated);
}

std::optional<IndexPath> TableView::indexPathForSelectedRow() const { return selected_; }

void TableView::touchRow(IndexPath indexPath) {
    // Only paths in the current layout are taken. A different row is deselected first, with the
    // delegate told, and then the new one is selected. Touching the selected row again tells
    // didSelectRowAt again.
    if (!allowsSelection_ || !rectForRow(indexPath)) return;
    if (selected_ && *selected_ != indexPath) {
        const IndexPath old = *selected_;
        deselectRow(old);
        if (delegate_) delegate_->didDeselectRowAt(*this, old);
    }
    selectRow(indexPath);
    if (delegate_) delegate_->didSelectRowAt(*this, indexPath);
}

// Only the flag is stored; the animated argument is not used.
void TableView::setEditing(bool editing, bool) { editing_ = editing; }

std::vector<std::string> TableView::swipeActionTitles(IndexPath indexPath) {
    std::vector<std::string> titles;
    if (!delegate_ || !rectForRow(indexPath)) return titles;
    // A trailing configuration takes precedence over the edit actions, even when it holds no
    // actions.
    if (auto configuration = delegate_->trailingSwipeActionsConfigurationForRowAt(*this, indexPath)) {
        for (const auto& a : configuration->actions) titles.push_back(a.title);
        return titles;
    }
    for (const auto& a : delegate_->editActionsForRowAt(*this, indexPath)) titles.push_back(a.title);
    return titles;
}

bool TableView::performSwipeAction(IndexPath indexPath, const std::string& title) {
    if (!delegate_ || !rectForRow(indexPath)) return false;
    // editing_ is set before any handler runs; for configured actions, the handler's completion
    // clears it.
    editing_ = true;
    if (auto configuration = delegate_->trailingSwipeActionsConfigurationForRowAt(*this, indexPath)) {
        for (const auto& a : configuration->actions) {
            if (a.title != title) continue;
            QPointer<TableView> self(this);
            if (a.handler) a.handler(a, cellForRow(indexPath), [self](bool) {
                if (self) self->editing_ = false;
            });
            return true;
        }
        return false;
    }
    for (const auto& a : delegate_->editActionsForRowAt(*this, indexPath)) {
        if (a.title != title) continue;
        if (a.handler) a.handler(a, indexPath);
        return true;
    }
    return false;
}

std::optional<IndexPath> TableView::rowAt(Point contentPoint) {
    ensureLayout();
    // Only shown rows are checked, so a point over a header, a gap or the footer gives nullopt.
    for (const IndexPath& path : reuse_.shownPaths()) {
        const Entry& e = entries_[rowIndex_.at({path.section, path.item})];
        if (contentPoint.y() >= e.top && contentPoint.y() < e.top + e.height) return path;
    }
    return std::nullopt;
}

void TableView::mousePressEvent(QMouseEvent* event) {
    // A press with any button other than the left clears pressed_, so its release selects nothing.
    pressed_ = event->button() == Qt::LeftButton ? rowAt(event->position() + contentOffset()) : std::nullopt;
    event->accept();
}

void TableView::mouseReleaseEvent(QMouseEvent* event) {
    auto released = rowAt(event->position() + contentOffset());
    // A tap needs press and release on the same row; dragging onto another row selects nothing.
    if (pressed_ && released && *pressed_ == *released) touchRow(*released);
    pressed_.reset();
    event->accept();
}

void TableView::contextMenuEvent(QContextMenuEvent* event) {
    auto row = rowAt(Point(event->pos()) + contentOffset());
    if (!row) return;
    const auto titles = swipeActionTitles(*row);
    if (titles.empty()) return;
    auto* menu = new QMenu(this);
    // The menu deletes itself once closed. The QPointer keeps a chosen action from reaching a
    // table that has since been destroyed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<TableView> self(this);
    const IndexPath path = *row;
    for (const auto& title : titles) {
        menu->addAction(QString::fromStdString(title), this, [self, path, title] {
            if (self) self->performSwipeAction(path, title);
        });
    }
    menu->popup(event->globalPos());
}

}  // namespace ui
