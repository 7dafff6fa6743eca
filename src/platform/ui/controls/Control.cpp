/*
 * Turns left mouse presses and activation keys into one touch sequence: began, moved, then ended
 * or cancelled. That sequence sets the highlight, drives the tracking hooks a subclass overrides,
 * and sends each control event to the targets whose event bits include it. Any action can delete
 * the control, so each step that follows an action first checks a `QPointer`.
 */
#include "platform/ui/controls/Control.h"

#include "platform/ui/controls/ItemSelection.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace ui {

// The control can take focus by Tab but not by a click.
Control::Control(const Rect& frame) : View(frame) { setFocusPolicy(Qt::TabFocus); }

void Control::addTarget(Action action, ControlEvent event) { addTarget(std::move(action), bits(event)); }

// Targets run in the order they were added. Adding the same action twice makes it run twice.
void Control::addTarget(Action action, ControlEvents events) { targets_.push_back({events, std::move(action)}); }

void Control::removeAllTargets() { targets_.clear(); }

void Control::sendActions(ControlEvent event) {
    // Copy: an action may add targets or remove this control.
    QPointer<Control> self(this);
    std::vector<Action> actions;
    for (const auto& t : targets_)
        if (t.events & bits(event)) actions.push_back(t.action);
    for (auto& action : actions) {
        // The check runs before each action, so an action that deletes the control stops the rest
        // of them.
        if (!self) return;
        action(*this);
    }
}

void Control::setEnabled(bool enabled) {
    enabled_ = enabled;
    update();
}

void Control::setSelected(bool selected) {
    selected_ = selected;
    update();
}

void Control::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    update();
}

ControlState Control::state() const {
    // Disabled wins over highlighted, which wins over selected.
    if (!enabled_) return ControlState::disabled;
    if (highlighted_) return ControlState::highlighted;
    if (selected_) return ControlState::selected;
    return ControlState::normal;
}

// By default tracking is accepted and continues for the whole touch.
bool Control::beginTracking(const Touch&) { return true; }

bool Control::continueTracking(const Touch&) { return true; }

void Control::endTracking(const Touch*) {}

void Control::cancelTracking() {}

void Control::touchBegan(Point location) {
    if (!isEnabled()) return;
    QPointer<Control> self(this);
    touching_ = true;
    touchInside_ = true;
    // Once tracking is false, `continueTracking` is not called again until the next touch begins.
    tracking_ = beginTracking(Touch{location});
    if (!self) return;
    setHighlighted(true);
    sendActions(ControlEvent::touchDown);
}

void Control::touchMoved(Point location) {
    if (!touching_) return;
    QPointer<Control> self(this);
    const bool inside = rect().contains(location.toPoint());
    // Enter and exit are sent only when the pointer crosses the bounds. Drag inside and drag
    // outside are sent on every move.
    if (inside != touchInside_) {
        touchInside_ = inside;
        setHighlighted(inside);
        sendActions(inside ? ControlEvent::touchDragEnter : ControlEvent::touchDragExit);
        if (!self) return;
    }
    sendActions(inside ? ControlEvent::touchDragInside : ControlEvent::touchDragOutside);
    if (!self) return;
    if (tracking_) tracking_ = continueTracking(Touch{location});
}

void Control::touchEnded(Point location) {
    if (!touching_) return;
    QPointer<Control> self(this);
    const bool inside = rect().contains(location.toPoint());
    // The touch state is cleared before any hook or action runs, so a re-entrant call finds no
    // touch in progress.
    touching_ = false;
    touchInside_ = false;
    setHighlighted(false);
    const Touch touch{location};
    if (tracking_) {
        tracking_ = false;
        endTracking(&touch);
        if (!self) return;
    }
    // Ending inside counts as a tap, and the default tap sends touchUpInside.
    if (inside) tapped(location);
    else sendActions(ControlEvent::touchUpOutside);
}

void Control::touchCancelled() {
    if (!touching_) return;
    QPointer<Control> self(this);
    touching_ = false;
    touchInside_ = false;
    setHighlighted(false);
    if (tracking_) {
        tracking_ = false;
        cancelTracking();
        if (!self) return;
    }
    sendActions(ControlEvent::touchCancel);
}

void Control::mousePressEvent(QMouseEvent* event) {
    // Other buttons, and any press on a disabled control, go on to `View`.
    if (!isEnabled() || event->button() != Qt::LeftButton) {
        View::mousePressEvent(event);
        return;
    }
    event->accept();
    touchBegan(event->position());
}

void Control::mouseMoveEvent(QMouseEvent* event) {
    if (!touching_) {
        View::mouseMoveEvent(event);
        return;
    }
    event->accept();
    touchMoved(event->position());
}

void Control::mouseReleaseEvent(QMouseEvent* event) {
    if (!touching_ || event->button() != Qt::LeftButton) {
        View::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    touchEnded(event->position());
}

void Control::tapped(Point) { sendActions(ControlEvent::touchUpInside); }

void Control::keyPressEvent(QKeyEvent* event) {
    // Auto-repeat is ignored, so holding the key down activates the control once.
    if (!isEnabled() || event->isAutoRepeat() || !isActivationKey(event->key(), event->modifiers())) {
        View::keyPressEvent(event);
        return;
    }
    event->accept();
    keyActivated();
}

void Control::keyActivated() {
    QPointer<Control> self(this);
    // A key press acts as a full touch at the centre, so targets see touchDown, the highlight, and
    // then touchUpInside just as they would for a click.
    const Point centre(width() / 2.0, height() / 2.0);
    touchBegan(centre);
    // The touch ends only if the control still exists after touchDown's actions.
    if (self) touchEnded(centre);
}

}  // namespace ui
