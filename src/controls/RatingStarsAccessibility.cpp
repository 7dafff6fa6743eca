// The stars as a screen reader meets them: a slider whose value is the rating.
#include "controls/RatingStarsView.h"

#include <algorithm>
#include <cmath>
#include <sstream>

void RatingStarsView::describeForAccessibility(ui::AccessibleInfo& info) const {
    ui::Control::describeForAccessibility(info);
    info.role = QAccessible::Slider;
    info.name = "Valoración";
    info.pressable = hasFocus();
    info.adjustable = isEnabled();
    info.range = ui::AccessibleRange{rating_, 0, static_cast<double>(stars_), 1};
    std::ostringstream value;
    value << rating_ << " de " << stars_ << " estrellas";
    info.value = value.str();
    // With the focus, the star in the ring: what Return gives.
    if (hasFocus()) info.description = "Intro da " + std::to_string(focusedStar_) + (focusedStar_ == 1 ? " estrella" : " estrellas");
}

bool RatingStarsView::accessibilityAdjust(int step) {
    if (!isEnabled() || stars_ <= 0) return false;
    const int from = static_cast<int>(std::lround(rating_));
    const int to = std::clamp(from + step, static_cast<int>(std::ceil(minTouch_)), stars_);
    if (to == from) return false;
    // As a click on that star.
    const double cell = bounds().width() / stars_;
    tapped(ui::Point(cell * (to - 0.5), bounds().height() / 2));
    return true;
}
