#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

class QMouseEvent;

namespace ui {

// One click, one screen: the second click of a double click (a press within the platform's
// double-click interval of the last press that went through) is dropped, with the rest of
// its click, when
// - the main queue has not yet run what the first click queued (a screen or an alert the
//   click shows on the main queue, a loading overlay): two clicks read from the window system
//   in one go act once;
// - or what the window shows changed since the first press (a push, a pop, a presentation or
//   dismissal, a new root, a kit alert): the second click never reaches the screen that just
//   came in, nor activates the first one again while it is going.
// Clicks further apart, and a double click on a control that changes no screen (a picker
// turned twice), act as usual.
//
// Only the window system's own presses are held (a press a test sends straight to a widget
// is not); the mouse's back button is never held.
class ActivationHold {
public:
    // For the window's event filter: true when the press (or the release, double click or
    // move of a press that was dropped) is to be dropped.
    bool drops(const QMouseEvent& event);
    // What the window shows changed (a screen came or went).
    void screenChanged() { changed_ = true; }

private:
    void clickEnded();

    bool draining_ = false;    // a click's queued work has not run yet
    bool changed_ = false;     // the screen changed since the last press that went through
    bool dropping_ = false;    // the press of the current click was dropped
    bool havePress_ = false;
    unsigned long lastPress_ = 0;  // window-system time of the last press that went through, ms
    std::shared_ptr<int> drainTicket_ = std::make_shared<int>(0);
};

}  // namespace ui
