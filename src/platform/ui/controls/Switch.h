/*
 * Interface of a two-state control whose state changes through setOn or a tap, with a settable on
 * colour.
 */
#pragma once

#include "platform/ui/controls/Control.h"
#include "platform/ui/core/Theme.h"

namespace ui {

// An on/off switch; a click flips it and sends valueChanged.
class Switch : public Control {
    Q_OBJECT
public:
    explicit Switch(const Rect& frame = Rect(0, 0, 51, 31));

    bool isOn() const { return on_; }
    // Redraws but sends no action; only a tap does.
    void setOn(bool on, bool animated = false);
    QColor onTintColor() const { return onTint_; }
    void setOnTintColor(const QColor& color);

protected:
    void describeForAccessibility(AccessibleInfo& info) const override;
    void tapped(Point location) override;
    void draw(QPainter& painter) override;

private:
    bool on_ = false;
    QColor onTint_ = theme::color(theme::switchOn);
};

}  // namespace ui
