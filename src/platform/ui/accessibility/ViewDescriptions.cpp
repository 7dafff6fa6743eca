// What the views of the UI layer are for a screen reader: plain views, windows, screens,
// labels, pictures, cells and progress bars.
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controls/ProgressView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/view/View.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/app/Window.h"

#include <cmath>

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
    ViewController* screen = controller_;
    if (!screen || screen->viewIfLoaded() != this) return;
    // The root of a screen: a pane named by the screen's title, read as the focus moves into it.
    info.role = QAccessible::Pane;
    info.name = screen->title();
    if (info.name.empty()) info.name = screen->navigationItem().title();
    if (info.name.empty()) info.name = screen->tabBarItem().title;
    // A presented screen (a sheet, a panel, a system alert) covers the screens behind it.
    info.modal = screen->presentingViewController() != nullptr;
    // A screen that holds other screens (a navigation stack, the tabs) is no pane of its own:
    // the screen it shows names itself ("Series", once).
    if (!screen->childViewControllers().empty()) {
        info.role = QAccessible::Client;
        info.name.clear();
        return;
    }
    if (info.name.empty() && !info.modal) info.role = QAccessible::Client;
}

void Window::describeForAccessibility(AccessibleInfo& info) const {
    info.role = QAccessible::Window;
    info.name = windowTitle().toStdString();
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

void CollectionViewCell::describeForAccessibility(AccessibleInfo& info) const {
    info.role = QAccessible::ListItem;
    info.namedByContent = true;
}

void TableViewCell::describeForAccessibility(AccessibleInfo& info) const {
    info.role = QAccessible::ListItem;
    info.namedByContent = true;
}

void ProgressView::describeForAccessibility(AccessibleInfo& info) const {
    info.role = QAccessible::ProgressBar;
    info.range = AccessibleRange{progress_, 0, 1, 0.01};
    info.value = std::to_string(static_cast<int>(std::lround(progress_ * 100))) + " %";
}

}  // namespace ui
