#pragma once

#include "platform/ui/controls/Control.h"

namespace media {

// The player's volume: a horizontal track from 0 to 1 that follows a press and a drag, sending
// valueChanged at every move. Space and Return do nothing on it (they belong to the player).
class VolumeSlider : public ui::Control {
    Q_OBJECT
public:
    explicit VolumeSlider(const ui::Rect& frame = {});
    double value() const { return value_; }
    // Clamped to 0..1; sends nothing.
    void setValue(double value);

    bool beginTracking(const ui::Touch& touch) override;
    bool continueTracking(const ui::Touch& touch) override;

protected:
    // A slider named "Volumen", its value in % (VolumeSlider.cpp); a screen reader's step
    // moves 5 points.
    void describeForAccessibility(ui::AccessibleInfo& info) const override;
    bool accessibilityAdjust(int step) override;
    void draw(QPainter& painter) override;
    void keyActivated() override {}

private:
    void follow(ui::Point location);

    double value_ = 1;
};

}  // namespace media
