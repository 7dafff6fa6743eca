#pragma once

class QWidget;

namespace ui {

class View;

// What a view, and the rooms between the views and the window, ask of the window they are in
// (the app's Window is the one): found with `ViewHost::of`.
class ViewHost {
public:
    // The window of `widget`, when it is a host of views; else null.
    static ViewHost* of(const QWidget& widget);

    // What the window shows changed (a screen came or went, an alert showed).
    virtual void screenChanged() = 0;
    // A list shows its first items (a grid or table that was empty).
    virtual void keyboardStopAppeared(View& stop) = 0;
    // The focused view's ring place changed.
    virtual void focusRingMoved() = 0;
    // A field's editing ended with the keyboard in `field`: the keyboard goes on to the list
    // after it on the screen on top; false when there is none.
    virtual bool handKeyboardOnAfterEditing(QWidget& field) = 0;

protected:
    ~ViewHost() = default;
};

}  // namespace ui
