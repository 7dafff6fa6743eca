#include "platform/ui/view/View.h"

#include "platform/ui/view/GestureRecognizer.h"
#include "platform/ui/view/TextEditing.h"
#include "platform/ui/view/ViewHost.h"
#include "platform/ui/view/ViewOwner.h"

#include <QApplication>
#include <QMouseEvent>

namespace ui {

bool View::endEditing(bool) {
    QWidget* focused = QApplication::focusWidget();
    // Only a field's editing ends: a button that has the keyboard keeps it.
    bool inField = false;
    for (QWidget* w = focused; w && !inField; w = w == this || w->isWindow() ? nullptr : w->parentWidget())
        inField = dynamic_cast<TextEditing*>(w) != nullptr;
    bool handedOn = false;
    if (inField && (focused == this || isAncestorOf(focused))) {
        ViewHost* win = ViewHost::of(*focused);
        // The keyboard goes on to the list the field's text feeds (the search's results).
        handedOn = win && win->handKeyboardOnAfterEditing(*focused);
        if (!handedOn) {
            focused->clearFocus();
            // No ring stays on a field that no longer has the keyboard.
            if (win) win->focusRingMoved();
        }
    }
    // A field may be editing without holding the keyboard focus (its window is not active).
    std::vector<std::pair<QPointer<QWidget>, TextEditing*>> fields;
    for (QWidget* child : findChildren<QWidget*>())
        if (auto* editing = dynamic_cast<TextEditing*>(child)) fields.emplace_back(child, editing);
    if (auto* self = dynamic_cast<TextEditing*>(this)) fields.emplace_back(this, self);
    for (const auto& [field, editing] : fields) {
        if (!field || !editing->isEditing()) continue;
        // A field that keeps the keyboard until its list shows items goes on editing.
        QWidget* now = QApplication::focusWidget();
        if (handedOn && now && (now == field || field->isAncestorOf(now))) continue;
        editing->resignFirstResponder();
    }
    return true;
}

ViewHost* ViewHost::of(const QWidget& widget) { return dynamic_cast<ViewHost*>(widget.window()); }

QEvent::Type touchesCancelledEvent() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

FocusRingPlace View::focusRingPlace() { return {this, Rect(0, 0, width(), height())}; }

void View::focusRingMoved() {
    if (ViewHost* win = ViewHost::of(*this)) win->focusRingMoved();
}

void View::keyboardStopAppeared() {
    if (ViewHost* win = ViewHost::of(*this)) win->keyboardStopAppeared(*this);
}

bool View::event(QEvent* event) {
    // What its window shows there is no longer this view's (paintedPixels).
    if (event->type() == QEvent::Hide) paintedPlace_ = QRect();
    // Moved to a screen of another scale: whether it covers whole device pixels may have changed.
    if (event->type() == QEvent::ScreenChangeInternal) refreshOpaquePainting();
    if (event->type() == touchesCancelledEvent()) {
        touchesCancelled();
        return true;
    }
    return QWidget::event(event);
}

void View::mousePressEvent(QMouseEvent* event) {
    if (ViewOwner* screen = rootOf(); screen && isUserInteractionEnabled()) {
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
