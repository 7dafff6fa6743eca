#pragma once

#include "platform/ui/core/Geometry.h"

#include <Qt>

#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace ui {

// A move of the keyboard's place in a list of items.
enum class ItemStep {
    previous,  // the item before, in the list's order
    next,      // the item after
    lineBack,  // the nearest item of the line before (the row above in a grid)
    lineAhead, // the nearest item of the line after
    first,
    last,
};

// What an arrow key (or Home, End) asks of a list that scrolls vertically (`vertical`) or
// sideways: none for a key the list leaves to the views around it.
std::optional<ItemStep> itemStepForKey(int key, Qt::KeyboardModifiers modifiers, bool vertical);
// True for the keys that act on the item with the keyboard's place, as a click does: Return,
// Enter and Space without modifiers (the keypad's Enter counts).
bool isActivationKey(int key, Qt::KeyboardModifiers modifiers);

// The selection, the press under way and the keyboard's place of a list of items by index
// path: what a grid (`CollectionView`) and a table (`TableView`) keep alike.
class ItemSelection {
public:
    bool isSelected(IndexPath path) const { return selected_.count(path) > 0; }
    std::vector<IndexPath> selected() const { return {selected_.begin(), selected_.end()}; }
    void select(IndexPath path) { selected_.insert(path); }
    void deselect(IndexPath path) { selected_.erase(path); }

    // The keyboard's place: the item that arrows move from and Return acts on.
    std::optional<IndexPath> focused() const { return focused_; }
    void setFocused(std::optional<IndexPath> path) { focused_ = path; }

    // A press began on an item (or beside every item); its release on the same item is a click.
    void press(std::optional<IndexPath> path) { pressed_ = path; }
    // The item clicked, when the release is on the item pressed; the press is over either way.
    std::optional<IndexPath> release(std::optional<IndexPath> at);
    void cancelPress() { pressed_.reset(); }
    bool isPressing() const { return pressed_.has_value(); }
    // Leaves the press to someone else (a swipe that took it over): the item it began on.
    std::optional<IndexPath> takePress();

    // After a reload: forgets the items that no longer exist.
    void keepExisting(const std::function<bool(IndexPath)>& exists);
    // After rows moved: each item goes where `move` puts it, or is forgotten.
    void remap(const std::function<std::optional<IndexPath>(IndexPath)>& move);

private:
    std::set<IndexPath> selected_;
    std::optional<IndexPath> focused_;
    std::optional<IndexPath> pressed_;
};

}  // namespace ui
