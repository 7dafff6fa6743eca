#pragma once

#include "platform/ui/view/View.h"

#include <functional>
#include <vector>

namespace ui {

// Control events, each one bit, so that a target can listen to several at once.
enum class ControlEvent : unsigned {
    touchDown = 1u << 0,
    touchDownRepeat = 1u << 1,
    touchDragInside = 1u << 2,
    touchDragOutside = 1u << 3,
    touchDragEnter = 1u << 4,
    touchDragExit = 1u << 5,
    touchUpInside = 1u << 6,
    touchUpOutside = 1u << 7,
    touchCancel = 1u << 8,
    valueChanged = 1u << 12,
    primaryActionTriggered = 1u << 13,
    editingDidBegin = 1u << 16,
    editingChanged = 1u << 17,
    editingDidEnd = 1u << 18,
    editingDidEndOnExit = 1u << 19,
};

// A set of control events, as their bits combined.
using ControlEvents = unsigned;
constexpr ControlEvents bits(ControlEvent event) { return static_cast<ControlEvents>(event); }
constexpr ControlEvents operator|(ControlEvent a, ControlEvent b) { return bits(a) | bits(b); }
constexpr ControlEvents operator|(ControlEvents a, ControlEvent b) { return a | bits(b); }

// One finger (or the mouse) on a control: where it is, in the control's coordinates.
struct Touch {
    Point location;
};

enum class ControlState { normal, highlighted, disabled, selected };

// A view that sends actions to its targets on events (target-action). A control is a stop of
// Tab (a click leaves the focus where it was, as on the phone); with the focus, Return, Enter
// or Space acts as a click.
class Control : public View {
    Q_OBJECT
public:
    // The screen reader's press: the keyboard's click (`keyActivated`), while enabled.
    bool accessibilityActivate() override;
    using Action = std::function<void(Control& sender)>;

    explicit Control(const Rect& frame = {});

    void addTarget(Action action, ControlEvent event);
    // One action for every event of the set.
    void addTarget(Action action, ControlEvents events);
    void removeAllTargets();
    // Runs every action registered for the event, in the order they were added; this is
    // also how tests press a control.
    void sendActions(ControlEvent event);

    // The state setters are virtual so that controls can follow their own state changes.
    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    virtual bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);
    ControlState state() const;

    // Touch tracking. A touch that starts on the control is tracked until it ends: it sends
    // touchDown, then touchDragExit / touchDragEnter as it leaves and comes back (with
    // touchDragOutside / touchDragInside on every move), and touchUpInside or touchUpOutside
    // where it ends, or touchCancel. The control is highlighted while the touch is inside.
    // Mouse presses drive these; tests call them directly.
    void touchBegan(Point location);
    void touchMoved(Point location);
    void touchEnded(Point location);
    void touchCancelled();
    bool isTracking() const { return tracking_; }
    bool isTouchInside() const { return touchInside_; }

    // Hooks of the tracking: beginTracking answers whether to follow the touch's moves
    // (continueTracking answers whether to go on); endTracking and cancelTracking close it.
    virtual bool beginTracking(const Touch& touch);
    virtual bool continueTracking(const Touch& touch);
    virtual void endTracking(const Touch* touch);
    virtual void cancelTracking();

protected:
    void describeForAccessibility(AccessibleInfo& info) const override;
    // Return, Enter and Space act as a click in the middle of the control (`keyActivated`).
    void keyPressEvent(QKeyEvent* event) override;
    // What the keyboard's click does; a click at the control's centre by default.
    virtual void keyActivated();
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // A drag that pans a scroll view took the touch over: it is cancelled.
    void touchesCancelled() override { touchCancelled(); }
    // Called on a click that ends inside; sends touchUpInside by default.
    virtual void tapped(Point location);

private:
    struct Target {
        ControlEvents events;
        Action action;
    };
    std::vector<Target> targets_;
    bool touching_ = false;
    bool tracking_ = false;
    bool touchInside_ = false;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
};

}  // namespace ui
