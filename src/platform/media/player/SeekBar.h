#pragma once

#include "platform/ui/controls/Control.h"

namespace media {

// A thin progress track; a click moves the position and sends valueChanged.
class SeekBar : public ui::Control {
    Q_OBJECT
public:
    explicit SeekBar(const ui::Rect& frame = {});
    // 0 to 1.
    double value() const { return value_; }
    void setValue(double value);
    // The length of what plays, in seconds (not finite: unknown): a screen reader hears the
    // position as a time of it ("1:03 de 10:00").
    void setDuration(double seconds) { duration_ = seconds; }

protected:
    // A slider named "Posición" (SeekBarAccessibility.cpp), its value the time; a screen
    // reader's step moves 5 %.
    void describeForAccessibility(ui::AccessibleInfo& info) const override;
    bool accessibilityAdjust(int step) override;
    void draw(QPainter& painter) override;
    void tapped(ui::Point location) override;

private:
    double value_ = 0;
    double duration_ = 0;
};

}  // namespace media
