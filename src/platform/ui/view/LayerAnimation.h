#pragma once

#include "platform/ui/core/Geometry.h"
#include "platform/ui/core/MediaTimingFunction.h"
#include "platform/ui/core/Transform3D.h"

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ui {

// Seconds on the shared animation clock's time line; layer animations begin at such times.
double mediaTime();

// A value a layer animation moves: a number (opacity, an offset, a scale, an angle), a pair
// of scales, or a whole transform.
using AnimationValue = std::variant<double, Size, Transform3D>;

// An animation of one property of a layer, named by its key path: "opacity", "position.x",
// "transform", "transform.scale", "transform.scale.x", "transform.scale.y",
// "transform.rotation" or "transform.scale.xy".
//
// A layer animation changes only what is drawn: the layer's own values stay as they are,
// and the animation is removed once it has run. Animations of the layer animation engine
// (`appliesToModel`) write the layer's value instead, at every frame and at the end.
class LayerAnimation {
public:
    explicit LayerAnimation(std::string keyPath) : keyPath(std::move(keyPath)) {}
    virtual ~LayerAnimation() = default;

    std::string keyPath;
    // Seconds of one pass; 0 means the platform's 0.25.
    double duration = 0;
    // Media time of the start; 0 means when the animation is added.
    double beginTime = 0;
    // Passes to run (0 counts as 1; fractions run part of the last pass).
    float repeatCount = 0;
    // Each pass runs forward, then backward.
    bool autoreverses = false;
    // The value is added to the layer's own value instead of replacing it.
    bool additive = false;
    // Pacing of each pass; none is linear.
    std::optional<MediaTimingFunction> timingFunction;
    bool appliesToModel = false;

    double simpleDuration() const { return duration > 0 ? duration : 0.25; }
    // Seconds from the start to the end of the last pass.
    virtual double activeDuration() const;
    // Progress within the current pass (after the timing function), or none outside the
    // animation's active time.
    std::optional<double> progressAt(double time) const;
    // The animated value at a media time; `current` stands in for a missing start value.
    virtual std::optional<AnimationValue> valueAt(double time, const AnimationValue& current) const = 0;
    virtual std::unique_ptr<LayerAnimation> clone() const = 0;
};

// From one value to another.
class BasicAnimation : public LayerAnimation {
public:
    using LayerAnimation::LayerAnimation;
    std::optional<AnimationValue> fromValue;
    std::optional<AnimationValue> toValue;

    std::optional<AnimationValue> valueAt(double time, const AnimationValue& current) const override;
    std::unique_ptr<LayerAnimation> clone() const override { return std::make_unique<BasicAnimation>(*this); }
};

// Through a list of values at key times (fractions of a pass). When the number of key times
// does not match the number of values, the values are spread evenly over the pass.
class KeyframeAnimation : public LayerAnimation {
public:
    using LayerAnimation::LayerAnimation;
    std::vector<AnimationValue> values;
    std::vector<double> keyTimes;

    std::optional<AnimationValue> valueAt(double time, const AnimationValue& current) const override;
    std::unique_ptr<LayerAnimation> clone() const override { return std::make_unique<KeyframeAnimation>(*this); }
};

// A damped spring toward a value, started with a velocity (units per second). Bounciness
// (0..20) lowers the damping; speed raises the spring's frequency. It runs until it settles.
class SpringAnimation : public LayerAnimation {
public:
    using LayerAnimation::LayerAnimation;
    std::optional<AnimationValue> fromValue;
    std::optional<AnimationValue> toValue;
    AnimationValue velocity = 0.0;
    double bounciness = 4;
    double speed = 12;

    double dampingRatio() const;
    double angularFrequency() const;
    double activeDuration() const override;
    std::optional<AnimationValue> valueAt(double time, const AnimationValue& current) const override;
    std::unique_ptr<LayerAnimation> clone() const override { return std::make_unique<SpringAnimation>(*this); }
};

// The layer animation engine: animations that move a layer's own value (they leave the
// layer where they end). None for a key path the engine cannot animate.
namespace layerEngine {
std::unique_ptr<BasicAnimation> basicAnimation(const std::string& keyPath);
std::unique_ptr<SpringAnimation> springAnimation(const std::string& keyPath);
}  // namespace layerEngine

// The value between two values of the same kind at t (t may leave 0..1 for springs).
AnimationValue interpolate(const AnimationValue& from, const AnimationValue& to, double t);

// The progress of a damped spring from 0 toward 1 at a time in seconds, for a damping ratio,
// an angular frequency (radians per second) and an initial velocity (fractions per second).
double springProgress(double seconds, double dampingRatio, double angularFrequency, double initialVelocity);

}  // namespace ui
