/*
 * Wraps the platform's spring and timed animation calls with no extra options and with zero delay,
 * except in animateSpringWithDelay. Every spring here uses the same damping and velocity.
 */
#include "controls/ViewAnimations.h"

#include "platform/ui/view/SpringViewAnimation.h"
#include "platform/ui/view/ViewAnimationOptions.h"

namespace {

constexpr double kDamping = 0.7;
constexpr double kVelocity = 0.7;

}  // namespace

namespace option = ui::viewAnimationOption;

void ViewAnimations::animateSpring(double duration, const Animations& animations) {
    // The zero before the closure is the option bits, so no curve or interaction option is added.
    ui::animateWithSpring(duration, 0, kDamping, kVelocity, 0, animations);
}

void ViewAnimations::animateEaseIn(double duration, const Animations& animations) {
    ui::animateWithOptions(duration, 0, option::curveEaseIn, animations);
}

void ViewAnimations::animateEaseOut(double duration, const Animations& animations) {
    ui::animateWithOptions(duration, 0, option::curveEaseOut, animations);
}

void ViewAnimations::animateEaseInOut(double duration, const Animations& animations) {
    // Ease-in-out is the default curve: no option bits.
    ui::animateWithOptions(duration, 0, option::curveEaseInOut, animations);
}

void ViewAnimations::animateLinear(double duration, const Animations& animations) {
    ui::animateWithOptions(duration, 0, option::curveLinear, animations);
}

void ViewAnimations::animateSpringWithDelay(double duration, double delay, const Animations& animations) {
    ui::animateWithSpring(duration, delay, kDamping, kVelocity, 0, animations);
}

void ViewAnimations::animateSpringWithCompletion(double duration, const Animations& animations,
                                                 std::function<void(bool)> completion) {
    // Only this method passes a completion; it is moved into the call.
    ui::animateWithSpring(duration, 0, kDamping, kVelocity, 0, animations, std::move(completion));
}
