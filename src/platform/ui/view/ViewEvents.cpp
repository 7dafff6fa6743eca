#include "platform/ui/view/View.h"

#include "platform/ui/focus/FocusAfterEditing.h"
#include "platform/ui/view/GestureRecognizer.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/app/Window.h"

#include <QApplication>
#include <QMouseEvent>

namespace ui {

bool View::endEditing(bool) {
    QWidget* focused = QApplication::focusWidget();
    // Only a field's editing ends: a button that has the keyboard keeps it.
    bool inField = false;
    for (QWidget* w = focused; w && !inField; w = w == this || w->isWindow() ? nullptr : w->parentWidget())
        inField = qobject_cast<TextField*>(w) != nullptr;
    bool handedOn = false;
    if (inField && (focused == this || isAncestorOf(focused))) {
        auto* win = qobject_cast<Window*>(focused->window());
        // The keyboard goes on to the list the field's text feeds (the search's results).
        handedOn = win && handKeyboardOnAfterEditing(*win, *focused);
        if (!handedOn) {
            focused->clearFocus();
            // No ring stays on a field that no longer has the keyboard.
            if (win) win->focusRingMoved();
        }
    }
    // A field may be editing without holding the keyboard focus (its window is not active).
    QList<TextField*> fields = findChildren<TextField*>();
    if (auto* self = qobject_cast<TextField*>(this)) fields.push_back(self);
    for (const QPointer<TextField>& field : std::vector<QPointer<TextField>>(fields.begin(), fields.end())) {
        if (!field || !field->isEditing()) continue;
        // A field that keeps the keyboard until its list shows items goes on editing.
        QWidget* now = QApplication::focusWidget();
        if (handedOn && now && (now == field || field->isAncestorOf(now))) continue;
        field->resignFirstResponder();
    }
    return true;
}

QEvent::Type touchesCancelledEvent() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

FocusRingPlace View::focusRingPlace() { return {this, Rect(0, 0, width(), height())}; }

void View::focusRingMoved() {
    if (auto* win = qobject_cast<Window*>(window())) win->focusRingMoved();
}

void View::keyboardStopAppeared() {
    if (auto* win = qobject_cast<Window*>(window())) win->keyboardStopAppeared(*this);
}

bool View::event(QEvent* event) {
    // What its window shows there is no longer this view's (paintedPixels).
    if (event->type() == QEvent::Hide) paintedPlace_ = QRect();
    if (event->type() == touchesCancelledEvent()) {
        touchesCancelled();
        return true;
    }
    return QWidget::event(event);
}

void View::mousePressEvent(QMouseEvent* event) {
    if (ViewController* screen = rootOf(); screen && isUserInteractionEnabled()) {
        screen->touchesBegan({Point(event->position())});
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

GestureRecognizer* View::addGestureRecognizer(std::unique_ptr<GestureRecognizer> recognizer) {
    if (!recognizer) return nullptr;
    GestureRecognizer* raw = recognizer.release();
    raw->setParent(this);
    raw->attach(this);
    return raw;
}

void View::removeGestureRecognizer(GestureRecognizer* recognizer) {
    if (!recognizer || recognizer->view() != this) return;
    recognizer->attach(nullptr);
    recognizer->deleteLater();
}

std::vector<GestureRecognizer*> View::gestureRecognizers() const {
    std::vector<GestureRecognizer*> list;
    for (QObject* child : children())
        if (auto* g = qobject_cast<GestureRecognizer*>(child); g && g->view() == this) list.push_back(g);
    return list;
}
}  // namespace ui
