/*
 * Drives the submit button's loading, reset and finish animations on the shared animation clock in
 * manual mode, so each advance call moves time by a known step and frames can be checked at exact
 * moments. Each test starts from the 240 by 46 button placed in SetUp. It then checks the phase,
 * frame, corner radius, spinner or completion count after each step. TearDown turns manual mode
 * off again because the clock is shared.
 */
#include "EventLoop.h"
#include "platform/ui/core/AnimationClock.h"
#include "platform/ui/controls/SubmitButton.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace {

class SubmitButtonKit : public ::testing::Test {
protected:
    void SetUp() override {
        ui::AnimationClock::shared().setManual(true);
        button = parent.addSubview(std::make_unique<ui::SubmitButton>(ui::Rect(60, 400, 240, 46)));
        button->setTitle("Iniciar Sesión");
        button->layer().setCornerRadius(8);
    }
    void TearDown() override { ui::AnimationClock::shared().setManual(false); }

    ui::View parent{ui::Rect(0, 0, 375, 667)};
    ui::SubmitButton* button = nullptr;
};

}  // namespace

TEST_F(SubmitButtonKit, LoadingShrinksToASpinningCircleAndResetRestoresIt) {
    button->startLoadingAnimation();
    EXPECT_EQ(button->phase(), ui::SubmitButton::Phase::loading);
    ui::AnimationClock::shared().advance(300ms);
    // After 300 ms the button is a circle as wide as it is high, centred on its old frame: x = 60
    // + (240 - 46) / 2 = 157, with y and height unchanged, and the radius 23 is half of 46.
    EXPECT_EQ(button->frame(), ui::Rect(157, 400, 46, 46));
    EXPECT_DOUBLE_EQ(button->layer().cornerRadius(), 23);
    const double turn = button->spinnerTurn();
    ui::AnimationClock::shared().advance(200ms);
    EXPECT_NE(button->spinnerTurn(), turn);
    button->startLoadingAnimation();  // already loading: nothing changes
    EXPECT_EQ(button->frame(), ui::Rect(157, 400, 46, 46));

    button->returnToOriginalState();
    EXPECT_EQ(button->phase(), ui::SubmitButton::Phase::normal);
    EXPECT_EQ(button->frame(), ui::Rect(60, 400, 240, 46));
    EXPECT_DOUBLE_EQ(button->layer().cornerRadius(), 8);
    EXPECT_EQ(button->title(), "Iniciar Sesión");
    EXPECT_EQ(ui::AnimationClock::shared().runningCount(), 0u);
}

TEST_F(SubmitButtonKit, FinishCoversTheSuperviewThenCompletesOnce) {
    button->startLoadingAnimation();
    ui::AnimationClock::shared().advance(300ms);
    int completed = 0;
    button->startFinishAnimation(1.5, [&] { ++completed; });
    // 1.5 is the finish's length in seconds: at 1400 ms it has not completed, by 1600 ms it has,
    // and 2000 ms more shows the completion runs only once.
    ui::AnimationClock::shared().advance(1400ms);
    EXPECT_EQ(completed, 0);
    ui::AnimationClock::shared().advance(200ms);
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(button->frame().contains(parent.bounds()));
    ui::AnimationClock::shared().advance(2000ms);
    EXPECT_EQ(completed, 1);
}

TEST_F(SubmitButtonKit, ResetDuringTheFinishDropsItsCompletion) {
    button->startLoadingAnimation();
    int completed = 0;
    button->startFinishAnimation(1.5, [&] { ++completed; });
    // Reset comes 500 ms into the 1.5 s finish, and the completion must never run after it.
    ui::AnimationClock::shared().advance(500ms);
    button->returnToOriginalState();
    ui::AnimationClock::shared().advance(2000ms);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(button->frame(), ui::Rect(60, 400, 240, 46));
}
