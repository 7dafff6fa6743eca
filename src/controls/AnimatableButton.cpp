/*
 * Hands the button's layout passes and its four animate operations to a spring engine that is
 * created on first need. Each operation stores its direction in the settings, lets the engine
 * apply the named preset, and then runs the spring animation with a completion that tolerates an
 * empty callback.
 */
#include "controls/AnimatableButton.h"

AnimatableButton::AnimatableButton(const ui::Rect& frame) : ui::Button(frame) {
    // The first layout pass, where an autostart run begins.
    setNeedsLayout();
}

AnimatableButton::~AnimatableButton() = default;

SpringEngine& AnimatableButton::spring() {
    if (!spring_) spring_ = std::make_unique<SpringEngine>(*this);
    return *spring_;
}

void AnimatableButton::awakeFromNib() {
    SpringEngine& engine = spring();
    (void)engine;
    if (settings_.autohide) setAlpha(0);
}

void AnimatableButton::layoutSubviews() {
    ui::Button::layoutSubviews();
    spring().handleLayoutSubviews();
}

void AnimatableButton::run(bool animateFrom, std::function<void()> completion) {
    SpringEngine& engine = spring();
    // This is set before applyPreset, which reads it and may overwrite it: fadeOut, zoomOut and
    // fall force it to false.
    settings_.animateFrom = animateFrom;
    engine.applyPreset();
    engine.runSpringAnimation(std::move(completion));
}

void AnimatableButton::animate() { run(true, [] {}); }

void AnimatableButton::animateNext(std::function<void()> completion) {
    run(true, [completion = std::move(completion)] { if (completion) completion(); });
}

void AnimatableButton::animateTo() { run(false, [] {}); }

void AnimatableButton::animateToNext(std::function<void()> completion) {
    run(false, [completion = std::move(completion)] { if (completion) completion(); });
}
