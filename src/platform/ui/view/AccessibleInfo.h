#pragma once

#include <QAccessible>

#include <optional>
#include <string>
#include <vector>

namespace ui {

class View;

// A value a screen reader can read and step: the stars' vote, a seek bar's position, a
// download's progress.
struct AccessibleRange {
    double value = 0;
    double minimum = 0;
    double maximum = 1;
    double step = 1;
};

// What a screen reader hears of one view or item (`View::accessibleInfo`): what it is, what it
// says, its value and its states. Read through Qt's accessibility (ViewAccessible.h).
struct AccessibleInfo {
    // Client, unnamed: a plain container, left out of the tree (its children stand in its place).
    QAccessible::Role role = QAccessible::Client;
    std::string name;
    // Read after the name: an alert's message.
    std::string description;
    // The value as text: a picker's choice, "3 de 5" stars.
    std::string value;
    std::optional<AccessibleRange> range;
    bool checkable = false;
    bool checked = false;
    bool selectable = false;
    bool selected = false;
    bool disabled = false;
    // The press action (a click).
    bool pressable = false;
    // The increase and decrease actions (one step of the range).
    bool adjustable = false;
    // What covers the window behind it while it is up (an alert, a sheet, a presented screen):
    // nothing beneath it is exposed then.
    bool modal = false;
    // Named by the texts it shows (a cell): its labels and pictures are not read again as
    // children of their own, only its controls.
    bool namedByContent = false;
};

// A view whose items a screen reader reads one by one, by index (a grid, a table, the tab bar,
// a section control): the count says how many there are ("3 de 60"), so it grows as a grid's
// pages arrive. An item that is on screen as a view of its own (a list's cell) is read through
// that view; the others are read from `accessibleItem`.
class AccessibleItemContainer {
public:
    virtual ~AccessibleItemContainer() = default;
    virtual int accessibleItemCount() = 0;
    // Role, name and states of an item (its view, when it has one, adds its own name).
    virtual AccessibleInfo accessibleItem(int index) = 0;
    // What the item is apart from what it says (a calendar day's date, while its count of
    // titles may still come): another key at the same index is another item. Empty: the item
    // is known by its name.
    virtual std::string accessibleItemKey(int index) {
        (void)index;
        return {};
    }
    // The view that shows the item now, or null.
    virtual View* accessibleItemView(int index) {
        (void)index;
        return nullptr;
    }
    // The item a view of the container shows; -1 when it shows none.
    virtual int accessibleIndexOfView(const View& view) {
        (void)view;
        return -1;
    }
    // The item the keyboard's place is on, while the container has the focus.
    virtual std::optional<int> accessibleFocusedItem() = 0;
    // The item's rectangle in the container's coordinates (empty when it is not laid out).
    virtual QRect accessibleItemRect(int index) = 0;
    // What a click on the item does; false when there is no such item.
    virtual bool activateAccessibleItem(int index) = 0;
    // Further actions of an item (a table row's swipe actions), by their titles.
    virtual std::vector<std::string> accessibleItemActions(int index) {
        (void)index;
        return {};
    }
    virtual bool performAccessibleItemAction(int index, const std::string& title) {
        (void)index;
        (void)title;
        return false;
    }
};

}  // namespace ui
