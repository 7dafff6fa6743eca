/*
 * Drives a shown widget through Qt's test input on its native window, so presses, moves and keys
 * take the window system's route to their receivers instead of being sent straight to one widget.
 * Each helper then runs the event loop once, so the handlers have run by the time it returns.
 * quickClicks calls Qt's internal mouse entry directly to control each event's timestamp. wheel
 * delivers by hand, walking from the widget under the point up through its parents until one
 * accepts.
 */
#include "UserInput.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

namespace testkit {
namespace {

// QTest's window overloads need a QWindow, and a widget that was never given a native window has
// none until winId() is called.
QWindow* handle(QWidget& window) {
    window.winId();  // makes the native window if there is none yet
    return window.windowHandle();
}

}  // namespace

void click(QWidget& window, QPoint at, Qt::MouseButton button) {
    QTest::mouseClick(handle(window), button, Qt::NoModifier, at);
    QCoreApplication::processEvents();
}

void drag(QWidget& window, QPoint from, QPoint to, int steps) {
    QWindow* w = handle(window);
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= steps; ++i) {
        // Interpolated and rounded by QPoint division. From (0,0) to (100,0) in 8 steps, step 3
        // gives 300/8 = 37.5, which becomes 38; the last step lands exactly on `to`.
        const QPoint at = from + (to - from) * i / steps;
        QTest::mouseMove(w, at, 16);
        QCoreApplication::processEvents();
    }
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, to, 16);
    QCoreApplication::processEvents();
}

void quickClicks(QWidget& window, QPoint at, int count, int gapMs, bool eventsBetween) {
    QWindow* w = handle(window);
    const QPointF global = w->mapToGlobal(QPointF(at));
    // Later than any event QTest sent, so no click before these makes a double click with them.
    QTest::lastMouseTimestamp += 2 * QTest::mouseDoubleClickInterval;
    for (int i = 0; i < count; ++i) {
        // The press of click i has time t + i*gapMs and its release has that time plus 1. With
        // gapMs 100 the presses fall at t, t+100 and t+200, so whether neighbours pair into a
        // double click depends only on gapMs against the double-click interval.
        const int time = QTest::lastMouseTimestamp + i * gapMs;
        qt_handleMouseEvent(w, QPointF(at), global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress,
                            Qt::NoModifier, time);
        qt_handleMouseEvent(w, QPointF(at), global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease,
                            Qt::NoModifier, time + 1);
        // Three turns of the loop also let events that the first turn posted run before the next
        // click arrives.
        if (eventsBetween)
            for (int turn = 0; turn < 3; ++turn) QCoreApplication::processEvents();
    }
    // Moves QTest's own clock past the last click and another two double-click intervals, so a
    // later QTest click never pairs with these.
    QTest::lastMouseTimestamp += count * gapMs + 2 * QTest::mouseDoubleClickInterval;
    QCoreApplication::processEvents();
}

void keyClick(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(handle(window), key, modifiers);
    QCoreApplication::processEvents();
}

void typeText(QWidget& window, const char* text) {
    // Each char is sent as its own key click, and the event loop runs once after the whole text.
    for (const char* c = text; *c; ++c) QTest::keyClick(handle(window), *c);
    QCoreApplication::processEvents();
}

bool wheel(QWidget& window, QPoint at, QPoint angleDelta, Qt::KeyboardModifiers modifiers) {
    // The deepest child under the point gets the event first. The walk stops at a widget that is a
    // window, so it never climbs past a top-level.
    QWidget* target = window.childAt(at);
    if (!target) target = &window;
    for (QWidget* w = target; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        const QPointF local = w->mapFrom(&window, QPointF(at));
        QWheelEvent event(local, window.mapToGlobal(QPointF(at)), QPoint(), angleDelta, Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        // The event is ignored before sending, so isAccepted afterwards reflects only what the
        // receiver did, and an unaccepted event goes on to the parent.
        event.ignore();
        QApplication::sendEvent(w, &event);
        if (event.isAccepted()) return true;
    }
    return false;
}

}  // namespace testkit
