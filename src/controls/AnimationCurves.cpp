/*
 * Maps curve names to the AnimationCurve enumeration and turns a name into either a layer timing
 * function or a view-animation option. Lookup is positional: name i is enumerator i, and the
 * control-point table starts at EaseInSine. Both tables must therefore follow the enumeration's
 * order. Unknown names fall back to the default timing function or to the linear option.
 */
#include "controls/SpringEngine.h"

#include "platform/ui/view/ViewAnimationOptions.h"

#include <array>

namespace {

// The array is sized by curveCount, so listing more names than that fails to compile.
constexpr std::array<std::string_view, SpringEngine::curveCount> kCurveNames{
    "easeIn",       "easeOut",       "easeInOut",      "linear",       "spring",        "easeInSine",
    "easeOutSine",  "easeInOutSine", "easeInQuad",     "easeOutQuad",  "easeInOutQuad", "easeInCubic",
    "easeOutCubic", "easeInOutCubic", "easeInQuart",   "easeOutQuart", "easeInOutQuart", "easeInQuint",
    "easeOutQuint", "easeInOutQuint", "easeInExpo",    "easeOutExpo",  "easeInOutExpo", "easeInCirc",
    "easeOutCirc",  "easeInOutCirc", "easeInBack",     "easeOutBack",  "easeInOutBack",
};

// Control points of the easing curves, in the order of the enumeration from EaseInSine on.
constexpr std::array<std::array<float, 4>, 24> kEasingPoints{{
    {0.47f, 0.0f, 0.745f, 0.715f},   // easeInSine
    {0.39f, 0.575f, 0.565f, 1.0f},   // easeOutSine
    {0.445f, 0.05f, 0.55f, 0.95f},   // easeInOutSine
    {0.55f, 0.085f, 0.68f, 0.53f},   // easeInQuad
    {0.25f, 0.46f, 0.45f, 0.94f},    // easeOutQuad
    {0.455f, 0.03f, 0.515f, 0.955f}, // easeInOutQuad
    {0.55f, 0.055f, 0.675f, 0.19f},  // easeInCubic
    {0.215f, 0.61f, 0.355f, 1.0f},   // easeOutCubic
    {0.645f, 0.045f, 0.355f, 1.0f},  // easeInOutCubic
    {0.895f, 0.03f, 0.685f, 0.22f},  // easeInQuart
    {0.165f, 0.84f, 0.44f, 1.0f},    // easeOutQuart
    {0.77f, 0.0f, 0.175f, 1.0f},     // easeInOutQuart
    {0.755f, 0.05f, 0.855f, 0.06f},  // easeInQuint
    {0.23f, 1.0f, 0.32f, 1.0f},      // easeOutQuint
    {0.86f, 0.0f, 0.07f, 1.0f},      // easeInOutQuint
    {0.95f, 0.05f, 0.795f, 0.035f},  // easeInExpo
    {0.19f, 1.0f, 0.22f, 1.0f},      // easeOutExpo
    {1.0f, 0.0f, 0.0f, 1.0f},        // easeInOutExpo
    {0.6f, 0.04f, 0.98f, 0.335f},    // easeInCirc
    {0.075f, 0.82f, 0.165f, 1.0f},   // easeOutCirc
    {0.785f, 0.135f, 0.15f, 0.86f},  // easeInOutCirc
    {0.6f, -0.28f, 0.735f, 0.045f},  // easeInBack
    {0.175f, 0.885f, 0.32f, 1.275f}, // easeOutBack
    {0.68f, -0.55f, 0.265f, 1.55f},  // easeInOutBack
}};

}  // namespace

// This is a linear search for an exact, case-sensitive match; an unknown name gives nullopt.
std::optional<SpringEngine::AnimationCurve> SpringEngine::curve(std::string_view rawValue) {
    for (std::size_t i = 0; i < kCurveNames.size(); ++i)
        if (kCurveNames[i] == rawValue) return static_cast<AnimationCurve>(i);
    return std::nullopt;
}

// There is no range check, so the argument must be a valid enumerator.
std::string_view SpringEngine::rawValue(AnimationCurve curve) { return kCurveNames[static_cast<std::size_t>(curve)]; }

ui::MediaTimingFunction SpringEngine::timingFunction(std::string_view name) const {
    using Name = ui::MediaTimingFunction::Name;
    const auto found = curve(name);
    if (!found) return ui::MediaTimingFunction::named(Name::defaultTiming);
    switch (*found) {
    case AnimationCurve::EaseIn: return ui::MediaTimingFunction::named(Name::easeIn);
    case AnimationCurve::EaseOut: return ui::MediaTimingFunction::named(Name::easeOut);
    case AnimationCurve::EaseInOut: return ui::MediaTimingFunction::named(Name::easeInEaseOut);
    case AnimationCurve::Linear: return ui::MediaTimingFunction::named(Name::linear);
    // Worked example: force 1 gives 1/3 + 1.1 ≈ 1.433, and force 0 gives 1.1. A second control
    // point with y above 1 makes the curve overshoot.
    case AnimationCurve::Spring: {
        // The overshoot grows with the force; the sum is taken in single precision.
        const float lift = static_cast<float>(view_.animationSettings().force / 3.0) + 1.1f;
        return ui::MediaTimingFunction::controlPoints(0.5f, lift, 1.0f, 1.0f);
    }
    default: break;
    }
    // The index is offset from EaseInSine, so EaseInSine maps to row 0 and easeInOutBack
    // (enumerator 28) maps to row 23, the table's last.
    const auto& p = kEasingPoints[static_cast<std::size_t>(*found) - static_cast<std::size_t>(AnimationCurve::EaseInSine)];
    return ui::MediaTimingFunction::controlPoints(p[0], p[1], p[2], p[3]);
}

// Only the three ease curves have matching options. Linear, spring, every bezier name and unknown
// names all give curveLinear; comparing a nullopt result with an enumerator is simply false.
unsigned SpringEngine::curveOption(std::string_view name) {
    namespace option = ui::viewAnimationOption;
    const auto found = curve(name);
    if (found == AnimationCurve::EaseIn) return option::curveEaseIn;
    if (found == AnimationCurve::EaseOut) return option::curveEaseOut;
    if (found == AnimationCurve::EaseInOut) return option::curveEaseInOut;
    return option::curveLinear;
}
