/*
 * Prepares the named preset on an animatable view just before a spring run. Some presets only
 * write offsets, opacity or the direction into the settings, and the spring run that follows
 * animates toward or from them. The others add layer animations (keyframe, opacity or a 3D flip)
 * under fixed keys, each beginning the settings' delay after it is built. An unknown or empty name
 * changes nothing but the alpha.
 */
#include "controls/SpringEngine.h"

#include "platform/ui/view/LayerAnimation.h"
#include "platform/ui/core/Transform3D.h"
#include "platform/ui/view/View.h"

#include <array>
#include <numbers>
#include <vector>

namespace {

constexpr std::array<std::string_view, SpringEngine::presetCount> kPresetNames{
    "slideLeft", "slideRight", "slideDown", "slideUp", "squeezeLeft", "squeezeRight", "squeezeDown",
    "squeezeUp", "fadeIn", "fadeOut", "fadeOutIn", "fadeInLeft", "fadeInRight", "fadeInDown",
    "fadeInUp", "zoomIn", "zoomOut", "fall", "shake", "pop", "flipX", "flipY", "morph",
    "squeeze", "flash", "wobble", "swing",
};

// Every keyframe preset runs its five values over these six times, as it always has; the
// layer then spreads the values evenly.
const std::vector<double> kKeyTimes{0, 0.2, 0.4, 0.6, 0.8, 1};

// 15 degrees, the turn of "fall".
constexpr double kFallRotation = 0.2617993877991494;

std::vector<ui::AnimationValue> numbers(std::initializer_list<double> values) {
    return std::vector<ui::AnimationValue>(values.begin(), values.end());
}

}  // namespace

std::optional<SpringEngine::AnimationPreset> SpringEngine::preset(std::string_view rawValue) {
    for (std::size_t i = 0; i < kPresetNames.size(); ++i)
        if (kPresetNames[i] == rawValue) return static_cast<AnimationPreset>(i);
    return std::nullopt;
}

std::string_view SpringEngine::rawValue(AnimationPreset preset) {
    return kPresetNames[static_cast<std::size_t>(preset)];
}

void SpringEngine::applyPreset() {
    AnimationSettings& s = view_.animationSettings();
    ui::View& view = view_.animatedView();
    ui::Layer& layer = view.layer();
    // The alpha is set on every call, before the name is checked, so it happens even when no
    // preset matches.
    view.setAlpha(0.99);
    const auto found = preset(s.animation);
    if (!found) return;
    // The force scales most amplitudes: slideLeft gives x 300 with force 1 and x 600 with force 2.
    const double F = s.force;
    // The start is evaluated when each animation is built: the current media time plus the delay.
    auto start = [&s] { return ui::mediaTime() + s.delay; };
    // timed applies the settings' curve, additive adds the values to the current property value,
    // and repeats uses repeatCount (otherwise the layer's default applies).
    auto keyframes = [&](const char* keyPath, std::initializer_list<double> values, bool timed, bool additive,
                         bool repeats) {
        ui::KeyframeAnimation a(keyPath);
        a.values = numbers(values);
        a.keyTimes = kKeyTimes;
        if (timed) a.timingFunction = timingFunction(s.curve);
        a.duration = s.duration;
        a.additive = additive;
        if (repeats) a.repeatCount = s.repeatCount;
        a.beginTime = start();
        return a;
    };
    auto flip = [&](double axisX, double axisY) {
        ui::Transform3D perspective;
        // This gives a perspective depth of half the width: a 200-point-wide layer gets m34 =
        // -0.0025.
        perspective.m34 = (-1 / layer.frame().width()) * 0.5;
        ui::BasicAnimation a("transform");
        a.fromValue = ui::Transform3D::makeRotation(0, 0, 0, 0);
        // The flip turns half a circle (pi) about the axis (axisX, axisY, 0), starting from the
        // zero-angle rotation.
        a.toValue = ui::Transform3D::concat(perspective, ui::Transform3D::makeRotation(std::numbers::pi, axisX, axisY, 0));
        a.duration = s.duration;
        a.beginTime = start();
        a.timingFunction = timingFunction(s.curve);
        layer.addAnimation(a, "3d");
    };

    switch (*found) {
    case AnimationPreset::SlideLeft: s.x = 300 * F; break;
    case AnimationPreset::SlideRight: s.x = -300 * F; break;
    case AnimationPreset::SlideDown: s.y = -300 * F; break;
    case AnimationPreset::SlideUp: s.y = 300 * F; break;
    // The squeeze presets keep the 300-point offset fixed; only the scale follows the force.
    case AnimationPreset::SqueezeLeft: s.x = 300; s.scaleX = 3 * F; break;
    case AnimationPreset::SqueezeRight: s.x = -300; s.scaleX = 3 * F; break;
    case AnimationPreset::SqueezeDown: s.y = -300; s.scaleY = 3 * F; break;
    case AnimationPreset::SqueezeUp: s.y = 300; s.scaleY = 3 * F; break;
    case AnimationPreset::FadeIn: s.opacity = 0; break;
    // Here animateFrom is forced to false, so even animate() runs to opacity 0 and the view stays
    // invisible afterwards.
    case AnimationPreset::FadeOut: s.animateFrom = false; s.opacity = 0; break;
    case AnimationPreset::FadeInLeft: s.opacity = 0; s.x = 300 * F; break;
    case AnimationPreset::FadeInRight: s.x = -300 * F; s.opacity = 0; break;
    case AnimationPreset::FadeInDown: s.y = -300 * F; s.opacity = 0; break;
    case AnimationPreset::FadeInUp: s.y = 300 * F; s.opacity = 0; break;
    case AnimationPreset::ZoomIn: s.opacity = 0; s.scaleX = 2 * F; s.scaleY = 2 * F; break;
    case AnimationPreset::ZoomOut: s.animateFrom = false; s.opacity = 0; s.scaleX = 2 * F; s.scaleY = 2 * F; break;
    // Fall turns the view 15 degrees and drops it 600 points times the force, always toward the
    // offset state.
    case AnimationPreset::Fall: s.animateFrom = false; s.rotate = kFallRotation; s.y = 600 * F; break;
    case AnimationPreset::FadeOutIn: {
        ui::BasicAnimation a("opacity");
        a.fromValue = 1.0;
        a.toValue = 0.0;
        a.timingFunction = timingFunction(s.curve);
        a.duration = s.duration;
        a.beginTime = start();
        a.autoreverses = true;
        layer.addAnimation(a, "fade");
        break;
    }
    case AnimationPreset::Shake:
        layer.addAnimation(keyframes("position.x", {0, 30 * F, -30 * F, 30 * F, 0}, true, true, true), "shake");
        break;
    case AnimationPreset::Pop:
        // Because the animation is additive, these values are added to the current scale: with
        // force 1 the scale swings by +0.2 and -0.2 around its value.
        layer.addAnimation(keyframes("transform.scale", {0, 0.2 * F, -0.2 * F, 0.2 * F, 0}, true, true, true), "pop");
        break;
    case AnimationPreset::FlipX:
        // FlipX clears the rotation and scale offsets that an earlier run may have left, then
        // turns about the y axis. FlipY turns about the x axis and keeps the offsets.
        s.rotate = 0;
        s.scaleX = 1;
        s.scaleY = 1;
        flip(0, 1);
        break;
    case AnimationPreset::FlipY: flip(1, 0); break;
    case AnimationPreset::Morph:
        layer.addAnimation(keyframes("transform.scale.x", {1, 1.3 * F, 0.7, 1.3 * F, 1}, true, false, true), "morphX");
        layer.addAnimation(keyframes("transform.scale.y", {1, 0.7, 1.3 * F, 0.7, 1}, true, false, true), "morphY");
        break;
    case AnimationPreset::Squeeze:
        // Squeeze reuses the morphX and morphY keys.
        layer.addAnimation(keyframes("transform.scale.x", {1, 1.5 * F, 0.5, 1.5 * F, 1}, true, false, true), "morphX");
        layer.addAnimation(keyframes("transform.scale.y", {1, 0.5, 1, 0.5, 1}, true, false, true), "morphY");
        break;
    case AnimationPreset::Flash: {
        ui::BasicAnimation a("opacity");
        a.fromValue = 1.0;
        a.toValue = 0.0;
        a.duration = s.duration;
        // With autoreverses on, each pass fades out and back in; repeatCount 1 becomes 2 such
        // passes.
        a.repeatCount = s.repeatCount * 2;
        a.autoreverses = true;
        a.beginTime = start();
        layer.addAnimation(a, "flash");
        break;
    }
    case AnimationPreset::Wobble:
        // The rotation here is neither timed nor repeated, while the x shake beside it uses the
        // curve and repeatCount.
        layer.addAnimation(keyframes("transform.rotation", {0, 0.3 * F, -0.3 * F, 0.3 * F, 0}, false, true, false), "wobble");
        layer.addAnimation(keyframes("position.x", {0, 30 * F, -30 * F, 30 * F, 0}, true, true, true), "x");
        break;
    case AnimationPreset::Swing:
        layer.addAnimation(keyframes("transform.rotation", {0, 0.3 * F, -0.3 * F, 0.3 * F, 0}, false, true, false), "swing");
        break;
    }
}
