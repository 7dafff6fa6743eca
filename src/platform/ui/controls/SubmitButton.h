#pragma once

#include "platform/ui/core/AnimationClock.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/core/Theme.h"

#include <functional>

namespace ui {

// The submit-button kit: a button that turns into a spinning circle while its request runs,
// then either grows over the screen (finish) or goes back to what it was (reset). Every
// movement runs on the shared animation clock.
class SubmitButton : public Button {
    Q_OBJECT
public:
    enum class Phase { normal, loading, finishing };

    explicit SubmitButton(const Rect& frame = {});
    ~SubmitButton() override;

    Phase phase() const { return phase_; }
    QColor spinnerColor() const { return spinnerColor_; }
    void setSpinnerColor(const QColor& color) { spinnerColor_ = color; }

    // Shrinks to a circle (0.2 s) and spins until finished or reset. Does nothing unless normal.
    void startLoadingAnimation();
    // Stops the spinner and grows the circle until it covers its superview, over `duration`
    // seconds; the completion runs once at the end. A reset or a new finish before then drops
    // it.
    void startFinishAnimation(double duration, std::function<void()> completion);
    // Back to the frame, corners and title it had before loading.
    void returnToOriginalState();

    // Spinner angle in turns (0..1), for drawing and tests.
    double spinnerTurn() const { return turn_; }

protected:
    void draw(QPainter& painter) override;

private:
    void stopSpinner();
    void runCompletion();

    Phase phase_ = Phase::normal;
    Rect originalFrame_;
    double originalRadius_ = 0;
    QColor spinnerColor_ = theme::color(theme::white);
    AnimationClock::Id spinner_ = 0;
    AnimationClock::Id finish_ = 0;
    double turn_ = 0;
    std::function<void()> completion_;
};

}  // namespace ui
