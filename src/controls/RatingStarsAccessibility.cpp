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
    info.range = ui::AccessibleRange{rating_, 0, static_cast<double>(stars_), step_};
    std::ostringstream value;
    value << rating_ << " de " << stars_ << " estrellas";
    info.value = value.str();
    // With the focus, the stars in the ring: what Return gives (half stars with a comma).
    if (hasFocus()) {
        std::ostringstream given;
        given << static_cast<int>(focused_);
        if (focused_ != std::floor(focused_)) given << ",5";
        info.description = "Intro da " + given.str() + (focused_ == 1 ? " estrella" : " estrellas");
    }
}

bool RatingStarsView::accessibilityAdjust(int step) {
    if (!isEnabled() || stars_ <= 0) return false;
    // One step of the stars (a half star on a series) from the rating, as a click there.
    const double from = std::round(rating_ / step_) * step_;
    return tapAccessibleValue(from + step * step_, from);
}

bool RatingStarsView::accessibilitySetValue(double value) {
    // The value asked for, on the stars' steps, as one click there: one vote, whatever the
    // rating shown before (a score of 3.5 stars set to 4 is a vote of 4); none for the value shown.
    if (isEnabled() && stars_ > 0) tapAccessibleValue(std::round(value / step_) * step_, rating_);
    return true;
}

bool RatingStarsView::tapAccessibleValue(double value, double from) {
    const double to = std::clamp(value, lowest(), static_cast<double>(stars_));
    if (to == from) return false;
    const double cell = bounds().width() / stars_;
    tapped(ui::Point(cell * (to - step_ / 2), bounds().height() / 2));
    return true;
}
