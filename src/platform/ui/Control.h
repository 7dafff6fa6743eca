#pragma once

#include "platform/ui/View.h"

#include <functional>
#include <vector>

namespace ui {

enum class ControlEvent {
    touchDown,
    touchUpInside,
    valueChanged,
    editingDidBegin,
    editingChanged,
    editingDidEnd,
    editingDidEndOnExit,
    primaryActionTriggered,
};

enum class ControlState { normal, highlighted, disabled, selected };

// A view that sends actions to its targets on events (target-action).
class Control : public View {
    Q_OBJECT
public:
    using Action = std::function<void(Control& sender)>;

    explicit Control(const Rect& frame = {});

    void addTarget(Action action, ControlEvent event);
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

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Called on a click that ends inside; sends touchUpInside by default.
    virtual void tapped(Point location);

private:
    struct Target {
        ControlEvent event;
        Action action;
    };
    std::vector<Target> targets_;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
};

}  // namespace ui
