#pragma once

class QAccessibleEvent;

namespace ui {

class View;
class AccessibleItemContainer;

// How the views send a screen reader their events. The filter every event passes on its way
// to the reader, and the factory that describes the views, are installed from above
// (installAccessibility, Accessibility.h).

// True while something hears accessibility events: a screen reader on the bus (Qt's
// accessibility is active) or a listener (setAccessibleEventListener).
bool accessibleEventsWanted();
// Hands an event to the screen reader, when one listens, and to the listener.
void sendAccessibleEvent(QAccessibleEvent& event);
// Where events go while no screen reader is on: `heard` (the filter on the way to the listener)
// while `wanted` says a listener is set; set with the listener.
void setAccessibleEventsHeard(bool (*wanted)(), void (*heard)(QAccessibleEvent*));

// The view as a list of items a screen reader reads by index, or null.
AccessibleItemContainer* accessibleItems(View* view);

}  // namespace ui
