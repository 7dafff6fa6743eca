// The seek bar as a screen reader meets it: a slider of the position, read as a time of the
// whole ("1:03 de 10:00"), or 0 to 100 % while the length is unknown.
#include "platform/media/player/SeekBar.h"

#include "platform/media/player/PlayerViewController.h"
#include "platform/ui/accessibility/Accessibility.h"
#include "platform/ui/accessibility/ReaderNotices.h"

#include <algorithm>
#include <cmath>

namespace media {

void SeekBar::describeForAccessibility(ui::AccessibleInfo& info) const {
    ui::Control::describeForAccessibility(info);
    info.role = QAccessible::Slider;
    info.name = "Posición";
    info.pressable = false;
    info.adjustable = isEnabled();
    if (std::isfinite(duration_) && duration_ > 0) {
        // In seconds, so the number a reader takes from the range is a time too.
        // Whole seconds, as the time in words says them.
        info.range = ui::AccessibleRange{std::floor(value_ * duration_), 0, duration_, 0.05 * duration_};
        info.value = formatPlaybackTime(value_ * duration_) + " de " + formatPlaybackTime(duration_);
        info.description = info.value;
    } else {
        info.range = ui::AccessibleRange{value_, 0, 1, 0.05};
        info.value = std::to_string(static_cast<int>(std::lround(value_ * 100))) + " %";
    }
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
