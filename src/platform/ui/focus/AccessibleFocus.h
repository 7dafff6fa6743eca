#pragma once

#include <QPointer>
#include <QWidget>

namespace ui {

class View;

// The name of the ring that marks the button Enter presses on an alert (markDefaultButton).
inline constexpr const char* kDefaultButtonMarkName = "defaultButtonMark";

// Tells the screen reader that an alert or a sheet came up: its title and message.
void announceAlert(View& view);

// The control an alert or a sheet that holds the keyboard takes as its focus: the button its
// ring marks (the one Return presses), or null.
QWidget* markedButtonIn(QWidget& held);
// The ring of an alert or a sheet that holds the keyboard came to a button of `container`:
// that button is the focus now.
void markedButtonChanged(View& container);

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
