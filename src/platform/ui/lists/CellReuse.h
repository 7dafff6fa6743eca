#pragma once

#include "platform/foundation/Log.h"
#include "platform/ui/core/Geometry.h"
#include "platform/ui/view/View.h"

#include <QApplication>
#include <QPointer>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ui {

// Cells by reuse identifier for a list view: makes new cells from the registered factory,
// keeps the cells on screen by index path and takes back those that scrolled away. Cells are
// subviews of the list view (the owner); pooled cells stay there, hidden.
template <class Cell>
class CellReuse {
public:
    using Factory = std::function<std::unique_ptr<Cell>()>;

    explicit CellReuse(View& owner) : owner_(owner) {}
    CellReuse(const CellReuse&) = delete;
    CellReuse& operator=(const CellReuse&) = delete;

    // One pass that takes cells back and hands cells out again (a reload, a scroll, a month
    // of a calendar). While a pass is open, a cell taken back stays on screen: one handed out
    // again in the same pass only moves and shows its new item, and the cells still pooled
    // when the pass closes are hidden then. Showing a hidden subview costs a round trip to the
    // window system while the pointer is over the window (the toolkit asks where the pointer
    // is, for its enter and leave events), once per cell; a pass of a whole month or page
    // would pay it for every cell. A cell that holds the keyboard focus is hidden at once, so
    // the focus leaves it as it always did.
    class Pass {
    public:
        explicit Pass(CellReuse& reuse) : reuse_(reuse) { ++reuse_.passes_; }
        ~Pass() {
            if (--reuse_.passes_ == 0) reuse_.hideStillPooled();
        }
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;

    private:
        CellReuse& reuse_;
    };

    void registerFactory(const std::string& identifier, Factory factory) { factories_[identifier] = std::move(factory); }

    // A pooled cell of that identifier (prepared for reuse) or a new one. Given the index path
    // the cell is for, the pooled cell that showed that path last is taken first: after a
    // reload each item gets back the cell that showed it, whose pictures and laid-out texts
    // are already made for it.
    Cell* dequeue(const std::string& identifier, std::optional<IndexPath> shownAt = std::nullopt) {
        auto& pool = pools_[identifier];
        std::erase_if(pool, [](const Pooled& pooled) { return !pooled.cell; });
        if (!pool.empty()) {
            auto taken = std::prev(pool.end());
            if (shownAt) {
                auto same = std::find_if(pool.begin(), pool.end(), [&](const Pooled& pooled) { return pooled.shownAt == shownAt; });
                if (same != pool.end()) taken = same;
            }
            QPointer<Cell> cell = taken->cell;
            pool.erase(taken);
            std::erase(leftShown_, cell);
            cell->prepareForReuse();
            return cell;
        }
        std::unique_ptr<Cell> made;
        if (auto it = factories_.find(identifier); it != factories_.end() && it->second) {
            made = it->second();
        } else {
            console::line("No cell registered for reuse identifier " + identifier);
            made = std::make_unique<Cell>();
        }
        made->setReuseIdentifier(identifier);
        made->setHidden(true);
        ++created_;
        return owner_.addSubview(std::move(made));
    }

    // Takes a cell back once it left the visible area (that showed `shownAt`, when known).
    void enqueue(Cell* cell, std::optional<IndexPath> shownAt = std::nullopt) {
        if (!cell) return;
        if (passes_ > 0 && !holdsFocus(*cell)) leftShown_.emplace_back(cell);
        else cell->setHidden(true);
        pools_[cell->reuseIdentifier()].push_back(Pooled{cell, shownAt});
    }

    // Cells made so far.
    std::size_t createdCount() const { return created_; }

    // ---- cells on screen ----

    bool isShown(const IndexPath& path) const { return visible_.count(path) > 0; }
    void show(const IndexPath& path, Cell* cell) {
        cell->setHidden(false);
        visible_[path] = cell;
    }
    Cell* shownCell(const IndexPath& path) const {
        auto it = visible_.find(path);
        return it == visible_.end() ? nullptr : it->second.data();
    }
    std::vector<Cell*> shownCells() const {
        std::vector<Cell*> cells;
        for (const auto& [path, cell] : visible_)
            if (cell) cells.push_back(cell);
        return cells;
    }
    std::vector<IndexPath> shownPaths() const {
        std::vector<IndexPath> paths;
        for (const auto& [path, cell] : visible_) paths.push_back(path);
        return paths;
    }
    // Takes back the cell at `path`, if one is shown there.
    void recycle(const IndexPath& path) {
        auto it = visible_.find(path);
        if (it == visible_.end()) return;
        enqueue(it->second, it->first);
        visible_.erase(it);
    }
    // Moves the shown cells to new index paths after rows were inserted or deleted; a cell
    // whose row is gone (`move` gives none) is taken back.
    template <class Move>
    void remap(Move move) {
        std::map<IndexPath, QPointer<Cell>> moved;
        for (auto& [path, cell] : visible_) {
            if (auto to = move(path)) moved[*to] = cell;
            else enqueue(cell, path);
        }
        visible_ = std::move(moved);
    }
    // Takes back every shown cell (a reload; the data source fills them again).
    void recycleAll() {
        for (auto& [path, cell] : visible_) enqueue(cell, path);
        visible_.clear();
    }
    // Takes back the shown cells outside `wanted` (and any a caller has deleted).
    void recycleAllBut(const std::set<IndexPath>& wanted) {
        for (auto it = visible_.begin(); it != visible_.end();) {
            if (!wanted.count(it->first) || !it->second) {
                enqueue(it->second, it->first);
                it = visible_.erase(it);
            } else {
                ++it;
            }
        }
    }

private:
    static bool holdsFocus(const Cell& cell) {
        const QWidget* focus = QApplication::focusWidget();
        return focus && (focus == &cell || cell.isAncestorOf(focus));
    }
    void hideStillPooled() {
        std::vector<QPointer<Cell>> cells = std::move(leftShown_);
        leftShown_.clear();
        for (const QPointer<Cell>& cell : cells)
            if (cell) cell->setHidden(true);
    }

    View& owner_;
    int passes_ = 0;
    // Cells taken back during the open pass and not handed out again yet: still on screen.
    std::vector<QPointer<Cell>> leftShown_;
    std::map<std::string, Factory> factories_;
    struct Pooled {
        QPointer<Cell> cell;
        std::optional<IndexPath> shownAt;  // the item it showed last
    };
    std::map<std::string, std::vector<Pooled>> pools_;
    std::size_t created_ = 0;
    std::map<IndexPath, QPointer<Cell>> visible_;
};

}  // namespace ui
