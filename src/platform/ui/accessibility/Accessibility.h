#pragma once

#include <QAccessible>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>

namespace ui {

class View;
class AccessibleItemContainer;

// Makes every view of the UI layer known to Qt's accessibility (`ViewAccessible`, through a
// factory); once per process, from the first window.
void installAccessibility();

// True while something hears accessibility events: a screen reader on the bus (Qt's
// accessibility is active) or a listener.
bool accessibleEventsWanted();
// Hands an event to the screen reader, when one listens, and to the listener.
void sendAccessibleEvent(QAccessibleEvent& event);
// Hears every event sent through `sendAccessibleEvent`, whether a screen reader is on or not
// (Qt's offscreen platform never turns accessibility on): tests set one for their scope; an
// empty function removes it.
void setAccessibleEventListener(std::function<void(QAccessibleEvent&)> listener);

// The view as a list of items a screen reader reads by index, or null.
AccessibleItemContainer* accessibleItems(View* view);

// Tells the screen reader that an alert or a sheet came up: its title and message.
void announceAlert(View& view);

// Tells the screen reader where the keyboard focus is, as the focus model moves it (the window's
// ring follows it): the widget that took the focus, and each new item of a grid, a table, the
// tab bar or a section control as a focus event on that item (Qt tells a widget's focus too;
// a reader hears the same object once). Asked again for the same place (a list that
// scrolled), it says nothing.
class AccessibleFocus {
public:
    void moved(QWidget* focus);

private:
    QPointer<QWidget> widget_;
    int item_ = -1;
};

}  // namespace ui
