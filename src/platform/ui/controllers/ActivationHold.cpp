/*
 * Filters window-system mouse events so that a quick second click is swallowed whole, from press
 * to release. A press is remembered when it goes through. A later press within the double-click
 * interval is dropped if the first click's queued work is still draining, or if the screen changed
 * in between.
 */
#include "platform/ui/controllers/ActivationHold.h"

#include "platform/dispatch/Dispatch.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>

namespace ui {

bool ActivationHold::drops(const QMouseEvent& event) {
    // Synthetic events and the back button always pass.
    if (!event.spontaneous() || event.button() == Qt::BackButton) return false;
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        if (dropping_) return true;
        const auto interval = static_cast<unsigned long>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
        // The >= check keeps the unsigned subtraction from wrapping. With an interval of 400 and a
        // last press at 1000, a press at 1300 counts (300 < 400) and one at 1500 does not.
        const bool soonAfter = havePress_ && event.timestamp() >= lastPress_ && event.timestamp() - lastPress_ < interval;
        if (soonAfter && (draining_ || changed_)) {
            dropping_ = true;
            return true;
        }
        havePress_ = true;
        lastPress_ = event.timestamp();
        changed_ = false;
        return false;
    }
    case QEvent::MouseMove:
        return dropping_;
    case QEvent::MouseButtonRelease:
        if (dropping_) {
            // Dropping ends only when the release leaves no button held.
            if (event.buttons() == Qt::NoButton) dropping_ = false;
            return true;
        }
        if (event.buttons() == Qt::NoButton) clickEnded();
        return false;
    default:
        return false;
    }
}

void ActivationHold::clickEnded() {
    draining_ = true;
    // Two hops: the first runs before what the click's handlers queue (the release is seen
    // here before it is delivered), the second after it.
    std::weak_ptr<int> ticket = drainTicket_;
    // The weak ticket expires when this object and its drainTicket_ are destroyed, so a late hop
    // never touches a dead object.
    dispatch::main().async([this, ticket] {
        if (ticket.expired()) return;
        dispatch::main().async([this, ticket] {
            if (!ticket.expired()) draining_ = false;
        });
    });
}

}  // namespace ui
