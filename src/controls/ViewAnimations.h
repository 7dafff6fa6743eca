#pragma once

#include <functional>

// One-call view animations with fixed settings: a spring (damping 0.7, initial velocity 0.7)
// or an eased timed animation of whatever the closure changes.
class ViewAnimations {
public:
    using Animations = std::function<void()>;

    static void animateSpring(double duration, const Animations& animations);
    static void animateEaseIn(double duration, const Animations& animations);
    static void animateEaseOut(double duration, const Animations& animations);
    static void animateEaseInOut(double duration, const Animations& animations);
    static void animateLinear(double duration, const Animations& animations);
    static void animateSpringWithDelay(double duration, double delay, const Animations& animations);
    // The completion gets whether the animation ran to its end.
    static void animateSpringWithCompletion(double duration, const Animations& animations,
                                            std::function<void(bool)> completion);
};
