#pragma once

#include <functional>
#include <string>

namespace ui {
class View;
}

// The animation settings an animatable view keeps for the spring engine. The engine reads
// them when it needs them and writes some back (presets write offsets; every run ends by
// returning them to the neutral values below, `force`, `curve`, the two start-up flags and
// the direction excepted).
struct AnimationSettings {
    bool autostart = false;   // start by itself on the first layout pass
    bool autohide = false;    // invisible (alpha 0) once loaded
    std::string animation;    // preset name; empty means none
    double force = 1.0;       // amplitude of the presets and of the "spring" curve
    double delay = 0;         // seconds before the animations start
    double duration = 0.7;    // seconds of the view animation and of each layer animation
    double damping = 0.7;     // damping ratio of the view's spring
    double velocity = 0.7;    // initial velocity of the view's spring
    float repeatCount = 1.0f; // passes of the repeating layer animations
    double x = 0;             // offset state: horizontal offset in points
    double y = 0;             //               vertical offset in points
    double scaleX = 1.0;      //               horizontal scale
    double scaleY = 1.0;      //               vertical scale
    double rotate = 0;        //               rotation in radians
    double opacity = 1.0;     //               alpha
    bool animateFrom = false; // true: from the offset state to the natural one; false: to the offset state
    std::string curve;        // curve name
};

// A view that the spring engine animates. It keeps the settings, lends the engine its
// layer, transform and alpha (the view itself) and runs the four animate operations
// through its engine.
class Animatable {
public:
    virtual ~Animatable() = default;

    virtual AnimationSettings& animationSettings() = 0;
    virtual ui::View& animatedView() = 0;

    // From the offset state to the natural one (optionally followed by the completion).
    virtual void animate() = 0;
    virtual void animateNext(std::function<void()> completion) = 0;
    // From where the view is to the offset state.
    virtual void animateTo() = 0;
    virtual void animateToNext(std::function<void()> completion) = 0;
};
