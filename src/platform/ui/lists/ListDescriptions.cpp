// What the lists are for a screen reader: pickers, tables and their row actions, cells.
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/PickerView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"

namespace ui {

void PickerView::describeForAccessibility(AccessibleInfo& info) const {
    info.role = QAccessible::ComboBox;
    info.adjustable = true;
    // The choice of each component, as the middle line shows it.
    auto& self = const_cast<PickerView&>(*this);
    for (int c = 0; c < static_cast<int>(selected_.size()); ++c) {
        const int row = selected_[static_cast<std::size_t>(c)];
        if (row < 0 || !delegate_) continue;
        if (!info.value.empty()) info.value += ", ";
        info.value += delegate_->titleForRow(self, row, c);
    }
}

bool PickerView::accessibilityAdjust(int step) {
    const int c = std::min(keyComponent_, numberOfComponents() - 1);
    if (c < 0) return false;
    const int to = selectedRow(c) + step;
    if (to < 0 || to >= numberOfRowsInComponent(c)) return false;
    chooseRow(to, c);
    return true;
}

namespace {

void addSpoken(std::string& text, const std::string& part) {
    if (part.empty()) return;
    if (!text.empty()) text += ", ";
    text += part;
}

}  // namespace

std::string TableView::sectionTitles(int first, int last) {
    std::string titles;
    if (!dataSource_) return titles;
    for (int section = first; section <= last; ++section)
        if (const auto title = dataSource_->titleForHeaderInSection(*this, section)) addSpoken(titles, *title);
    return titles;
}

std::string TableView::headerText() const {
    std::string text;
    if (View* header = tableHeaderView(); header && !header->isHidden())
        for (const Label* label : header->findChildren<Label*>())
            if (!label->isHidden()) addSpoken(text, label->text());
    return text;
}

void TableView::describeForAccessibility(AccessibleInfo& info) const {
    ItemListView<TableViewCell>::describeForAccessibility(info);
    auto& self = const_cast<TableView&>(*this);
    addSpoken(info.description, headerText());
    // A table without rows has no item to say its sections' titles ("Fallido (0)"): it says
    // them itself.
    if (self.accessibleItemCount() == 0) addSpoken(info.description, self.sectionTitles(0, self.sectionCount() - 1));
}

AccessibleInfo TableView::accessibleItem(int index) {
    AccessibleInfo info = ItemListView<TableViewCell>::accessibleItem(index);
    const auto path = pathOfItem(index);
    if (!path) return info;
    // The first row of a section says its section's title, after the titles of the empty
    // sections just above it; the last row says those of the empty sections below it. Every
    // title on screen is heard, those of empty sections too.
    if (path->row() == 0) {
        int first = path->section;
        while (first > 0 && itemCount(first - 1) == 0) --first;
        // The first row says the header's line above it too (a reader entering the list
        // hears the row, not the list's description).
        if (index == 0) info.description = headerText();
        addSpoken(info.description, sectionTitles(first, path->section));
    }
    if (index == accessibleItemCount() - 1) addSpoken(info.description, sectionTitles(path->section + 1, sectionCount() - 1));
    return info;
}

std::vector<std::string> TableView::accessibleItemActions(int index) {
    const auto path = pathOfItem(index);
    return path ? swipeActionTitles(*path) : std::vector<std::string>{};
}

bool TableView::performAccessibleItemAction(int index, const std::string& title) {
    const auto path = pathOfItem(index);
    return path && performSwipeAction(*path, title);
}

void CollectionViewCell::describeForAccessibility(AccessibleInfo& info) const {
    info.role = QAccessible::ListItem;
    info.namedByContent = true;
}

void TableViewCell::describeForAccessibility(AccessibleInfo& info) const {
    info.role = QAccessible::ListItem;
    info.namedByContent = true;
}

}  // namespace ui
