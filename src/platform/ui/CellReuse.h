#pragma once

#include "platform/foundation/Log.h"
#include "platform/ui/View.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ui {

// Cells by reuse identifier for a list view: makes new cells from the registered factory
// and hands back cells that scrolled away. Cells are subviews of the list view (the owner);
// pooled cells stay there, hidden.
template <class Cell>
class CellReuse {
public:
    using Factory = std::function<std::unique_ptr<Cell>()>;

    explicit CellReuse(View& owner) : owner_(owner) {}

    void registerFactory(const std::string& identifier, Factory factory) { factories_[identifier] = std::move(factory); }

    // A pooled cell of that identifier (prepared for reuse) or a new one.
    Cell* dequeue(const std::string& identifier) {
        auto& pool = pools_[identifier];
        while (!pool.empty()) {
            QPointer<Cell> cell = pool.back();
            pool.pop_back();
            if (!cell) continue;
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

    // Takes a cell back once it left the visible area.
    void enqueue(Cell* cell) {
        if (!cell) return;
        cell->setHidden(true);
        pools_[cell->reuseIdentifier()].emplace_back(cell);
    }

    // Cells made so far.
    std::size_t createdCount() const { return created_; }

private:
    View& owner_;
    std::map<std::string, Factory> factories_;
    std::map<std::string, std::vector<QPointer<Cell>>> pools_;
    std::size_t created_ = 0;
};

}  // namespace ui
