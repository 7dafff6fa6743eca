// What the tab bar is for a screen reader: a list of tabs.
#include "platform/ui/controllers/TabBar.h"

namespace ui {

// The list's value is the selected tab's title. With no valid selection, the value is left unset.
void TabBar::describeForAccessibility(AccessibleInfo& info) const {
    info.role = QAccessible::PageTabList;
    info.name = "Pesta\u00f1as";
    if (selected_ >= 0 && selected_ < static_cast<int>(titles_.size())) info.value = titles_[static_cast<std::size_t>(selected_)];
}

int TabBar::accessibleItemCount() { return static_cast<int>(titles_.size()); }

AccessibleInfo TabBar::accessibleItem(int index) {
    AccessibleInfo info;
    info.role = QAccessible::PageTab;
    // An out-of-range index still returns a tab role, but with no name.
    if (index >= 0 && index < accessibleItemCount()) info.name = titles_[static_cast<std::size_t>(index)];
    info.selectable = true;
    info.selected = index == selected_;
    info.pressable = true;
    return info;
}

std::optional<int> TabBar::accessibleFocusedItem() {
    // A focused item is reported only while the bar has keyboard focus, so a leftover ring index
    // is not announced.
    if (!hasFocus() || focused_ < 0 || focused_ >= accessibleItemCount()) return std::nullopt;
    return focused_;
}

QRect TabBar::accessibleItemRect(int index) {
    if (index < 0 || index >= accessibleItemCount()) return {};
    const double w = width() / static_cast<double>(titles_.size());
    // Uses the same equal-width cells as drawing and hit testing, rounded out to whole pixels.
    return QRectF(w * index, 0, w, height()).toAlignedRect();
}

bool TabBar::activateAccessibleItem(int index) {
    if (index < 0 || index >= accessibleItemCount() || !onSelect) return false;
    // Activation goes through onSelect just like a click.
    onSelect(index);
    return true;
}

}  // namespace ui
