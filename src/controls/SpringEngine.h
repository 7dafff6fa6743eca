#pragma once

#include "controls/Animatable.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/core/AffineTransform.h"
#include "platform/ui/core/MediaTimingFunction.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

// Runs named entrance, exit and attention animations on an animatable view, with the
// parameters the view keeps. One run has two halves that start together: the preset
// (offsets written into the settings, or layer animations added to the view's layer) and a
// spring animation of the view's transform and alpha between its natural state and the
// offset state; then the caller's completion runs and the settings return to neutral.
//
// The engine keeps no setting of its own and never owns the view; the view owns the engine.
class SpringEngine {
public:
    enum class AnimationPreset {
        SlideLeft, SlideRight, SlideDown, SlideUp, SqueezeLeft, SqueezeRight, SqueezeDown, SqueezeUp,
        FadeIn, FadeOut, FadeOutIn, FadeInLeft, FadeInRight, FadeInDown, FadeInUp, ZoomIn, ZoomOut, Fall,
        Shake, Pop, FlipX, FlipY, Morph, Squeeze, Flash, Wobble, Swing,
    };
    enum class AnimationCurve {
        EaseIn, EaseOut, EaseInOut, Linear, Spring, EaseInSine, EaseOutSine, EaseInOutSine, EaseInQuad,
        EaseOutQuad, EaseInOutQuad, EaseInCubic, EaseOutCubic, EaseInOutCubic, EaseInQuart, EaseOutQuart,
        EaseInOutQuart, EaseInQuint, EaseOutQuint, EaseInOutQuint, EaseInExpo, EaseOutExpo, EaseInOutExpo,
        EaseInCirc, EaseOutCirc, EaseInOutCirc, EaseInBack, EaseOutBack, EaseInOutBack,
    };
    static constexpr int presetCount = 27;
    static constexpr int curveCount = 29;

    // Names are the case names with a lower-case first letter ("slideLeft", "easeInOutBack");
    // lookup is exact (case and whole text), and the empty text is no name.
    static std::optional<AnimationPreset> preset(std::string_view rawValue);
    static std::string_view rawValue(AnimationPreset preset);
    static std::optional<AnimationCurve> curve(std::string_view rawValue);
    static std::string_view rawValue(AnimationCurve curve);

    // The notification the application posts when it becomes active.
    static constexpr const char* didBecomeActiveNotificationName = "UIApplicationDidBecomeActiveNotification";

    explicit SpringEngine(Animatable& view);
    ~SpringEngine();
    SpringEngine(const SpringEngine&) = delete;
    SpringEngine& operator=(const SpringEngine&) = delete;

    bool shouldAnimateAfterActive() const { return shouldAnimateAfterActive_; }
    bool shouldAnimateInLayoutSubviews() const { return shouldAnimateInLayoutSubviews_; }

    void animate();
    void animateNext(std::function<void()> completion);
    void animateTo();
    void animateToNext(std::function<void()> completion);
    // Hides the view when its `autohide` is set.
    void handleAwakeFromNib();
    // Starts the `autostart` run on the first layout pass (or when the application next
    // becomes active, if it is not active then).
    void handleLayoutSubviews();
    void didBecomeActiveNotification();

    // The preset half of a run.
    void applyPreset();
    // The timing function of the layer animations for a curve name (default when unknown).
    ui::MediaTimingFunction timingFunction(std::string_view curve) const;
    // The view animation's curve option bits for a curve name (linear when unknown).
    static unsigned curveOption(std::string_view curve);
    // The view half of a run: the spring animation, then the completion, then the reset.
    void runSpringAnimation(std::function<void()> completion);
    void resetSettings();
    // Rotation, then translation, then scale, from the current settings.
    ui::AffineTransform offsetTransform() const;

private:
    void run(bool animateFrom, std::function<void()> completion);

    Animatable& view_;
    bool shouldAnimateAfterActive_ = false;
    bool shouldAnimateInLayoutSubviews_ = true;
    NotificationCenter::Token observer_ = 0;
    // Animation blocks hold this weakly: a gone engine does nothing more.
    std::shared_ptr<SpringEngine*> self_;
};
