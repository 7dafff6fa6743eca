// The seek bar as a screen reader meets it: a slider of the position, 0 to 100 %.
#include "platform/media/player/SeekBar.h"

#include <algorithm>
#include <cmath>

namespace media {

void SeekBar::describeForAccessibility(ui::AccessibleInfo& info) const {
    ui::Control::describeForAccessibility(info);
    info.role = QAccessible::Slider;
    info.name = "Posición";
    info.pressable = false;
    info.adjustable = isEnabled();
    info.range = ui::AccessibleRange{value_, 0, 1, 0.05};
    info.value = std::to_string(static_cast<int>(std::lround(value_ * 100))) + " %";
}

bool SeekBar::accessibilityAdjust(int step) {
    if (!isEnabled()) return false;
    const double to = std::clamp(value_ + 0.05 * step, 0.0, 1.0);
    if (to == value_) return false;
    setValue(to);
    sendActions(ui::ControlEvent::valueChanged);
    return true;
}

}  // namespace media
