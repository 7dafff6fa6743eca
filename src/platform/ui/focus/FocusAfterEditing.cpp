/*
 * Moves the keyboard from a field whose editing ended to the first list after it, or, when that
 * list cannot take the focus yet, records the list on a hidden child object of the window. Only
 * handKeyboardOnAfterEditing creates that record; the take and forget calls only look it up.
 * Taking consumes the record and moves the focus only while the recorded field still has it.
 * Forgetting clears it and leaves the focus where it is.
 */
#include "platform/ui/focus/FocusAfterEditing.h"

#include "platform/ui/focus/KeyboardFocus.h"
#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/view/AccessibleInfo.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>

namespace ui {
namespace {

// The list a field handed the keyboard to before it had items, kept by its window.
class AwaitedList : public QObject {
public:
    explicit AwaitedList(QWidget& window) : QObject(&window) { setObjectName(QStringLiteral("awaitedListAfterEditing")); }
    QPointer<View> list;
    QPointer<QWidget> field;
};

AwaitedList* awaitedOf(QWidget& window, bool make) {
    // Found by object name among the window's direct children. Its QPointer members read null once
    // the list or field is destroyed, so a stale record never matches.
    auto* awaited = window.findChild<AwaitedList*>(QStringLiteral("awaitedListAfterEditing"), Qt::FindDirectChildrenOnly);
    if (!awaited && make) awaited = new AwaitedList(window);
    return awaited;
}

// The list takes the keyboard on its first item (Home: its place goes there, scrolled into view).
void focusFromStart(View& list) {
    list.setFocus(Qt::OtherFocusReason);
    // Sent after setFocus so that the list's own Home handling puts its place on the first item
    // and scrolls it into view.
    QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
    QCoreApplication::sendEvent(&list, &home);
}

}  // namespace

bool handKeyboardOnAfterEditing(QWidget& window, View* scope, QWidget& field) {
    if (!scope || !scope->isAncestorOf(&field)) return false;
    View* list = listAfter(*scope, field);
    if (!list) return false;
    AwaitedList* awaited = awaitedOf(window, true);
    if (canTakeKeyboardFocus(*list)) {
        // Drops an earlier pending list so that it cannot take the keyboard later.
        awaited->list = nullptr;
        focusFromStart(*list);
    } else {
        awaited->list = list;
        // Kept so that a later take can check that the focus has not moved away from this field.
        awaited->field = &field;
    }
    return true;
}

bool takeKeyboardAwaitedAfterEditing(QWidget& window, View& list) {
    AwaitedList* awaited = awaitedOf(window, false);
    // A destroyed list reads null here, which never equals `&list`.
    if (!awaited || awaited->list != &list) return false;
    awaited->list = nullptr;
    // The record is consumed even when the focus stays put. The caller still gets true because
    // this was the awaited list.
    if (awaited->field && window.focusWidget() == awaited->field && canTakeKeyboardFocus(list)) focusFromStart(list);
    return true;
}

void forgetListAwaitedAfterEditing(QWidget& window) {
    if (AwaitedList* awaited = awaitedOf(window, false)) awaited->list = nullptr;
}

bool isEmptiedList(const QWidget& focus) {
    const auto* view = qobject_cast<const View*>(&focus);
    return view && isFocusList(focus) && !view->offersKeyboardFocus();
}

}  // namespace ui
