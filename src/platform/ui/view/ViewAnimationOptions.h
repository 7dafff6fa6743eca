#pragma once

#include "platform/ui/view/View.h"

// View animation options as the raw bits callers combine, and their meaning on the clock.
namespace ui::viewAnimationOption {

inline constexpr unsigned layoutSubviews = 1u << 0;
inline constexpr unsigned allowUserInteraction = 1u << 1;
inline constexpr unsigned beginFromCurrentState = 1u << 2;
inline constexpr unsigned repeat = 1u << 3;
inline constexpr unsigned autoreverse = 1u << 4;
inline constexpr unsigned overrideInheritedDuration = 1u << 5;
inline constexpr unsigned overrideInheritedCurve = 1u << 6;
inline constexpr unsigned allowAnimatedContent = 1u << 7;
// The curve is a two-bit field; ease-in-out is its zero value.
inline constexpr unsigned curveEaseInOut = 0u << 16;
inline constexpr unsigned curveEaseIn = 1u << 16;
inline constexpr unsigned curveEaseOut = 2u << 16;
inline constexpr unsigned curveLinear = 3u << 16;
inline constexpr unsigned curveMask = 3u << 16;

// The curve the bits select.
inline Curve curve(unsigned options) {
    switch (options & curveMask) {
    case curveEaseIn: return Curve::easeIn;
    case curveEaseOut: return Curve::easeOut;
    case curveLinear: return Curve::linear;
    default: return Curve::easeInOut;
    }
}

// The options of a timed view animation from the raw bits.
inline AnimationOptions fromRaw(unsigned options) {
    AnimationOptions result;
    result.curve = curve(options);
    result.allowUserInteraction = (options & allowUserInteraction) != 0;
    return result;
}

}  // namespace ui::viewAnimationOption
