/*
 * Routes accessibility events to Qt's accessibility while it is active, and otherwise to a
 * listener installed as a pair of function pointers. A screen reader takes priority, so the
 * listener hears nothing while one is on.
 */
#include "platform/ui/view/AccessibleEvents.h"

#include "platform/ui/view/View.h"

#include <QAccessible>

namespace ui {
namespace {

bool (*listenerWanted)() = nullptr;
void (*listenerHeard)(QAccessibleEvent*) = nullptr;

// False while no callback is installed.
bool listenerWants() { return listenerWanted && listenerWanted(); }

}  // namespace

bool accessibleEventsWanted() { return QAccessible::isActive() || listenerWants(); }

void sendAccessibleEvent(QAccessibleEvent& event) {
    if (QAccessible::isActive()) QAccessible::updateAccessibility(&event);
    else if (listenerWants()) listenerHeard(&event);
}

void setAccessibleEventsHeard(bool (*wanted)(), void (*heard)(QAccessibleEvent*)) {
    listenerWanted = wanted;
    listenerHeard = heard;
}

AccessibleItemContainer* accessibleItems(View* view) { return dynamic_cast<AccessibleItemContainer*>(view); }

}  // namespace ui
