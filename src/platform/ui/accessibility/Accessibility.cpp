#include "platform/ui/accessibility/Accessibility.h"

#include "platform/ui/View.h"
#include "platform/ui/accessibility/ViewAccessible.h"

namespace ui {
namespace {

QAccessibleInterface* viewInterface(const QString&, QObject* object) {
    if (auto* view = qobject_cast<View*>(object)) return new ViewAccessible(view);
    return nullptr;
}

std::function<void(QAccessibleEvent&)>& listener() {
    static std::function<void(QAccessibleEvent&)> heard;
    return heard;
}

}  // namespace

void installAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(viewInterface);
        return true;
    }();
    (void)installed;
}

bool accessibleEventsWanted() { return QAccessible::isActive() || listener(); }

void sendAccessibleEvent(QAccessibleEvent& event) {
    if (QAccessible::isActive()) QAccessible::updateAccessibility(&event);
    if (listener()) listener()(event);
}

void setAccessibleEventListener(std::function<void(QAccessibleEvent&)> heard) { listener() = std::move(heard); }

AccessibleItemContainer* accessibleItems(View* view) { return dynamic_cast<AccessibleItemContainer*>(view); }

void announceAlert(View& view) {
    if (!accessibleEventsWanted()) return;
    QAccessibleEvent event(&view, QAccessible::Alert);
    sendAccessibleEvent(event);
}

void AccessibleFocus::moved(QWidget* focus) {
    AccessibleItemContainer* items = accessibleItems(qobject_cast<View*>(focus));
    const auto item = items ? items->accessibleFocusedItem() : std::nullopt;
    const int index = item ? *item : -1;
    if (focus == widget_ && index == item_) return;
    widget_ = focus;
    item_ = index;
    if (!focus || !accessibleEventsWanted()) return;
    QAccessibleEvent event(focus, QAccessible::Focus);
    if (index >= 0) event.setChild(index);
    sendAccessibleEvent(event);
}

}  // namespace ui
