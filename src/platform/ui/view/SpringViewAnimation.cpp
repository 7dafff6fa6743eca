/*
 * Builds a damped-spring pacing and runs spring or plain timed view animations through
 * View::animate. springTiming fixes the spring's frequency so its swing has decayed to a
 * thousandth when the duration ends.
 */
#include "platform/ui/view/SpringViewAnimation.h"

#include "platform/ui/view/LayerAnimation.h"
#include "platform/ui/view/View.h"
#include "platform/ui/view/ViewAnimationOptions.h"

#include <algorithm>

namespace ui {
namespace {

constexpr double kSettledLogRatio = 6.907755278982137;  // ln(1000): the swing down to a thousandth
constexpr double kLeastDamping = 0.01;

}  // namespace

AnimationClock::Easing springTiming(double duration, double damping, double velocity) {
    // Damping is clamped to 0.01..1, so zero cannot divide by zero below.
    const double zeta = std::clamp(damping, kLeastDamping, 1.0);
    const double seconds = std::max(duration, 1e-6);
    // The swing shrinks as e^(-zeta·omega·t), reaching 1/1000 at t = seconds; e.g. damping 0.5
    // over 0.5 s gives omega ≈ 6.908 / 0.25 ≈ 27.6.
    const double omega = kSettledLogRatio / (zeta * seconds);
    return [zeta, omega, seconds, velocity](double progress) {
        // The end snaps to exactly 1, so the last thousandth of swing is dropped.
        if (progress >= 1) return 1.0;
        return springProgress(progress * seconds, zeta, omega, velocity);
    };
}

void animateWithSpring(double duration, double delay, double damping, double velocity, unsigned options,
                       const std::function<void()>& animations, std::function<void(bool)> completion) {
    AnimationOptions settings = viewAnimationOption::fromRaw(options);
    // The spring pacing is used in place of the curve in the option bits.
    settings.timing = springTiming(duration, damping, velocity);
    View::animate(duration, delay, settings, animations, std::move(completion));
}

void animateWithOptions(double duration, double delay, unsigned options, const std::function<void()>& animations,
                        std::function<void(bool)> completion) {
    View::animate(duration, delay, viewAnimationOption::fromRaw(options), animations, std::move(completion));
}

}  // namespace ui
