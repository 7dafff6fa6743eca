/*
 * Drives each spring run on the view the engine was built with. run stores whether the run starts
 * from the offset state, applies the preset, then animates the view's transform and alpha. All
 * per-run values live in the view's animation settings, and the completion block returns them to
 * neutral after the caller's completion. Blocks and the activation observer reach the engine only
 * through a weak pointer to self_, so a destroyed engine is skipped. Autostart runs once, on the
 * first layout pass, or waits for the next activation notification while the application is
 * inactive.
 */
#include "controls/SpringEngine.h"

#include "platform/ui/app/Application.h"
#include "platform/ui/view/SpringViewAnimation.h"
#include "platform/ui/view/View.h"
#include "platform/ui/view/ViewAnimationOptions.h"

namespace {

// The neutral settings every run ends with.
constexpr double kNeutralDamping = 0.7;
constexpr double kNeutralVelocity = 0.7;
constexpr double kNeutralDuration = 0.7;

}  // namespace

// self_ exists to be held weakly: the observer block locks it and does nothing once the engine is
// gone.
SpringEngine::SpringEngine(Animatable& view) : view_(view), self_(std::make_shared<SpringEngine*>(this)) {
    std::weak_ptr<SpringEngine*> weak = self_;
    observer_ = NotificationCenter::defaultCenter().addObserver(didBecomeActiveNotificationName, [weak](const std::any&) {
        if (auto engine = weak.lock()) (*engine)->didBecomeActiveNotification();
    });
}

// Unregisters the observer token added in the constructor.
SpringEngine::~SpringEngine() { NotificationCenter::defaultCenter().removeObserver(observer_); }

// ---- the four runs -----------------------------------------------------------------------

void SpringEngine::run(bool animateFrom, std::function<void()> completion) {
    // The animation block reads this flag again later, so it must be in the settings before the
    // run starts.
    view_.animationSettings().animateFrom = animateFrom;
    applyPreset();
    runSpringAnimation(std::move(completion));
}

void SpringEngine::animate() { run(true, [] {}); }

void SpringEngine::animateNext(std::function<void()> completion) {
    // An empty completion is skipped.
    run(true, [completion = std::move(completion)] { if (completion) completion(); });
}

void SpringEngine::animateTo() { run(false, [] {}); }

void SpringEngine::animateToNext(std::function<void()> completion) {
    run(false, [completion = std::move(completion)] { if (completion) completion(); });
}

// ---- start-up ------------------------------------------------------------------------------

void SpringEngine::handleAwakeFromNib() {
    if (view_.animationSettings().autohide) view_.animatedView().setAlpha(0);
}

void SpringEngine::handleLayoutSubviews() {
    if (!shouldAnimateInLayoutSubviews_) return;
    // Cleared first, so only the first layout pass can start an autostart run, whether or not that
    // pass starts one.
    shouldAnimateInLayoutSubviews_ = false;
    if (!view_.animationSettings().autostart) return;
    if (ui::Application::shared().applicationState() != ui::Application::State::active) {
        shouldAnimateAfterActive_ = true;
        return;
    }
    view_.animatedView().setAlpha(0);
    animate();
}

void SpringEngine::didBecomeActiveNotification() {
    if (!shouldAnimateAfterActive_) return;
    view_.animatedView().setAlpha(0);
    animate();
    shouldAnimateAfterActive_ = false;
}

// ---- the view half -------------------------------------------------------------------------

ui::AffineTransform SpringEngine::offsetTransform() const {
    const AnimationSettings& s = view_.animationSettings();
    const auto translation = ui::AffineTransform::makeTranslation(s.x, s.y);
    const auto scale = ui::AffineTransform::makeScale(s.scaleX, s.scaleY);
    const auto rotation = ui::AffineTransform::makeRotation(s.rotate);
    return ui::AffineTransform::concat(rotation, ui::AffineTransform::concat(translation, scale));
}

void SpringEngine::runSpringAnimation(std::function<void()> completion) {
    AnimationSettings& s = view_.animationSettings();
    ui::View& view = view_.animatedView();
    // Starting from the offset state, the view jumps there now and the block springs it back to
    // identity and full alpha; otherwise it springs from where it is to the offset state.
    if (s.animateFrom) {
        view.setTransform(offsetTransform());
        view.setAlpha(s.opacity);
    }
    const unsigned options = curveOption(s.curve) | ui::viewAnimationOption::allowUserInteraction;
    std::weak_ptr<SpringEngine*> weak = self_;
    ui::animateWithSpring(
        s.duration, s.delay, s.damping, s.velocity, options,
        [weak] {
            const auto engine = weak.lock();
            if (!engine) return;
            SpringEngine& self = **engine;
            const AnimationSettings& settings = self.view_.animationSettings();
            ui::View& target = self.view_.animatedView();
            if (settings.animateFrom) {
                target.setTransform(ui::AffineTransform::identity());
                target.setAlpha(1);
            } else {
                target.setTransform(self.offsetTransform());
                target.setAlpha(settings.opacity);
            }
        },
        [weak, completion = std::move(completion)](bool) {
            if (completion) completion();
            // The reset comes after the caller's completion, so the completion still sees this
            // run's settings.
            if (const auto engine = weak.lock()) (*engine)->resetSettings();
        });
}

void SpringEngine::resetSettings() {
    AnimationSettings& s = view_.animationSettings();
    s.x = 0;
    s.y = 0;
    s.animation.clear();
    s.opacity = 1;
    s.scaleX = 1;
    s.scaleY = 1;
    s.rotate = 0;
    s.damping = kNeutralDamping;
    s.velocity = kNeutralVelocity;
    s.repeatCount = 1;
    s.delay = 0;
    s.duration = kNeutralDuration;
}
