/*
 * Stores the settings of bar items and navigation items and tells whoever shows them when
 * something changes. A BarButtonItem calls its onChange callback, and only when its title changes;
 * a NavigationItem emits changed from every setter. Views handed to either item are held by
 * QPointer and passed to deleteViewLater when they are replaced or the item is destroyed.
 */
#include "platform/ui/controllers/BarButtonItem.h"

namespace ui {

BarButtonItem::BarButtonItem(std::string title, Action action)
    : title_(std::move(title)), action_(std::move(action)) {}

BarButtonItem::BarButtonItem(const QImage& image, Action action) : image_(image), action_(std::move(action)) {}

// Ownership moves into a QPointer, which becomes null if the view is destroyed elsewhere, so the
// destructor skips it then.
BarButtonItem::BarButtonItem(std::unique_ptr<View> customView) : customView_(customView.release()) {}

BarButtonItem::~BarButtonItem() {
    if (customView_) deleteViewLater(customView_.data());
}

void BarButtonItem::setTitle(std::string title) {
    title_ = std::move(title);
    if (onChange) onChange();
}

void BarButtonItem::press() {
    // A disabled item, or one without an action, ignores the press.
    if (!enabled_ || !action_) return;
    // The action is run from a copy, so it may call setAction on its sender without destroying the
    // function that is running.
    Action action = action_;
    action(*this);
}

NavigationItem::~NavigationItem() {
    if (titleView_) deleteViewLater(titleView_.data());
}

void NavigationItem::setTitle(std::string title) {
    title_ = std::move(title);
    emit changed();
}

void NavigationItem::setTitleView(std::unique_ptr<View> view) {
    // The previous title view is given up before the new one takes its place.
    if (titleView_) deleteViewLater(titleView_.data());
    titleView_ = view.release();
    emit changed();
}

void NavigationItem::setRightBarButtonItems(BarButtonItems items) {
    right_ = std::move(items);
    emit changed();
}

void NavigationItem::setLeftBarButtonItems(BarButtonItems items) {
    left_ = std::move(items);
    emit changed();
}

void NavigationItem::setHidesBackButton(bool hides) {
    hidesBack_ = hides;
    emit changed();
}

}  // namespace ui
