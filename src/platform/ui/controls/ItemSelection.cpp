/*
 * Maps key presses to moves through a list and keeps one list's selection, pressed item and
 * keyboard place in step with clicks and data changes. A click is a press followed by a release on
 * the same item, unless takePress hands the press over first. After a reload, keepExisting drops
 * paths that are gone; after rows move, remap carries each path to its new place.
 */
#include "platform/ui/controls/ItemSelection.h"

namespace ui {

std::optional<ItemStep> itemStepForKey(int key, Qt::KeyboardModifiers modifiers, bool vertical) {
    // Any modifier other than the keypad flag leaves the key to the views around the list:
    // Shift+Down gives none, but keypad Down gives a step.
    if ((modifiers & ~Qt::KeypadModifier) != Qt::NoModifier) return std::nullopt;
    switch (key) {
    case Qt::Key_Home: return ItemStep::first;
    case Qt::Key_End: return ItemStep::last;
    // Arrows across a vertical list step through its order, while arrows along it change line; a
    // sideways list swaps the two.
    case Qt::Key_Left: return vertical ? ItemStep::previous : ItemStep::lineBack;
    case Qt::Key_Right: return vertical ? ItemStep::next : ItemStep::lineAhead;
    case Qt::Key_Up: return vertical ? ItemStep::lineBack : ItemStep::previous;
    case Qt::Key_Down: return vertical ? ItemStep::lineAhead : ItemStep::next;
    default: return std::nullopt;
    }
}

bool isActivationKey(int key, Qt::KeyboardModifiers modifiers) {
    if ((modifiers & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
}

std::optional<IndexPath> ItemSelection::release(std::optional<IndexPath> at) {
    const std::optional<IndexPath> pressed = pressed_;
    pressed_.reset();
    // A release on another item, or beside every item, is no click; the press is already cleared,
    // so a second release also gives none.
    if (pressed && at && *pressed == *at) return at;
    return std::nullopt;
}

std::optional<IndexPath> ItemSelection::takePress() {
    const std::optional<IndexPath> pressed = pressed_;
    pressed_.reset();
    return pressed;
}

void ItemSelection::keepExisting(const std::function<bool(IndexPath)>& exists) {
    std::erase_if(selected_, [&](const IndexPath& p) { return !exists(p); });
    if (focused_ && !exists(*focused_)) focused_.reset();
    if (pressed_ && !exists(*pressed_)) pressed_.reset();
}

void ItemSelection::remap(const std::function<std::optional<IndexPath>(IndexPath)>& move) {
    std::set<IndexPath> moved;
    // Two paths that move to the same place become one selected path in the set.
    for (const IndexPath& p : selected_)
        if (auto to = move(p)) moved.insert(*to);
    selected_ = std::move(moved);
    // When `move` gives none, the focused item is cleared, since the result is assigned as it
    // comes.
    if (focused_) focused_ = move(*focused_);
    if (pressed_) pressed_ = move(*pressed_);
}

}  // namespace ui
