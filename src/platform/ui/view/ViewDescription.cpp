// What a plain view is for a screen reader: what it describes of itself, with what it was told
// (a label, a hint, a role); the root of a screen is described by its screen.
#include "platform/ui/view/View.h"

#include "platform/ui/view/ViewOwner.h"

namespace ui {

AccessibleInfo View::accessibleInfo() const {
    AccessibleInfo info;
    describeForAccessibility(info);
    if (!accessibilityLabel_.empty()) info.name = accessibilityLabel_;
    if (!accessibilityHint_.empty()) info.description = accessibilityHint_;
    if (accessibilityRole_) info.role = *accessibilityRole_;
    if (accessibilityModal_) info.modal = true;
    return info;
}

void View::setAccessibilityLabel(std::string label) { accessibilityLabel_ = std::move(label); }
void View::setAccessibilityHint(std::string hint) { accessibilityHint_ = std::move(hint); }
void View::setAccessibilityRole(QAccessible::Role role) { accessibilityRole_ = role; }
void View::setAccessibilityModal(bool modal) { accessibilityModal_ = modal; }

void View::describeForAccessibility(AccessibleInfo& info) const {
    // The root of a screen: the screen says what it is.
    if (ViewOwner* screen = rootOf()) screen->describeRootView(info);
}

}  // namespace ui
