/*
 * Lays a table out as one list of entries sorted by top (each section's header, rows and footer)
 * and shows cells only for entries in the visible area, asking the data source for them and
 * handing those that leave the screen back to `reuse_`. Changes are lazy: setters and reloadData
 * set dirty_ and ask for a layout, and updateVisible recomputes the entries when dirty; queries
 * call ensureLayout first so they read current counts. Inserts and deletes gather in `pending_`
 * between beginUpdates and endUpdates, are checked against the counts of the last layout and then
 * moved in place, falling back to a full reload when they do not add up. Mouse press, move and
 * release drive selection and the leftward swipe that reveals a row's actions.
 */
#include "platform/ui/lists/TableView.h"

#include "platform/foundation/Log.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Theme.h"

#include <QContextMenuEvent>
#include <QMouseEvent>

#include <algorithm>
#include <optional>

namespace ui {

TableView::TableView(const Rect& frame, Style style) : ItemListView(frame), style_(style) {
    setBackgroundColor(theme::color(style == Style::grouped ? theme::groupedTableBackground : theme::tableBackground));
}

void TableView::setDataSource(TableViewDataSource* dataSource) {
    dataSource_ = dataSource;
    reloadData();
}

void TableView::setRowHeight(double height) {
    // Every row's position depends on the height, so the whole table is laid out again.
    rowHeight_ = height;
    reloadData();
}

void TableView::setSectionHeaderHeight(double height) {
    headerHeight_ = height;
    reloadData();
}

void TableView::setSeparatorStyle(SeparatorStyle style) {
    separatorStyle_ = style;
    // Applies to the cells on screen now; cells shown later get it in updateVisible.
    for (TableViewCell* cell : reuse_.shownCells()) cell->setShowsSeparator(style == SeparatorStyle::singleLine);
}

void TableView::setBackgroundView(std::unique_ptr<View> view) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    // Index 0 puts it behind the cells and the section headers.
    backgroundView_ = view ? insertSubview(std::move(view), 0) : nullptr;
    placeBackgroundView();
}

void TableView::placeBackgroundView() {
    if (!backgroundView_) return;
    // It fills what is visible and stays put while the rows scroll.
    backgroundView_->setFrame(bounds());
    // Lowered again on each placement so views added later stay above it.
    backgroundView_->lower();
}

void TableView::setTableHeaderView(std::unique_ptr<View> view) {
    if (headerView_) headerView_->removeFromSuperview();
    // Reloads because the header's height shifts every row below it.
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

TableViewCell* TableView::dequeueReusableCell(const std::string& identifier) { return reuse_.dequeue(identifier); }

// The index path is ignored: this is the same as the one-argument form.
TableViewCell* TableView::dequeueReusableCell(const std::string& identifier, IndexPath) {
    return reuse_.dequeue(identifier);
}

void TableView::reloadData() {
    // Hides the strip because rows may move or vanish in the reload.
    hideSwipeActions();
    dirty_ = true;
    setNeedsLayout();
}

void TableView::reloadRows(const std::vector<IndexPath>& rows, RowAnimation animation) {
    // Inside a batch the rows are only noted; applyUpdates recycles them after the new layout, in
    // new numbering.
    if (updateDepth_ > 0 && pending_) {
        pending_->reloaded.insert(rows.begin(), rows.end());
        return;
    }
    (void)animation;
    // Recycled rows are asked anew from the data source by updateVisible.
    ensureLayout();
    noteFocusInCells();
    for (const IndexPath& p : rows) reuse_.recycle(p);
    updateVisible();
}

void TableView::beginUpdates() {
    // Nested begins only count; only the outermost one snapshots the counts.
    if (updateDepth_++ > 0) return;
    PendingUpdates updates;
    // The counts of the last layout: the data source may already hold the new rows.
    updates.oldCounts = rowCounts_;
    pending_ = std::move(updates);
}

void TableView::endUpdates() {
    if (updateDepth_ == 0) return;
    // Only the outermost end applies the batch; an end without a begin is ignored.
    if (--updateDepth_ > 0) return;
    PendingUpdates updates = std::move(*pending_);
    pending_.reset();
    applyUpdates(std::move(updates));
}

void TableView::performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion) {
    beginUpdates();
    if (updates) updates();
    endUpdates();
    // The completion runs at once with true, even while animations are still running.
    if (completion) completion(true);
}

void TableView::insertRows(const std::vector<IndexPath>& rows, RowAnimation animation) {
    beginUpdates();
    pending_->inserted.insert(rows.begin(), rows.end());
    // The last animation other than none in a batch wins; none never overrides one.
    if (animation != RowAnimation::none) pending_->animation = animation;
    endUpdates();
}

void TableView::deleteRows(const std::vector<IndexPath>& rows, RowAnimation animation) {
    beginUpdates();
    pending_->deleted.insert(rows.begin(), rows.end());
    if (animation != RowAnimation::none) pending_->animation = animation;
    endUpdates();
}

void TableView::applyUpdates(PendingUpdates updates) {
    hideSwipeActions();
    // Never laid out, or a reload is on its way: the reload shows the new rows anyway.
    if (dirty_ || !dataSource_) {
        reloadData();
        return;
    }
    const std::vector<int>& before = updates.oldCounts;
    // The new counts are read from the data source now, to compare with the snapshot.
    const int sections = std::max(0, dataSource_->numberOfSections(*this));
    std::vector<int> after;
    for (int s = 0; s < sections; ++s) after.push_back(std::max(0, dataSource_->numberOfRowsInSection(*this, s)));

    // Returns the first inconsistency or nullopt: the section count must not change, deleted rows
    // must exist in the old counts, inserted rows in the new ones, and each section must have old
    // minus deleted plus inserted rows, e.g. 5 rows, 1 deleted and 2 inserted must leave 7.
    auto invalid = [&]() -> std::optional<std::string> {
        if (static_cast<int>(before.size()) != sections)
            return "the number of sections changed from " + std::to_string(before.size()) + " to " + std::to_string(sections);
        for (const IndexPath& p : updates.deleted)
            if (p.section < 0 || p.section >= sections || p.item < 0 || p.item >= before[std::size_t(p.section)])
                return "deleted row " + std::to_string(p.item) + " of section " + std::to_string(p.section) + " does not exist";
        for (const IndexPath& p : updates.inserted)
            if (p.section < 0 || p.section >= sections || p.item < 0 || p.item >= after[std::size_t(p.section)])
                return "inserted row " + std::to_string(p.item) + " of section " + std::to_string(p.section) + " is out of range";
        for (int s = 0; s < sections; ++s) {
            auto count = [s](const std::set<IndexPath>& set) {
                return static_cast<int>(std::count_if(set.begin(), set.end(), [s](const IndexPath& p) { return p.section == s; }));
            };
            const int expected = before[std::size_t(s)] - count(updates.deleted) + count(updates.inserted);
            if (expected != after[std::size_t(s)])
                return "section " + std::to_string(s) + " has " + std::to_string(after[std::size_t(s)]) + " rows, " +
                       std::to_string(expected) + " expected after the update";
        }
        return std::nullopt;
    }();
    if (invalid) {
        console::line("Invalid table update (" + *invalid + "): reloading the whole table");
        // Nothing is moved: dirty_ makes updateVisible rebuild the whole layout.
        dirty_ = true;
        updateVisible();
        return;
    }

    // Old row -> new row: the rows that stay keep their order around the inserted ones.
    std::map<IndexPath, IndexPath> moves;
    // In each section, every surviving old row takes the next new index not taken by an insertion:
    // old rows 0 to 2 with row 1 deleted and row 0 inserted give 0 to 1 and 2 to 2.
    for (int s = 0; s < sections; ++s) {
        int next = 0;
        for (int old = 0; old < before[std::size_t(s)]; ++old) {
            if (updates.deleted.count({s, old})) continue;
            while (updates.inserted.count({s, next})) ++next;
            moves[{s, old}] = {s, next++};
        }
    }
    auto move = [&moves](const IndexPath& p) -> std::optional<IndexPath> {
        auto it = moves.find(p);
        return it == moves.end() ? std::nullopt : std::optional<IndexPath>(it->second);
    };
    // Focus is noted before cells move, then carried by the same map as the cells and the
    // selection; deleted rows map to nothing.
    noteFocusInCells();
    moveNotedFocus(move);
    reuse_.remap(move);
    selection_.remap(move);
    std::map<IndexPath, Rect> oldFrames;
    for (const IndexPath& p : reuse_.shownPaths())
        if (TableViewCell* cell = reuse_.shownCell(p)) oldFrames[p] = cell->frame();
    // Headers and footers are dropped because their positions change; updateVisible creates them
    // again.
    for (auto& [key, view] : headers_)
        if (view) view->removeFromSuperview();
    headers_.clear();
    computeLayout();
    // Reloaded paths are read in the new numbering, after computeLayout.
    for (const IndexPath& p : updates.reloaded) reuse_.recycle(p);

    const bool animated = updates.animation != RowAnimation::none;
    const double width = frame().width();
    // The rows that stay go to their new places (sliding there when animated).
    std::vector<std::pair<QPointer<TableViewCell>, Rect>> slides;
    for (const IndexPath& p : reuse_.shownPaths()) {
        TableViewCell* cell = reuse_.shownCell(p);
        auto it = rowIndex_.find({p.section, p.item});
        if (!cell || it == rowIndex_.end()) continue;
        const Entry& e = entries_[it->second];
        slides.emplace_back(cell, Rect(0, e.top, width, e.height));
    }
    // The targets are captured by copy because an animation may run the lambda later.
    auto place = [slides] {
        for (const auto& [cell, target] : slides)
            if (cell) cell->setFrame(target);
    };
    if (animated) View::animate(0.3, place);
    else place();
    // Fills in rows that became visible, inserted ones included, after the surviving cells have
    // their targets.
    updateVisible();
    if (animated) {
        // The inserted rows fade in.
        for (const IndexPath& p : updates.inserted) {
            TableViewCell* cell = reuse_.shownCell(p);
            if (!cell) continue;
            // Inserted cells start transparent and animate to opaque over the same 0.3 seconds.
            cell->setAlpha(0);
            View::animate(0.3, [cell] { cell->setAlpha(1); });
        }
    }
}

void TableView::layoutSubviews() {
    // Row frames take the table's width, so a change of width forces a new layout.
    if (frame().width() != laidOutWidth_) dirty_ = true;
    updateVisible();
    keepOffsetInRangeAfterResize();
}

void TableView::ensureLayout() {
    // If the layout pass does not run or leaves the table dirty, updateVisible is forced so the
    // caller reads current counts.
    layoutIfNeeded();
    if (dirty_) updateVisible();
}

int TableView::numberOfSections() {
    ensureLayout();
    return static_cast<int>(rowCounts_.size());
}

int TableView::numberOfRowsInSection(int section) {
    ensureLayout();
    // Counts of the last layout, not a fresh question to the data source.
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
        // The table header keeps its own height and takes the table's width.
        headerView_->setFrame(Rect(0, 0, width, headerView_->frame().height()));
        y += headerView_->frame().height();
    }
    const int sections = dataSource_ ? std::max(0, dataSource_->numberOfSections(*this)) : 0;
    for (int s = 0; s < sections; ++s) {
        const int rows = std::max(0, dataSource_->numberOfRowsInSection(*this, s));
        rowCounts_.push_back(rows);
        double header = 0;
        // Header height: the delegate's value, else headerHeight_ when the section has a title; a
        // delegate answer of 0 also falls back to the title rule.
        if (delegate_)
            if (auto h = delegate_->heightForHeaderInSection(*this, s)) header = *h;
        if (header == 0 && dataSource_->titleForHeaderInSection(*this, s)) header = headerHeight_;
        if (header > 0) {
            entries_.push_back({y, header, s, kHeader});
            y += header;
        }
        for (int r = 0; r < rows; ++r) {
            double h = rowHeight_;
            if (delegate_)
                if (auto custom = delegate_->heightForRowAt(*this, IndexPath{s, r})) h = *custom;
            // Entries stay sorted by top because y only grows; the binary search in updateVisible
            // relies on that.
            rowIndex_[{s, r}] = entries_.size();
            entries_.push_back({y, h, s, r});
            y += h;
        }
        double footer = 0;
        if (delegate_)
            if (auto f = delegate_->heightForFooterInSection(*this, s)) footer = *f;
        if (footer > 0) {
            entries_.push_back({y, footer, s, kFooter});
            y += footer;
        }
        // Grouped tables add the gap after every section, the last one included.
        if (style_ == Style::grouped) y += theme::size(theme::groupedSectionGap);
    }
    if (footerView_) {
        footerView_->setFrame(Rect(0, y, width, footerView_->frame().height()));
        y += footerView_->frame().height();
    }
    setContentSize(Size(width, y));
}

void TableView::updateVisible() {
    // A call made while an update runs is postponed to the next layout instead of nesting.
    if (updating_) {
        setNeedsLayout();
        return;
    }
    updating_ = true;
    noteFocusInCells();
    // The reuse pass spans the whole update and is closed before cellsPlaced.
    std::optional<Reuse::Pass> pass(std::in_place, reuse_);
    if (dirty_) {
        reuse_.recycleAll();
        for (auto& [key, view] : headers_)
            if (view) view->removeFromSuperview();
        headers_.clear();
        dirty_ = false;
        computeLayout();
        // The selection keeps only rows that still exist in the new layout.
        selection_.keepExisting([this](IndexPath p) { return rowIndex_.count({p.section, p.item}) > 0; });
    }
    placeBackgroundView();
    const double top = contentOffset().y();
    const double bottom = top + frame().height();
    // Finds the first entry whose bottom is below the top edge; one ending exactly at the top is
    // not visible.
    auto first = std::lower_bound(entries_.begin(), entries_.end(), top,
                                  [](const Entry& e, double value) { return e.top + e.height <= value; });
    std::set<IndexPath> wantedRows;
    std::set<std::pair<int, int>> wantedSupplementary;
    // Headers and footers have negative rows and are keyed by section and that row.
    for (auto it = first; it != entries_.end() && it->top < bottom; ++it) {
        if (it->row < 0) wantedSupplementary.insert({it->section, it->row});
        else wantedRows.insert(IndexPath{it->section, it->row});
    }
    // Rows that left the screen are recycled before new cells are asked for, so those cells can be
    // dequeued again.
    reuse_.recycleAllBut(wantedRows);
    const double width = frame().width();
    const bool separators = separatorStyle_ == SeparatorStyle::singleLine;
    for (const IndexPath& path : wantedRows) {
        // Rows already shown keep their cell and frame; a null cell from the data source leaves a
        // gap.
        if (reuse_.isShown(path) || !dataSource_) continue;
        TableViewCell* cell = dataSource_->cellForRowAt(*this, path);
        if (!cell) continue;
        const Entry& e = entries_[rowIndex_.at({path.section, path.item})];
        cell->setFrame(Rect(0, e.top, width, e.height));
        cell->setSelected(selection_.isSelected(path));
        cell->setShowsSeparator(separators);
        reuse_.show(path, cell);
    }
    showSupplementaryViews(wantedSupplementary);
    pass.reset();
    updating_ = false;
    cellsPlaced();
}

void TableView::showSupplementaryViews(const std::set<std::pair<int, int>>& wanted) {
    // Headers and footers that left the screen are removed first.
    for (auto it = headers_.begin(); it != headers_.end();) {
        if (!wanted.count(it->first)) {
            if (it->second) it->second->removeFromSuperview();
            it = headers_.erase(it);
        } else {
            ++it;
        }
    }
    const double width = frame().width();
    for (const Entry& e : entries_) {
        const std::pair<int, int> key{e.section, e.row};
        // Only headers and footers that are wanted and not yet shown are created.
        if (e.row >= 0 || !wanted.count(key) || headers_.count(key)) continue;
        std::unique_ptr<View> view;
        if (e.row == kHeader) {
            view = delegate_ ? delegate_->viewForHeaderInSection(*this, e.section) : nullptr;
            if (!view) {
                auto label = std::make_unique<Label>();
                // Default header: the title indented two spaces, empty when the section has a
                // height from the delegate but no title.
                label->setText("  " + dataSource_->titleForHeaderInSection(*this, e.section).value_or(""));
                label->setFont(theme::font(theme::sectionHeader));
                label->setBackgroundColor(theme::color(theme::sectionHeaderBackground));
                label->setTextColor(theme::color(theme::sectionHeaderText));
                view = std::move(label);
            }
        } else {
            view = delegate_ ? delegate_->viewForFooterInSection(*this, e.section) : nullptr;
            if (!view) continue;  // an empty footer is only space
        }
        view->setFrame(Rect(0, e.top, width, e.height));
        View* shown = addSubview(std::move(view));
        headers_[key] = shown;
        if (e.row == kHeader && delegate_) delegate_->willDisplayHeaderView(*this, *shown, e.section);
    }
}

void TableView::didScroll() {
    // Any scroll closes a revealed strip.
    hideSwipeActions();
    if (!dirty_) updateVisible();
    else placeBackgroundView();
    if (delegate_) delegate_->scrollViewDidScroll(*this);
}

std::optional<Rect> TableView::rectForRow(IndexPath p) {
    ensureLayout();
    auto it = rowIndex_.find({p.section, p.item});
    if (it == rowIndex_.end()) return std::nullopt;
    const Entry& e = entries_[it->second];
    return Rect(0, e.top, frame().width(), e.height);
}

View* TableView::headerViewForSection(int section) {
    ensureLayout();
    auto it = headers_.find({section, kHeader});
    // Only headers currently on screen; an off-screen section gives null.
    return it == headers_.end() ? nullptr : it->second.data();
}

Rect TableView::rectForHeaderInSection(int section) {
    ensureLayout();
    for (const Entry& e : entries_)
        if (e.section == section && e.row == kHeader) return Rect(0, e.top, frame().width(), e.height);
    // No header: an empty rectangle where the section starts.
    for (const Entry& e : entries_)
        if (e.section == section) return Rect(0, e.top, frame().width(), 0);
    // A section without entries gets an empty rectangle at the end of the content.
    return Rect(0, contentSize().height(), frame().width(), 0);
}

Rect TableView::rectForFooterInSection(int section) {
    ensureLayout();
    double end = -1;
    for (const Entry& e : entries_) {
        if (e.section != section) continue;
        if (e.row == kFooter) return Rect(0, e.top, frame().width(), e.height);
        end = e.top + e.height;
    }
    // A section with no entries falls back to its header rectangle's top.
    return Rect(0, end < 0 ? rectForHeaderInSection(section).top() : end, frame().width(), 0);
}

void TableView::scrollToRow(IndexPath indexPath, bool animated) {
    auto rect = rectForRow(indexPath);
    if (!rect) return;
    const double max = maximumContentOffset().y();
    // Puts the row's top at the view's top, clamped so rows near the end stop at the maximum
    // offset.
    setContentOffset(Point(contentOffset().x(), std::clamp(rect->top(), minimumContentOffset().y(), max)), animated);
}

void TableView::selectRow(IndexPath indexPath, bool animated) {
    // Single selection: every other selected row is cleared first.
    for (IndexPath old : selection_.selected()) deselectRow(old, animated);
    selection_.select(indexPath);
    if (TableViewCell* cell = cellForRow(indexPath)) cell->setSelected(true, animated);
}

void TableView::deselectRow(IndexPath indexPath, bool animated) {
    selection_.deselect(indexPath);
    if (TableViewCell* cell = cellForRow(indexPath)) cell->setSelected(false, animated);
}

std::optional<IndexPath> TableView::indexPathForSelectedRow() const {
    const auto selected = selection_.selected();
    return selected.empty() ? std::nullopt : std::optional<IndexPath>(selected.front());
}

void TableView::deselectSelectedRow(bool animated) {
    if (auto row = indexPathForSelectedRow()) deselectRow(*row, animated);
}

void TableView::touchRow(IndexPath indexPath) {
    // Ignored when selection is off or the row is not in the layout.
    if (!allowsSelection_ || !rectForRow(indexPath)) return;
    // The delegate hears each deselection, then the selection; touching the selected row again
    // reselects it and tells the delegate again.
    for (IndexPath old : selection_.selected()) {
        if (old == indexPath) continue;
        deselectRow(old);
        if (delegate_) delegate_->didDeselectRowAt(*this, old);
    }
    selectRow(indexPath);
    if (delegate_) delegate_->didSelectRowAt(*this, indexPath);
}

std::optional<IndexPath> TableView::itemAfterStep(IndexPath from, ItemStep step) {
    ensureLayout();
    // Rows in order, from one section into the next; Left and Right are left to the views around.
    std::vector<IndexPath> rows;
    for (const Entry& e : entries_)
        if (e.row >= 0) rows.push_back(IndexPath{e.section, e.row});
    if (rows.empty()) return std::nullopt;
    const auto at = std::find(rows.begin(), rows.end(), from);
    switch (step) {
    case ItemStep::first: return rows.front();
    case ItemStep::last: return rows.back();
    case ItemStep::lineBack:
        // An unknown starting row gives nothing for line steps, while first and last still work.
        if (at == rows.end() || at == rows.begin()) return std::nullopt;
        return *(at - 1);
    case ItemStep::lineAhead:
        if (at == rows.end() || at + 1 == rows.end()) return std::nullopt;
        return *(at + 1);
    case ItemStep::previous:
    case ItemStep::next: return std::nullopt;
    }
    return std::nullopt;
}

void TableView::setEditing(bool editing, bool) {
    editing_ = editing;
    // Turning editing on shows nothing by itself.
    if (!editing) hideSwipeActions();
}

std::vector<std::string> TableView::swipeActionTitles(IndexPath indexPath) {
    std::vector<std::string> titles;
    if (!delegate_ || !rectForRow(indexPath)) return titles;
    if (dataSource_ && !dataSource_->canEditRowAt(*this, indexPath)) return titles;
    // Same precedence as revealSwipeActions, so these titles match the strip's buttons.
    if (auto configuration = delegate_->trailingSwipeActionsConfigurationForRowAt(*this, indexPath)) {
        for (const auto& a : configuration->actions) titles.push_back(a.title);
        return titles;
    }
    for (const auto& a : delegate_->editActionsForRowAt(*this, indexPath)) titles.push_back(a.title);
    return titles;
}

bool TableView::performSwipeAction(IndexPath indexPath, const std::string& title) {
    if (!delegate_ || !rectForRow(indexPath)) return false;
    if (dataSource_ && !dataSource_->canEditRowAt(*this, indexPath)) return false;
    // With a configuration, editing_ is cleared by the action's completion; the edit-action path
    // leaves it true.
    editing_ = true;
    if (auto configuration = delegate_->trailingSwipeActionsConfigurationForRowAt(*this, indexPath)) {
        for (const auto& a : configuration->actions) {
            // The first action with the title runs; later ones with the same title are never
            // reached.
            if (a.title != title) continue;
            QPointer<TableView> self(this);
            if (a.handler) a.handler(a, cellForRow(indexPath), [self](bool) {
                if (self) self->editing_ = false;
            });
            return true;
        }
        // A configuration without that title gives false without trying the edit actions.
        return false;
    }
    for (const auto& a : delegate_->editActionsForRowAt(*this, indexPath)) {
        if (a.title != title) continue;
        if (a.handler) a.handler(a, indexPath);
        return true;
    }
    return false;
}

void TableView::mousePressEvent(QMouseEvent* event) {
    // The point in content coordinates, to find the row under it.
    const Point at = event->position() + contentOffset();
    if (swipeView_) {
        // A press beside the revealed actions closes them and does nothing else.
        if (!swipeView_->frame().contains(at)) hideSwipeActions();
        selection_.cancelPress();
        dragStart_.reset();
        event->accept();
        return;
    }
    // Only the left button presses a row; other buttons start a press on nothing.
    selection_.press(event->button() == Qt::LeftButton ? itemAt(at) : std::nullopt);
    dragStart_ = event->position();
    event->accept();
}

void TableView::mouseMoveEvent(QMouseEvent* event) {
    if (selection_.isPressing() && dragStart_) {
        const Point moved = event->position() - *dragStart_;
        // A leftward drag along a row is a swipe: it reveals the row's actions.
        if (moved.x() < -30 && std::abs(moved.y()) < 20) {
            const auto row = selection_.takePress();
            dragStart_.reset();
            revealSwipeActions(*row);
        }
    }
    event->accept();
}

void TableView::mouseReleaseEvent(QMouseEvent* event) {
    const auto clickedRow = selection_.release(itemAt(event->position() + contentOffset()));
    dragStart_.reset();
    if (clickedRow) clicked(*clickedRow);
    event->accept();
}

void TableView::touchesCancelled() {
    selection_.cancelPress();
    dragStart_.reset();
}

void TableView::contextMenuEvent(QContextMenuEvent* event) {
    // A context menu request reveals the row's actions as a swipe would.
    if (auto row = itemAt(Point(event->pos()) + contentOffset())) revealSwipeActions(*row);
    event->accept();
}

}  // namespace ui
