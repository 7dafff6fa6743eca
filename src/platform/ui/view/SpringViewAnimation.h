#pragma once

#include "platform/ui/core/AnimationClock.h"

#include <functional>

namespace ui {

// The pacing of a spring view animation over `duration` seconds: a damped spring with the
// damping ratio (1 settles without overshoot, lower values swing past the end) and the
// initial velocity (1 = the whole distance in one second), settled when the time is up.
AnimationClock::Easing springTiming(double duration, double damping, double velocity);

// Animates the changes that `animations` makes to views (alpha, frame, background colour,
// transform) with the spring pacing, after `delay`. `options` are the raw option bits
// (viewAnimationOption); the completion gets whether the animation ran to its end.
void animateWithSpring(double duration, double delay, double damping, double velocity, unsigned options,
                       const std::function<void()>& animations, std::function<void(bool)> completion = {});

// A timed view animation with the raw option bits (the curve among them).
void animateWithOptions(double duration, double delay, unsigned options, const std::function<void()>& animations,
                        std::function<void(bool)> completion = {});

}  // namespace ui
