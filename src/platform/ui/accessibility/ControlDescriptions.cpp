// What the controls of the UI layer are for a screen reader: buttons, switches, section
// controls, the tab bar, pickers and a table's row actions.
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/PickerView.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/controllers/TabBar.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/core/ImageToggle.h"

namespace ui {

void Control::describeForAccessibility(AccessibleInfo& info) const {
    info.role = QAccessible::Button;
    info.pressable = true;
    info.disabled = !isEnabled();
    if (isSelected()) info.selected = true;
}

bool Control::accessibilityActivate() {
    if (!isEnabled()) return false;
    keyActivated();
    return true;
}

void Button::describeForAccessibility(AccessibleInfo& info) const {
    Control::describeForAccessibility(info);
    info.role = QAccessible::Button;
    info.name = currentTitle();
    if (info.name.empty()) info.name = title();
    // A button that shows only an image: what the image shows.
    if (info.name.empty()) info.name = imageAccessibilityLabel(image(state()));
    if (info.name.empty()) info.name = imageAccessibilityLabel(image());
    // An image that stands for a toggle's state (the seen eye): a check box, checked or not (Qt's
    // bridge has no toggle button role; a checkable push button reads as a plain one).
    if (const auto checked = imageAccessibilityChecked(image(state())); checked && currentTitle().empty()) {
        info.role = QAccessible::CheckBox;
        info.checkable = true;
        info.checked = *checked;
    }
}

void TextField::describeForAccessibility(AccessibleInfo& info) const {
    // Its editor is what a reader meets and types into; the field around it is a plain
    // container, no button.
    info.role = QAccessible::Client;
    info.disabled = !isEnabled();
}

void Switch::describeForAccessibility(AccessibleInfo& info) const {
    Control::describeForAccessibility(info);
    info.role = QAccessible::CheckBox;
    info.checkable = true;
    info.checked = on_;
    info.selected = false;
}

void SegmentedControl::describeForAccessibility(AccessibleInfo& info) const {
    Control::describeForAccessibility(info);
    info.role = QAccessible::PageTabList;
    info.pressable = false;
    info.selected = false;
    if (selected_ >= 0) info.value = titles_[static_cast<std::size_t>(selected_)];
}

int SegmentedControl::accessibleItemCount() { return numberOfSegments(); }

AccessibleInfo SegmentedControl::accessibleItem(int index) {
    AccessibleInfo info;
    info.role = QAccessible::PageTab;
    info.name = titleForSegment(index);
    info.selectable = true;
    info.selected = index == selected_;
    info.pressable = true;
    info.disabled = !isEnabled();
    return info;
}

std::optional<int> SegmentedControl::accessibleFocusedItem() {
    if (!hasFocus() || selected_ < 0) return std::nullopt;
    return selected_;
}

QRect SegmentedControl::accessibleItemRect(int index) {
    if (index < 0 || index >= numberOfSegments()) return {};
    const double w = width() / static_cast<double>(numberOfSegments());
    return QRectF(w * index, 0, w, height()).toAlignedRect();
}

bool SegmentedControl::activateAccessibleItem(int index) {
    if (!isEnabled() || index < 0 || index >= numberOfSegments()) return false;
    tapped(QRectF(accessibleItemRect(index)).center());
    return true;
}

void TabBar::describeForAccessibility(AccessibleInfo& info) const {
    info.role = QAccessible::PageTabList;
    info.name = "Pesta\u00f1as";
    if (selected_ >= 0 && selected_ < static_cast<int>(titles_.size())) info.value = titles_[static_cast<std::size_t>(selected_)];
}

int TabBar::accessibleItemCount() { return static_cast<int>(titles_.size()); }

AccessibleInfo TabBar::accessibleItem(int index) {
    AccessibleInfo info;
    info.role = QAccessible::PageTab;
    if (index >= 0 && index < accessibleItemCount()) info.name = titles_[static_cast<std::size_t>(index)];
    info.selectable = true;
    info.selected = index == selected_;
    info.pressable = true;
    return info;
}

std::optional<int> TabBar::accessibleFocusedItem() {
    if (!hasFocus() || focused_ < 0 || focused_ >= accessibleItemCount()) return std::nullopt;
    return focused_;
}

QRect TabBar::accessibleItemRect(int index) {
    if (index < 0 || index >= accessibleItemCount()) return {};
    const double w = width() / static_cast<double>(titles_.size());
    return QRectF(w * index, 0, w, height()).toAlignedRect();
}

bool TabBar::activateAccessibleItem(int index) {
    if (index < 0 || index >= accessibleItemCount() || !onSelect) return false;
    onSelect(index);
    return true;
}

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

}  // namespace ui
