// What the controls and plain views are for a screen reader: buttons, fields, switches,
// section controls, labels, pictures and progress bars.
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/ProgressView.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/core/ImageToggle.h"

#include <cmath>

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

void Label::describeForAccessibility(AccessibleInfo& info) const {
    if (text_.empty()) return;
    info.role = QAccessible::StaticText;
    info.name = text_;
}

void ImageView::describeForAccessibility(AccessibleInfo& info) const {
    // A picture is read only when it is named (`setAccessibilityLabel`); the others are decoration.
    View::describeForAccessibility(info);
    if (info.role == QAccessible::Client) info.role = QAccessible::Graphic;
}

void ProgressView::describeForAccessibility(AccessibleInfo& info) const {
    info.role = QAccessible::ProgressBar;
    info.range = AccessibleRange{progress_, 0, 1, 0.01};
    info.value = std::to_string(static_cast<int>(std::lround(progress_ * 100))) + " %";
}

}  // namespace ui
