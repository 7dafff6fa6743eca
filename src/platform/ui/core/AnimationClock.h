#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

namespace ui {

// Timing curves of view animations.
enum class Curve { linear, easeIn, easeOut, easeInOut };

// Progress 0..1 through the curve.
double applyCurve(Curve curve, double t);

// The one clock that drives every running animation. An animation is a value: the clock
// calls its step with the progress at each frame, and views paint what the step left.
// There is no timer per widget. Tests switch the clock to manual and step it.
//
// The clock lives on the GUI thread whichever thread makes it, and steps and completions
// always run there. `add` and `cancel` may be called from any thread (off the GUI thread
// they take effect once the main queue runs them); everything else is GUI-thread only.
class AnimationClock : public QObject {
    Q_OBJECT
public:
    // The app uses shared(); a clock of its own serves tests.
    AnimationClock();
    ~AnimationClock() override;

    using Id = std::uint64_t;
    // progress is 0..1 after the curve; called with 1 exactly once at the end.
    using Step = std::function<void(double progress)>;
    using Completion = std::function<void(bool finished)>;
    // Maps the progress of time (0..1) to the progress of the value (may overshoot).
    using Easing = std::function<double(double)>;

    static AnimationClock& shared();

    // Starts an animation; its first frame comes after `delay`. A duration of 0 ends at the
    // first frame after the delay. An endless animation (repeat) never completes by itself;
    // its progress wraps around every `duration`.
    Id add(double duration, double delay, Curve curve, Step step, Completion completion = {},
           bool repeat = false);
    // The same with a pacing of its own instead of a named curve.
    Id add(double duration, double delay, Easing easing, Step step, Completion completion = {});
    // Ends an animation early: its completion runs with finished false.
    void cancel(Id id);
    bool isRunning(Id id) const;
    std::size_t runningCount() const { return animations_.size(); }

    // Seconds on the clock's own time line.
    double now() const;

    // Manual mode: time moves only through advance(); for tests.
    void setManual(bool manual);
    bool isManual() const { return manual_; }
    void advance(std::chrono::milliseconds step);
    // Runs every finite animation to its end at once.
    void finishAll();

private:
    Id addEased(double duration, double delay, Easing easing, Step step, Completion completion, bool repeat);
    void insert(Id id, double duration, double delay, Easing easing, Step step, Completion completion, bool repeat);
    void remove(Id id);
    bool onClockThread() const;
    void tick();
    void ensureTimer();

    struct Animation {
        Id id;
        double start;
        double delay;
        double duration;
        Easing easing;
        Step step;
        Completion completion;
        bool repeat;
    };

    std::vector<Animation> animations_;
    QTimer timer_{this};
    QElapsedTimer elapsed_;
    double manualNow_ = 0;
    double offset_ = 0;  // keeps time continuous when switching modes
    bool manual_ = false;
    std::atomic<Id> next_{1};
};

}  // namespace ui
