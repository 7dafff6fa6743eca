/*
 * Sends screen-reader focus and alert events. markedButtonIn finds the button that an alert's
 * default-button ring surrounds. announceAlert and markedButtonChanged use it to move the reader
 * to that button. AccessibleFocus::moved reports ordinary focus moves but leaves alerts that hold
 * the keyboard to those two. Each of these sends events only when accessibleEventsWanted allows.
 */
#include "platform/ui/focus/AccessibleFocus.h"

#include "platform/ui/controls/Control.h"
#include "platform/ui/focus/KeyboardHold.h"
#include "platform/ui/view/AccessibleEvents.h"
#include "platform/ui/view/View.h"

#include <QAccessible>

namespace ui {

QWidget* markedButtonIn(QWidget& held) {
    for (auto* ring : held.findChildren<View*>(QLatin1String(kDefaultButtonMarkName))) {
        if (ring->isHidden()) continue;
        // The ring is centred on the button it marks, among its siblings.
        const QPoint centre = ring->geometry().center();
        QWidget* container = ring->parentWidget();
        if (!container) continue;
        for (auto* button : container->findChildren<Control*>(Qt::FindDirectChildrenOnly))
            if (!button->isHidden() && (button->geometry().center() - centre).manhattanLength() <= 1) return button;
    }
    return nullptr;
}

void markedButtonChanged(View& container) {
    if (!accessibleEventsWanted()) return;
    QWidget* window = container.window();
    QWidget* focus = window ? window->focusWidget() : nullptr;
    // This goes on only when the focus is the container or contains it and the keyboard is held in
    // that window. Otherwise the ring's move is not where the reader's focus is.
    if (!focus || !(focus == &container || focus->isAncestorOf(&container)) || !KeyboardHold::isHeldIn(*window)) return;
    if (QWidget* button = markedButtonIn(*focus)) {
        QAccessibleEvent event(button, QAccessible::Focus);
        sendAccessibleEvent(event);
    }
}

void announceAlert(View& view) {
    if (!accessibleEventsWanted()) return;
    // The alert event goes first, so the reader says what came up before it names the button.
    QAccessibleEvent event(&view, QAccessible::Alert);
    sendAccessibleEvent(event);
    if (QWidget* button = markedButtonIn(view)) {
        QAccessibleEvent focus(button, QAccessible::Focus);
        sendAccessibleEvent(focus);
    }
}

void AccessibleFocus::moved(QWidget* focus) {
    // A focus that is not a View, or that has no item container, gives index -1.
    AccessibleItemContainer* items = accessibleItems(qobject_cast<View*>(focus));
    const auto item = items ? items->accessibleFocusedItem() : std::nullopt;
    const int index = item ? *item : -1;
    // The place is recorded before events are checked, so a repeated call for the same place stays
    // silent even after events become wanted.
    if (focus == widget_ && index == item_) return;
    widget_ = focus;
    item_ = index;
    if (!focus || !accessibleEventsWanted()) return;
    // An alert or a sheet that takes the keyboard tells its marked button itself, after it
    // said what it is (announceAlert).
    if (KeyboardHold::isHeldIn(*focus->window()) && markedButtonIn(*focus)) return;
    QAccessibleEvent event(focus, QAccessible::Focus);
    // The index makes the event name the item inside the widget rather than the widget itself.
    if (index >= 0) event.setChild(index);
    sendAccessibleEvent(event);
}

}  // namespace ui
