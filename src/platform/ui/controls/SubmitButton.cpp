/*
 * Turns a button into a spinner and back on the shared animation clock. startLoadingAnimation
 * records the frame and corner radius, shrinks the button to a circle and starts a repeating
 * spinner that feeds turn_ to draw. startFinishAnimation swaps the spinner for a one-shot growth
 * that ends in the stored completion. returnToOriginalState cancels either one and restores what
 * was recorded. spinner_ and finish_ are zero whenever nothing of that kind runs, and each clock
 * callback checks its QPointer first.
 */
#include "platform/ui/controls/SubmitButton.h"

#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
constexpr double kShrinkSeconds = 0.2;
constexpr double kTurnSeconds = 0.8;
}  // namespace

SubmitButton::SubmitButton(const Rect& frame) : Button(frame) {}

SubmitButton::~SubmitButton() {
    stopSpinner();
    if (finish_) AnimationClock::shared().cancel(finish_);
}

void SubmitButton::startLoadingAnimation() {
    if (phase_ != Phase::normal) return;
    phase_ = Phase::loading;
    originalFrame_ = frame();
    originalRadius_ = layer().cornerRadius();
    const double side = originalFrame_.height();
    // The circle is as tall as the button and keeps its old centre: a 280×44 frame at x 20 gives a
    // 44-wide circle at x 138.
    Rect circle(originalFrame_.center().x() - side / 2, originalFrame_.y(), side, side);
    layer().setCornerRadius(side / 2);
    setUserInteractionEnabled(false);
    update();
    View::animate(kShrinkSeconds, [this, circle] { setFrame(circle); });
    QPointer<SubmitButton> self(this);
    // Repeats every 0.8 s on a linear curve, so turn_ climbs from 0 to 1 once a period and starts
    // over.
    spinner_ = AnimationClock::shared().add(
        kTurnSeconds, 0, Curve::linear,
        [self](double progress) {
            if (!self) return;
            self->turn_ = progress;
            self->update();
        },
        {}, true);
}

void SubmitButton::startFinishAnimation(double duration, std::function<void()> completion) {
    // The old growth is cancelled with completion_ already cleared, so its handler, called with
    // false, cannot run a completion.
    if (finish_) {
        const auto id = finish_;
        finish_ = 0;
        completion_ = nullptr;
        AnimationClock::shared().cancel(id);
    }
    completion_ = std::move(completion);
    stopSpinner();
    phase_ = Phase::finishing;
    update();
    // Grows from the centre until the circle covers the whole superview.
    const View* parent = superview();
    const Size area = parent ? parent->bounds().size() : Size(width(), height());
    const Point centre = frame().center();
    // Example: a 320×568 parent and centre (160, 400) give distances 160, 160, 400 and 168, so
    // reach is 801 and side about 1133. That circle holds a square of side reach, and with it the
    // whole parent.
    const double reach = 2 * std::max({centre.x(), area.width() - centre.x(), centre.y(), area.height() - centre.y()}) + 1;
    const double side = std::hypot(reach, reach);
    Rect cover(centre.x() - side / 2, centre.y() - side / 2, side, side);
    QPointer<SubmitButton> self(this);
    const Rect start = frame();
    finish_ = AnimationClock::shared().add(
        duration, 0, Curve::easeIn,
        [self, start, cover](double progress) {
            if (!self) return;
            Rect now(start.x() + (cover.x() - start.x()) * progress, start.y() + (cover.y() - start.y()) * progress,
                     start.width() + (cover.width() - start.width()) * progress,
                     start.height() + (cover.height() - start.height()) * progress);
            self->setFrame(now);
            self->layer().setCornerRadius(now.height() / 2);
            // Raised on each step, so views added above it meanwhile still end up under the
            // circle.
            if (self->superview()) self->superview()->bringSubviewToFront(self);
        },
        [self](bool finished) {
            if (!self) return;
            self->finish_ = 0;
            // Only a growth that ran to its end runs the completion; a cancelled one just clears
            // the id.
            if (finished) self->runCompletion();
        });
}

void SubmitButton::returnToOriginalState() {
    if (phase_ == Phase::normal) return;
    stopSpinner();
    if (finish_) {
        const auto id = finish_;
        finish_ = 0;
        AnimationClock::shared().cancel(id);
    }
    phase_ = Phase::normal;
    setFrame(originalFrame_);
    layer().setCornerRadius(originalRadius_);
    setUserInteractionEnabled(true);
    completion_ = nullptr;
    update();
}

void SubmitButton::stopSpinner() {
    if (!spinner_) return;
    const auto id = spinner_;
    spinner_ = 0;
    AnimationClock::shared().cancel(id);
}

void SubmitButton::runCompletion() {
    // Moved out first, so the completion runs at most once and may itself start a new finish.
    if (auto completion = std::move(completion_)) {
        completion_ = nullptr;
        completion();
    }
}

void SubmitButton::draw(QPainter& painter) {
    if (phase_ == Phase::normal) {
        Button::draw(painter);
        return;
    }
    // While finishing, neither title nor spinner is drawn.
    if (phase_ != Phase::loading) return;
    const double side = std::min(width(), height());
    const double inset = side * 0.22;
    QRectF ring((width() - side) / 2 + inset, (height() - side) / 2 + inset, side - 2 * inset, side - 2 * inset);
    QPen pen(spinnerColor_, std::max(2.0, side / 14));
    pen.setCapStyle(Qt::RoundCap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The arc spans 270 degrees, and its start moves clockwise as turn_ grows; it sits at six
    // o'clock when turn_ is 0.25.
    painter.setPen(pen);
    // Qt angles: 1/16 degree, counter-clockwise from three o'clock.
    painter.drawArc(ring, static_cast<int>(-turn_ * 360 * 16), 270 * 16);
}

}  // namespace ui
