#pragma once

#include "platform/ui/Control.h"

namespace media {

// A thin progress track; a click moves the position and sends valueChanged.
class SeekBar : public ui::Control {
    Q_OBJECT
public:
    explicit SeekBar(const ui::Rect& frame = {});
    // 0 to 1.
    double value() const { return value_; }
    void setValue(double value);

protected:
    // A slider named "Posición" (SeekBarAccessibility.cpp); a screen reader's step moves 5 %.
    void describeForAccessibility(ui::AccessibleInfo& info) const override;
    bool accessibilityAdjust(int step) override;
    void draw(QPainter& painter) override;
    void tapped(ui::Point location) override;

private:
    double value_ = 0;
};

}  // namespace media
