/*
 * Computes animated values over time for layer properties. Each animation maps a clock time to a
 * progress through its begin time, duration, repeats and autoreverse. It then interpolates between
 * values that are numbers, sizes or 4x4 transforms. Keyframe animations pick a segment among
 * several values, and spring animations replace the timing curve with a damped spring whose length
 * depends on its damping. The layerEngine functions hand out preconfigured animations only for the
 * key paths the engine animates.
 */
#include "platform/ui/view/LayerAnimation.h"

#include "platform/ui/core/AnimationClock.h"

#include <algorithm>
#include <cmath>

namespace ui {
namespace {

// A spring counts as settled when its swing has shrunk to a thousandth.
constexpr double kSettledLogRatio = 6.907755278982137;  // ln(1000)
// Upper bound in seconds on a spring's duration, for springs whose damping and frequency would
// take longer to settle.
constexpr double kLongestSpring = 10;

// A spring's distance and velocity are measured on one number: a size by its width, and any other
// kind of value as zero, which leaves the relative velocity at zero.
double scalarOf(const AnimationValue& value) {
    if (const double* number = std::get_if<double>(&value)) return *number;
    if (const Size* size = std::get_if<Size>(&value)) return size->width();
    return 0;
}

}  // namespace

double mediaTime() { return AnimationClock::shared().now(); }

AnimationValue interpolate(const AnimationValue& from, const AnimationValue& to, double t) {
    auto mix = [t](double a, double b) { return a + (b - a) * t; };
    // Values of different kinds cannot be mixed, so the animation shows the target value
    // throughout.
    if (from.index() != to.index()) return to;
    if (const double* a = std::get_if<double>(&from)) return mix(*a, std::get<double>(to));
    if (const Size* a = std::get_if<Size>(&from)) {
        const Size& b = std::get<Size>(to);
        return Size(mix(a->width(), b.width()), mix(a->height(), b.height()));
    }
    const Transform3D& a = std::get<Transform3D>(from);
    const Transform3D& b = std::get<Transform3D>(to);
    return Transform3D{mix(a.m11, b.m11), mix(a.m12, b.m12), mix(a.m13, b.m13), mix(a.m14, b.m14),
                       mix(a.m21, b.m21), mix(a.m22, b.m22), mix(a.m23, b.m23), mix(a.m24, b.m24),
                       mix(a.m31, b.m31), mix(a.m32, b.m32), mix(a.m33, b.m33), mix(a.m34, b.m34),
                       mix(a.m41, b.m41), mix(a.m42, b.m42), mix(a.m43, b.m43), mix(a.m44, b.m44)};
}

// Example: critical damping (zeta 1) with omega 1 and no velocity leaves a displacement of e^-1 ·
// 2 ≈ 0.736 after one second, so progress is about 0.264.
double springProgress(double seconds, double zeta, double omega, double velocity) {
    if (seconds <= 0) return 0;
    // Displacement from the target: starts at 1 and moves with -velocity.
    const double x0 = 1, v0 = -velocity;
    double x;
    if (zeta < 1) {
        const double damped = omega * std::sqrt(1 - zeta * zeta);
        x = std::exp(-zeta * omega * seconds) *
            (x0 * std::cos(damped * seconds) + ((zeta * omega * x0 + v0) / damped) * std::sin(damped * seconds));
    } else {
        // Every ratio of one and above takes the critically damped form.
        x = std::exp(-omega * seconds) * (x0 + (v0 + omega * x0) * seconds);
    }
    return 1 - x;
}

// ---- timing ------------------------------------------------------------------------------

double LayerAnimation::activeDuration() const {
    // A repeat count of zero or less plays once.
    const double passes = repeatCount > 0 ? static_cast<double>(repeatCount) : 1.0;
    return simpleDuration() * (autoreverses ? 2 : 1) * passes;
}

std::optional<double> LayerAnimation::progressAt(double time) const {
    const double local = time - beginTime;
    // The end time itself is excluded, so a finished animation yields no value.
    if (local < 0 || local >= activeDuration()) return std::nullopt;
    const double pass = simpleDuration();
    const double cycle = autoreverses ? 2 * pass : pass;
    // Example: with duration 1, autoreversing, 1.5 seconds in, the cycle is 2 and fmod gives 1.5.
    // The mirror turns that into progress 0.5 on the way back.
    double p = std::fmod(local, cycle) / pass;
    if (p > 1) p = 2 - p;  // the backward half of an autoreversing pass
    return timingFunction ? timingFunction->valueAt(p) : p;
}

std::optional<AnimationValue> BasicAnimation::valueAt(double time, const AnimationValue& current) const {
    const auto p = progressAt(time);
    if (!p) return std::nullopt;
    return interpolate(fromValue.value_or(current), toValue.value_or(current), *p);
}

std::optional<AnimationValue> KeyframeAnimation::valueAt(double time, const AnimationValue&) const {
    const auto p = progressAt(time);
    if (!p || values.empty()) return std::nullopt;
    const std::size_t n = values.size();
    if (n == 1) return values.front();
    std::vector<double> times = keyTimes;
    // Key times are used only when there is exactly one per value; otherwise they are spread
    // evenly. So three values sit at 0, 0.5 and 1, and progress 0.75 lands halfway between the
    // second and third.
    if (times.size() != n) {
        times.clear();
        for (std::size_t i = 0; i < n; ++i) times.push_back(static_cast<double>(i) / static_cast<double>(n - 1));
    }
    if (*p <= times.front()) return values.front();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (*p <= times[i + 1]) {
            const double span = times[i + 1] - times[i];
            // Two key times at the same instant make a jump straight to the later value.
            const double t = span > 0 ? (*p - times[i]) / span : 1;
            return interpolate(values[i], values[i + 1], t);
        }
    }
    return values.back();
}

// ---- springs -----------------------------------------------------------------------------

double SpringAnimation::dampingRatio() const { return std::clamp(1 - bounciness / 20 * 0.85, 0.1, 1.0); }

// Example: speed 10 gives an angular frequency of 15. The damping ratio falls from 1 at bounciness
// 0 to 0.15 at bounciness 20, never below 0.1.
double SpringAnimation::angularFrequency() const { return std::max(0.1, speed * 1.5); }

// The swing decays as e^(-zeta·omega·t), so it reaches a thousandth after ln(1000)/(zeta·omega),
// about 0.46 s at zeta 1 and omega 15.
double SpringAnimation::activeDuration() const {
    return std::min(kLongestSpring, kSettledLogRatio / (dampingRatio() * angularFrequency()));
}

std::optional<AnimationValue> SpringAnimation::valueAt(double time, const AnimationValue& current) const {
    const double local = time - beginTime;
    if (local < 0 || local >= activeDuration()) return std::nullopt;
    const AnimationValue from = fromValue.value_or(current);
    const AnimationValue to = toValue.value_or(current);
    const double distance = scalarOf(to) - scalarOf(from);
    // The velocity is in units per second; the spring moves in fractions of the distance.
    const double relative = distance != 0 ? scalarOf(velocity) / distance : 0;
    // The relative velocity is in distances per second: 200 units per second across a distance of
    // 100 gives 2.
    return interpolate(from, to, springProgress(local, dampingRatio(), angularFrequency(), relative));
}

// ---- the engine --------------------------------------------------------------------------

namespace layerEngine {
namespace {

// Only these two key paths yield animations; every other path gets null from both factories.
bool engineAnimates(const std::string& keyPath) { return keyPath == "transform.scale.xy" || keyPath == "opacity"; }

}  // namespace

// Eases in and out over 0.4 seconds unless the caller changes it.
std::unique_ptr<BasicAnimation> basicAnimation(const std::string& keyPath) {
    if (!engineAnimates(keyPath)) return nullptr;
    auto animation = std::make_unique<BasicAnimation>(keyPath);
    animation->duration = 0.4;
    animation->timingFunction = MediaTimingFunction::named(MediaTimingFunction::Name::easeInEaseOut);
    animation->appliesToModel = true;
    return animation;
}

std::unique_ptr<SpringAnimation> springAnimation(const std::string& keyPath) {
    if (!engineAnimates(keyPath)) return nullptr;
    auto animation = std::make_unique<SpringAnimation>(keyPath);
    animation->appliesToModel = true;
    return animation;
}

}  // namespace layerEngine

}  // namespace ui
