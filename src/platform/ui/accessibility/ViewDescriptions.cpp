// What the views of the UI layer are for a screen reader: windows, labels, pictures, cells
// and progress bars.
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controls/ProgressView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/view/View.h"
#include "platform/ui/app/Window.h"

#include <cmath>

namespace ui {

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
