/*
 * Base for controls: actions registered per event run in order through sendActions, and a left
 * click drives them. A press highlights the control and sends touchDown; a release clears the
 * highlight and calls tapped if it ends inside. The reported state is derived from the enabled,
 * highlighted and selected flags.
 */
#include "platform/ui/Control.h"

#include <QMouseEvent>

namespace ui {

Control::Control(const Rect& frame) : View(frame) {}

void Control::addTarget(Action action, ControlEvent event) {
    targets_.push_back({event, std::move(action)});
}

void Control::removeAllTargets() { targets_.clear(); }

// Each action runs only while the control still exists, checked through the QPointer before every
// call.
void Control::sendActions(ControlEvent event) {
    // Copy: an action may add targets or remove this control.
    QPointer<Control> self(this);
    std::vector<Action> actions;
    for (const auto& t : targets_)
        if (t.event == event) actions.push_back(t.action);
    for (auto& action : actions) {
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
    // Flags are checked in priority order: a disabled control reports disabled even when
    // highlighted, and one both highlighted and selected reports highlighted.
    if (!enabled_) return ControlState::disabled;
    if (highlighted_) return ControlState::highlighted;
    if (selected_) return ControlState::selected;
    return ControlState::normal;
}

void Control::mousePressEvent(QMouseEvent* event) {
    // Disabled controls and other mouse buttons fall through to View's handling instead of being
    // accepted.
    if (!enabled_ || event->button() != Qt::LeftButton) {
        View::mousePressEvent(event);
        return;
    }
    setHighlighted(true);
    sendActions(ControlEvent::touchDown);
    event->accept();
}

void Control::mouseReleaseEvent(QMouseEvent* event) {
    if (!enabled_ || event->button() != Qt::LeftButton) {
        View::mouseReleaseEvent(event);
        return;
    }
    QPointer<Control> self(this);
    setHighlighted(false);
    const QPointF position = event->position();
    event->accept();
    if (rect().contains(position.toPoint())) tapped(position);
    (void)self;
}

void Control::tapped(Point) { sendActions(ControlEvent::touchUpInside); }

}  // namespace ui
