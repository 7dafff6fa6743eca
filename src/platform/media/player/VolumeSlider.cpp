/*
 * Keeps a volume between 0 and 1. A press or a drag sets it from the pointer's x along a track
 * that is inset by the knob's radius, and a screen reader steps it in twentieths. Both paths go
 * through setValue, which clamps the value and repaints, and then send valueChanged; draw uses the
 * same value to fill the track and place the knob.
 */
#include "platform/media/player/VolumeSlider.h"

#include "platform/ui/core/Theme.h"
#include "platform/ui/view/AccessibleInfo.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace media {

namespace {

// The knob's radius, and also the inset of the track at each end, so the knob stays inside the
// frame.
constexpr double kKnob = 6;

}  // namespace

VolumeSlider::VolumeSlider(const ui::Rect& frame) : Control(frame) {}

void VolumeSlider::setValue(double value) {
    value = std::clamp(value, 0.0, 1.0);
    if (value == value_) return;
    value_ = value;
    update();
}

void VolumeSlider::follow(ui::Point location) {
    // A frame 112 wide gives a track of 100, so x 56 gives (56 − 6) / 100 = 0.5, and any x beyond
    // 106 clamps to 1.
    const double track = frame().width() - 2 * kKnob;
    if (track <= 0) return;
    setValue((location.x() - kKnob) / track);
    // Sent on every move, even when the clamped value stays the same.
    sendActions(ui::ControlEvent::valueChanged);
}

void VolumeSlider::describeForAccessibility(ui::AccessibleInfo& info) const {
    ui::Control::describeForAccessibility(info);
    info.role = QAccessible::Slider;
    info.name = "Volumen";
    info.pressable = false;
    info.adjustable = isEnabled();
    // In %, so the number a reader takes from the range is the one the note says.
    info.range = ui::AccessibleRange{std::round(value_ * 100), 0, 100, 5};
    info.value = std::to_string(static_cast<int>(std::lround(value_ * 100))) + " %";
}

bool VolumeSlider::accessibilityAdjust(int step) {
    if (!isEnabled()) return false;
    // Snaps to the nearest twentieth: 0.37 stepped by +1 gives round(8.4) / 20 = 0.40.
    const double to = std::clamp(std::round((value_ + 0.05 * step) * 20) / 20, 0.0, 1.0);
    if (to == value_) return false;
    setValue(to);
    sendActions(ui::ControlEvent::valueChanged);
    return true;
}

bool VolumeSlider::beginTracking(const ui::Touch& touch) {
    follow(touch.location);
    return true;
}

bool VolumeSlider::continueTracking(const ui::Touch& touch) {
    follow(touch.location);
    return true;
}

void VolumeSlider::draw(QPainter& painter) {
    const double track = std::max(0.0, frame().width() - 2 * kKnob);
    const double y = frame().height() / 2;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ui::theme::color(ui::theme::secondaryText));
    painter.drawRoundedRect(QRectF(kKnob, y - 1.5, track, 3), 1.5, 1.5);
    painter.setBrush(ui::theme::color(ui::theme::white));
    painter.drawRoundedRect(QRectF(kKnob, y - 1.5, track * value_, 3), 1.5, 1.5);
    painter.drawEllipse(QPointF(kKnob + track * value_, y), kKnob, kKnob);
}

}  // namespace media
