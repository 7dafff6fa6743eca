/*
 * Builds timing curves from a name or four control points and evaluates them. valueAt clamps the
 * time, solves x(s) = time for the curve parameter s, first with Newton steps and then by
 * bisection if those stall, and returns y(s). Named curves keep their name and control-point
 * curves keep none, so the defaulted equality tells named(linear) apart from controlPoints(0, 0,
 * 1, 1).
 */
#include "platform/ui/core/MediaTimingFunction.h"

#include <algorithm>
#include <cmath>

namespace ui {

MediaTimingFunction MediaTimingFunction::named(Name name) {
    switch (name) {
    case Name::linear: return {name, {0.0f, 0.0f, 1.0f, 1.0f}};
    case Name::easeIn: return {name, {0.42f, 0.0f, 1.0f, 1.0f}};
    case Name::easeOut: return {name, {0.0f, 0.0f, 0.58f, 1.0f}};
    case Name::easeInEaseOut: return {name, {0.42f, 0.0f, 0.58f, 1.0f}};
    // Falls out to the shared return below, which also serves any value outside the enum.
    case Name::defaultTiming: break;
    }
    return {Name::defaultTiming, {0.25f, 0.1f, 0.25f, 1.0f}};
}

MediaTimingFunction MediaTimingFunction::controlPoints(float c1x, float c1y, float c2x, float c2y) {
    return {std::nullopt, {c1x, c1y, c2x, c2y}};
}

double MediaTimingFunction::valueAt(double time) const {
    const double x = std::clamp(time, 0.0, 1.0);
    // The ends need no solving. A time of -0.5 clamps to 0 and returns 0.
    if (x == 0 || x == 1) return x;
    const double x1 = points_[0], y1 = points_[1], x2 = points_[2], y2 = points_[3];
    // B(s) = 3(1-s)²s·p1 + 3(1-s)s²·p2 + s³, for each coordinate.
    auto bezier = [](double s, double p1, double p2) {
        const double r = 1 - s;
        return 3 * r * r * s * p1 + 3 * r * s * s * p2 + s * s * s;
    };
    auto slope = [](double s, double p1, double p2) {
        const double r = 1 - s;
        return 3 * r * r * p1 + 6 * r * s * (p2 - p1) + 3 * s * s * (1 - p2);
    };
    // x(s) is monotonic for control x in 0..1: Newton steps, then bisection as a fallback.
    double s = x;
    for (int i = 0; i < 8; ++i) {
        const double error = bezier(s, x1, x2) - x;
        if (std::abs(error) < 1e-9) return bezier(s, y1, y2);
        const double d = slope(s, x1, x2);
        // A near-flat slope would make the step below divide by almost zero, so the bisection
        // takes over instead.
        if (std::abs(d) < 1e-9) break;
        // Clamping keeps s inside the curve's parameter range even when a step overshoots.
        s = std::clamp(s - error / d, 0.0, 1.0);
    }
    // This relies on x(s) rising with s. Each pass moves one end of the bracket to s, and 60
    // halvings shrink 0..1 below double precision.
    double low = 0, high = 1;
    s = x;
    for (int i = 0; i < 60; ++i) {
        const double value = bezier(s, x1, x2);
        if (std::abs(value - x) < 1e-10) break;
        if (value < x) low = s;
        else high = s;
        s = (low + high) / 2;
    }
    // If neither loop met its tolerance, the last s is used as it stands.
    return bezier(s, y1, y2);
}

}  // namespace ui
