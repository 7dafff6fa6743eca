/*
 * Runs every timed UI animation from one list, driven by a 16 ms timer on the GUI thread. add
 * reserves an id and inserts the animation, directly on that thread or through the main queue from
 * other threads. Each tick finds an animation's local time from its start and delay and calls its
 * step with the eased progress. Finished animations leave the list before step(1) and their
 * completion run. cancel removes one and calls its completion with false. Manual mode freezes time
 * for tests, which then move it with advance or end one-shot animations with finishAll.
 */
#include "platform/ui/core/AnimationClock.h"

#include "platform/dispatch/Dispatch.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace ui {

double applyCurve(Curve curve, double t) {
    // Progress outside 0..1 is clamped first.
    t = std::clamp(t, 0.0, 1.0);
    switch (curve) {
    case Curve::linear: return t;
    case Curve::easeIn: return t * t * t;
    case Curve::easeOut: return 1 - std::pow(1 - t, 3);
    // Example: t 0.25 gives 0.0625 and t 0.75 gives 0.9375; the two halves meet at 0.5.
    case Curve::easeInOut: return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2;
    }
    return t;
}

AnimationClock& AnimationClock::shared() {
    // A function-local static, built once on first use.
    static AnimationClock clock;
    return clock;
}

AnimationClock::AnimationClock() {
    // A timer only runs in a thread with an event loop: whoever touches the clock first,
    // it belongs to the GUI thread (the timer, its child, moves along).
    if (QCoreApplication* app = QCoreApplication::instance(); app && thread() != app->thread())
        moveToThread(app->thread());
    elapsed_.start();
    timer_.setInterval(16);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &AnimationClock::tick);
    // Running animations (spinners) end with the application, before its event loop goes.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        connect(app, &QObject::destroyed, this, [this] {
            timer_.stop();
            // The animations are dropped without their completions being called.
            animations_.clear();
        });
    }
}

AnimationClock::~AnimationClock() = default;

bool AnimationClock::onClockThread() const { return QThread::currentThread() == thread(); }

double AnimationClock::now() const {
    if (manual_) return manualNow_;
    // Real time since construction, plus offset_ carried over from manual mode.
    return offset_ + static_cast<double>(elapsed_.nsecsElapsed()) / 1e9;
}

void AnimationClock::setManual(bool manual) {
    if (manual == manual_) return;
    // The time at the switch carries over, so turning manual mode on or off makes no jump.
    double current = now();
    manual_ = manual;
    if (manual) {
        manualNow_ = current;
        timer_.stop();
    } else {
        elapsed_.restart();
        offset_ = current;
        ensureTimer();
    }
}

void AnimationClock::advance(std::chrono::milliseconds step) {
    // Adds the step to manual time and ticks at once; now() reads that time only in manual mode.
    manualNow_ += static_cast<double>(step.count()) / 1000.0;
    tick();
}

AnimationClock::Id AnimationClock::add(double duration, double delay, Curve curve, Step step,
                                       Completion completion, bool repeat) {
    // The curve becomes an easing function; only this overload can repeat.
    return addEased(duration, delay, Easing([curve](double p) { return applyCurve(curve, p); }), std::move(step),
                    std::move(completion), repeat);
}

AnimationClock::Id AnimationClock::add(double duration, double delay, Easing easing, Step step, Completion completion) {
    return addEased(duration, delay, std::move(easing), std::move(step), std::move(completion), false);
}

AnimationClock::Id AnimationClock::addEased(double duration, double delay, Easing easing, Step step,
                                             Completion completion, bool repeat) {
    // The id is returned at once, even while the insert still waits in the queue for the GUI
    // thread.
    const Id id = next_++;
    if (onClockThread()) {
        insert(id, duration, delay, std::move(easing), std::move(step), std::move(completion), repeat);
    } else {
        // The animation starts when the GUI thread takes it in; its steps run there.
        QPointer<AnimationClock> self(this);
        dispatch::main().async([self, id, duration, delay, easing = std::move(easing), step = std::move(step),
                                completion = std::move(completion), repeat]() mutable {
            if (self) self->insert(id, duration, delay, std::move(easing), std::move(step), std::move(completion), repeat);
        });
    }
    return id;
}

void AnimationClock::insert(Id id, double duration, double delay, Easing easing, Step step, Completion completion,
                            bool repeat) {
    // The start is the insert time, so delay counts from when the GUI thread takes the animation
    // in. A negative delay or duration becomes zero, and a zero-duration animation never repeats,
    // which keeps the fmod in tick off a zero divisor.
    animations_.push_back({id, now(), std::max(0.0, delay), std::max(0.0, duration), std::move(easing), std::move(step),
                           std::move(completion), repeat && duration > 0});
    ensureTimer();
}

void AnimationClock::cancel(Id id) {
    if (onClockThread()) {
        remove(id);
        return;
    }
    QPointer<AnimationClock> self(this);
    dispatch::main().async([self, id] {
        if (self) self->remove(id);
    });
}

void AnimationClock::remove(Id id) {
    auto it = std::find_if(animations_.begin(), animations_.end(),
                           [id](const Animation& a) { return a.id == id; });
    if (it == animations_.end()) return;
    // The animation leaves the list before its completion runs, so the completion may add or
    // cancel others.
    Completion completion = std::move(it->completion);
    animations_.erase(it);
    if (completion) completion(false);
}

bool AnimationClock::isRunning(Id id) const {
    return std::any_of(animations_.begin(), animations_.end(),
                       [id](const Animation& a) { return a.id == id; });
}

void AnimationClock::ensureTimer() {
    if (!manual_ && !animations_.empty() && !timer_.isActive()) timer_.start();
}

void AnimationClock::tick() {
    const double t = now();
    // Steps and completions may add or cancel animations: work on ids, not iterators.
    std::vector<Id> ids;
    ids.reserve(animations_.size());
    for (const auto& a : animations_) ids.push_back(a.id);
    for (Id id : ids) {
        auto it = std::find_if(animations_.begin(), animations_.end(),
                               [id](const Animation& a) { return a.id == id; });
        if (it == animations_.end()) continue;
        // Times are sums of steps: allow for rounding at the edges.
        constexpr double epsilon = 1e-9;
        double local = t - it->start - it->delay;
        if (local < -epsilon) continue;
        local = std::max(0.0, local);
        if (it->repeat) {
            // Wraps local time into one period: duration 0.8 and local 1.0 give phase 0.25.
            double phase = std::fmod(local, it->duration) / it->duration;
            // A copy, because the step may erase its own entry while it runs.
            Step step = it->step;
            if (step) step(it->easing(phase));
            continue;
        }
        // A zero duration counts as done on its first tick after the delay.
        double progress = it->duration > 0 ? local / it->duration : 1.0;
        if (progress < 1.0 - epsilon) {
            Step step = it->step;
            if (step) step(it->easing(progress));
            continue;
        }
        Animation done = std::move(*it);
        animations_.erase(it);
        // The last step gets exactly 1.0, without passing through the easing.
        if (done.step) done.step(1.0);
        if (done.completion) done.completion(true);
    }
    if (animations_.empty()) timer_.stop();
}

void AnimationClock::finishAll() {
    // Completions may add new animations, so rounds repeat until one finds nothing, up to 100
    // rounds. Repeating animations are left running.
    for (int guard = 0; guard < 100; ++guard) {
        bool any = false;
        std::vector<Id> ids;
        for (const auto& a : animations_)
            if (!a.repeat) ids.push_back(a.id);
        for (Id id : ids) {
            auto it = std::find_if(animations_.begin(), animations_.end(),
                                   [id](const Animation& a) { return a.id == id; });
            if (it == animations_.end()) continue;
            any = true;
            Animation done = std::move(*it);
            animations_.erase(it);
            if (done.step) done.step(1.0);
            if (done.completion) done.completion(true);
        }
        if (!any) break;
    }
}

}  // namespace ui
