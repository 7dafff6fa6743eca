/*
 * Tests the button controls and the view animation helpers against the manual animation clock that
 * ControlsTest sets up. Each test builds a control and drives it through setters, named properties
 * or touch calls. It then moves the clock with advance and reads the model and presentation
 * values. Nothing is shared between tests except that clock, which TearDown finishes and puts back
 * in automatic mode.
 */
#include "ControlsTestKit.h"

#include "controls/AnimatableButton.h"
#include "controls/MaterialButton.h"
#include "controls/StyledButton.h"
#include "controls/ViewAnimations.h"
#include "platform/ui/view/LayerAnimation.h"
#include "platform/ui/view/ShapeLayer.h"

#include <QVariant>

#include <string>
#include <vector>

namespace {

using controlstest::sameColor;

class Buttons : public controlstest::ControlsTest {};

// A new button has neutral settings and no spring engine. Named properties then write straight
// into the same settings object that s refers to.
TEST_F(Buttons, AnimatableButtonStartsNeutralAndTakesSettingsByName) {
    AnimatableButton button(ui::Rect(0, 0, 120, 44));
    const AnimationSettings& s = button.animationSettings();
    EXPECT_FALSE(s.autostart || s.autohide || s.animateFrom);
    EXPECT_EQ(s.animation, "");
    EXPECT_EQ(s.curve, "");
    EXPECT_DOUBLE_EQ(s.force, 1);
    EXPECT_DOUBLE_EQ(s.duration, 0.7);
    EXPECT_DOUBLE_EQ(s.damping, 0.7);
    EXPECT_DOUBLE_EQ(s.velocity, 0.7);
    EXPECT_EQ(s.repeatCount, 1.0f);
    EXPECT_DOUBLE_EQ(s.scaleX, 1);
    EXPECT_DOUBLE_EQ(s.scaleY, 1);
    EXPECT_DOUBLE_EQ(s.opacity, 1);
    // The offsets, the rotation and the delay are all expected at zero, checked together as one
    // sum.
    EXPECT_DOUBLE_EQ(s.x + s.y + s.rotate + s.delay, 0);
    EXPECT_FALSE(button.hasSpring());

    // A scene sets the settings by name.
    EXPECT_TRUE(button.setProperty("animation", QString("pop")));
    EXPECT_TRUE(button.setProperty("force", 2.5));
    EXPECT_TRUE(button.setProperty("x", 12.0));
    EXPECT_TRUE(button.setProperty("autohide", true));
    EXPECT_EQ(s.animation, "pop");
    EXPECT_DOUBLE_EQ(s.force, 2.5);
    EXPECT_DOUBLE_EQ(s.x, 12);
    EXPECT_EQ(button.property("curve").toString(), "");

    // Once loaded, autohide hides it; the engine is made once and kept.
    button.setAlpha(0.8);
    // With autohide set by name above, awakeFromNib drops alpha from 0.8 to 0. The button named
    // shown, without autohide, keeps its 0.8.
    button.awakeFromNib();
    EXPECT_DOUBLE_EQ(button.alpha(), 0);
    // spring() creates the engine on first use. Its address staying the same after animate and
    // layoutSubviews shows neither call rebuilds it.
    SpringEngine* engine = &button.spring();
    button.animate();
    button.layoutSubviews();
    EXPECT_EQ(&button.spring(), engine);

    AnimatableButton shown;
    shown.setAlpha(0.8);
    shown.awakeFromNib();
    EXPECT_DOUBLE_EQ(shown.alpha(), 0.8);
}

// animateNext and animate set animateFrom, while animateTo and animateToNext clear it. Each of the
// two completions is counted once, so calls ends at 2.
TEST_F(Buttons, AnimateOperationsSetTheDirectionAndCallBackOnce) {
    AnimatableButton button(ui::Rect(0, 0, 120, 44));
    int calls = 0;
    button.animateNext([&] { ++calls; });
    EXPECT_TRUE(button.animateFrom());
    button.animateTo();
    EXPECT_FALSE(button.animateFrom());
    button.animate();
    EXPECT_TRUE(button.animateFrom());
    button.animateToNext([&] { ++calls; });
    EXPECT_FALSE(button.animateFrom());
    // 2000 ms is well past the 0.7 s default duration, so both runs have finished by then.
    advance(2000);
    EXPECT_EQ(calls, 2);
}

// The StyledButton properties start transparent and zero, while the layer keeps its own values
// (shadowRadius 3) until a setter copies one across.
TEST_F(Buttons, StyledButtonWritesEachSettingToTheLayer) {
    StyledButton button(ui::Rect(0, 0, 120, 44));
    const QColor layerBorder = button.layer().borderColor();
    EXPECT_TRUE(sameColor(button.borderColor(), QColor::fromRgbF(0, 0, 0, 0)));
    EXPECT_TRUE(sameColor(button.shadowColor(), QColor::fromRgbF(0, 0, 0, 0)));
    EXPECT_DOUBLE_EQ(button.borderWidth() + button.cornerRadius() + button.shadowRadius() + button.shadowOpacity() +
                         button.shadowOffsetY(),
                     0);
    EXPECT_EQ(button.layer().borderColor(), layerBorder);          // untouched until a setter runs
    EXPECT_DOUBLE_EQ(button.layer().shadowRadius(), 3);            // the layer's own default

    button.setCornerRadius(8);
    EXPECT_DOUBLE_EQ(button.layer().cornerRadius(), 8);
    EXPECT_DOUBLE_EQ(button.cornerRadius(), 8);
    // setShadowOffsetY replaces only the height of the layer's offset, so the width of 2 set
    // directly on the layer survives: (2, −3) becomes (2, 4).
    button.layer().setShadowOffset(ui::Size(2, -3));
    button.setShadowOffsetY(4);
    EXPECT_EQ(button.layer().shadowOffset(), ui::Size(2, 4));
    button.setShadowOpacity(0.1);
    EXPECT_DOUBLE_EQ(button.layer().shadowOpacity(), static_cast<double>(0.1f));  // single precision on the layer
    EXPECT_DOUBLE_EQ(button.shadowOpacity(), 0.1);                             // the full value on the property
    EXPECT_TRUE(button.setProperty("borderWidth", 1.5));
    EXPECT_TRUE(button.setProperty("borderColor", QColor(Qt::cyan)));
    EXPECT_DOUBLE_EQ(button.layer().borderWidth(), 1.5);
    EXPECT_EQ(button.layer().borderColor(), QColor(Qt::cyan));
}

TEST_F(Buttons, MaterialButtonDefaultsColoursAndCircle) {
    MaterialButton button(ui::Rect(0, 0, 200, 50));
    EXPECT_DOUBLE_EQ(button.animationDuration(), 0.6);
    EXPECT_DOUBLE_EQ(button.pulseDuration(), 0.2);
    EXPECT_EQ(button.materialColor().alpha(), 0);
    EXPECT_TRUE(sameColor(button.materialPressedColor(), QColor::fromRgbF(0.93f, 0.94f, 0.95f, 0.2f)));
    EXPECT_TRUE(button.pulseEnable());
    EXPECT_TRUE(button.touchLocationEnable());
    EXPECT_DOUBLE_EQ(button.materialEffectPercent(), 0.9);
    EXPECT_DOUBLE_EQ(button.materialBackgroundView().alpha(), 0);
    // The effect views live in the layer tree, not among the subviews.
    EXPECT_EQ(button.materialBackgroundView().layer().superlayer(), &button.layer());
    EXPECT_EQ(button.materialPressedView().layer().superlayer(), &button.materialBackgroundView().layer());
    EXPECT_TRUE(button.subviews().empty());
    // A circle 0.9 × 200 across, centred.
    EXPECT_EQ(button.materialPressedView().frame(), ui::Rect(10, -65, 180, 180));
    EXPECT_DOUBLE_EQ(button.materialPressedView().layer().cornerRadius(), 90);

    struct Darker { QColor given, expected; };
    // The expected pressed colours fit subtracting 0.05, 0.10 and 0.13 from red, green and blue,
    // stopping at 0, with alpha forced to 1. For example 0.02 goes to 0, 0.2 to 0.1 and 0.1 to 0.
    for (const Darker d : {Darker{QColor::fromRgbF(0.5f, 0.5f, 0.5f, 1), QColor::fromRgbF(0.45f, 0.40f, 0.37f, 1)},
                           Darker{QColor::fromRgbF(0.02f, 0.2f, 0.1f, 0.5f), QColor::fromRgbF(0, 0.1f, 0, 1)}}) {
        button.setMaterialColor(d.given);
        EXPECT_TRUE(sameColor(button.materialPressedColor(), d.expected));
        EXPECT_TRUE(sameColor(button.materialPressedView().backgroundColor(), d.expected));
        // The given colour itself stays as the background of both the button and its background
        // view.
        EXPECT_TRUE(sameColor(button.backgroundColor(), d.given));
        EXPECT_TRUE(sameColor(button.materialBackgroundView().backgroundColor(), d.given));
    }

    // A set value reads back multiplied by 1.1, whether set directly or by name: 1.0 gives 1.1, so
    // the circle is 1.1 × 200 = 220 wide, and 0.9 gives 0.99. The 0.9 default reads back unscaled.
    button.setMaterialEffectPercent(1.0);
    EXPECT_NEAR(button.materialEffectPercent(), 1.1, 1e-12);
    EXPECT_NEAR(button.materialPressedView().frame().width(), 220, 1e-9);
    EXPECT_TRUE(button.setProperty("materialEffectPercent", 0.9));
    EXPECT_NEAR(button.materialEffectPercent(), 0.99, 1e-12);
}

TEST_F(Buttons, MaterialPressShrinksGrowsTheCircleAndFadesTheBackground) {
    MaterialButton button(ui::Rect(0, 0, 200, 50));
    // A press shows the background at once and starts the circle at the touch point, scaled to
    // 0.6. After the 0.6 s animation duration the circle sits at the button's centre (100, 25) at
    // full size, and the button is held at 0.95.
    button.touchBegan(ui::Point(30, 20));
    EXPECT_DOUBLE_EQ(button.materialBackgroundView().alpha(), 1);
    EXPECT_EQ(button.materialPressedView().presentationFrame().center(), ui::Point(30, 20));
    EXPECT_DOUBLE_EQ(button.materialPressedView().presentationTransform().a, 0.6);
    EXPECT_NE(button.layer().animation("layerScaleSmallAnimation"), nullptr);
    advance(600);
    EXPECT_EQ(button.materialPressedView().presentationFrame().center(), ui::Point(100, 25));
    EXPECT_TRUE(button.materialPressedView().presentationTransform().isIdentity());
    EXPECT_DOUBLE_EQ(button.layer().transform().m11, 0.95);  // shrunk while the finger is down

    // Lifting the finger adds a spring scale animation. The background stays opaque for the first
    // 100 ms and is gone 800 ms after release; 3000 ms more lets the spring return to 1.
    button.touchEnded(ui::Point(40, 20));
    EXPECT_NE(button.layer().animation("layerScaleSpringAnimation"), nullptr);
    advance(100);
    EXPECT_DOUBLE_EQ(button.materialBackgroundView().presentationAlpha(), 1);
    advance(700);
    EXPECT_DOUBLE_EQ(button.materialBackgroundView().alpha(), 0);
    EXPECT_DOUBLE_EQ(button.materialBackgroundView().presentationAlpha(), 0);
    advance(3000);
    EXPECT_DOUBLE_EQ(button.layer().transform().m11, 1);  // sprung back

    // Dragging out springs nothing but scales back to 1; a cancel fades the background too.
    button.touchBegan(ui::Point(30, 20));
    // (300, 20) is outside the 200-wide button, so moving there swaps in the default scale
    // animation instead of a spring.
    button.touchMoved(ui::Point(300, 20));
    EXPECT_NE(button.layer().animation("layerScaleDefaultAnimation"), nullptr);
    button.touchCancelled();
    advance(1000);
    EXPECT_DOUBLE_EQ(button.materialBackgroundView().presentationAlpha(), 0);
    EXPECT_DOUBLE_EQ(button.layer().transform().m11, 1);
}

// With pulse off, no touch adds any layer animation, even when moving out and back in. The
// background still appears on press and fades within 1000 ms.
TEST_F(Buttons, MaterialWithoutPulseNeverScales) {
    MaterialButton button(ui::Rect(0, 0, 200, 50));
    button.setPulseEnable(false);
    button.touchBegan(ui::Point(30, 20));
    button.touchMoved(ui::Point(300, 20));
    button.touchMoved(ui::Point(30, 20));
    button.touchEnded(ui::Point(30, 20));
    EXPECT_TRUE(button.layer().animationKeys().empty());
    EXPECT_DOUBLE_EQ(button.materialBackgroundView().alpha(), 1);  // the effect still runs
    advance(1000);
    EXPECT_DOUBLE_EQ(button.materialBackgroundView().alpha(), 0);
}

TEST_F(Buttons, MaterialLayoutKeepsOrCentresTheCircle) {
    for (const bool follow : {true, false}) {
        MaterialButton button(ui::Rect(0, 0, 200, 50));
        button.setTouchLocationEnable(follow);
        button.touchBegan(ui::Point(30, 20));
        button.touchCancelled();
        button.materialPressedView().setCenter(ui::Point(30, 20));
        // The new size triggers layout. Following the touch keeps the circle at (30, 20);
        // otherwise it is centred at (50, 20) in 100 × 40. Either way the width is 0.9 × 100 = 90.
        button.setFrame(ui::Rect(0, 0, 100, 40));  // a size change lays the button out
        const ui::Point centre = button.materialPressedView().center();
        EXPECT_EQ(centre, follow ? ui::Point(30, 20) : ui::Point(50, 20)) << follow;
        EXPECT_DOUBLE_EQ(button.materialPressedView().frame().width(), 90) << follow;
        // The background follows the bounds, masked to the rounded rectangle.
        EXPECT_EQ(button.materialBackgroundView().frame(), ui::Rect(0, 0, 100, 40));
        ASSERT_NE(button.materialBackgroundView().layer().mask(), nullptr);
        EXPECT_EQ(button.materialBackgroundView().layer().mask()->path.boundingRect(), QRectF(0, 0, 100, 40));
    }
}

TEST_F(Buttons, ViewAnimationsUseTheirCurves) {
    ui::View view(ui::Rect(0, 0, 10, 10));
    // Starts alpha at 0 and animates it to 1 over 1 s, samples the presentation alpha at 500 ms,
    // then runs 600 ms more so the animation ends before the next case starts.
    auto alphaHalfway = [&](auto run) {
        view.setAlpha(0);
        run([&] { view.setAlpha(1); });
        advance(500);
        const double halfway = view.presentationAlpha();
        advance(600);
        return halfway;
    };
    EXPECT_NEAR(alphaHalfway([](auto a) { ViewAnimations::animateLinear(1, a); }), 0.5, 1e-9);
    EXPECT_NEAR(alphaHalfway([](auto a) { ViewAnimations::animateEaseInOut(1, a); }), 0.5, 1e-9);
    EXPECT_LT(alphaHalfway([](auto a) { ViewAnimations::animateEaseIn(1, a); }), 0.4);
    EXPECT_GT(alphaHalfway([](auto a) { ViewAnimations::animateEaseOut(1, a); }), 0.6);
    EXPECT_GT(alphaHalfway([](auto a) { ViewAnimations::animateSpring(1, a); }), 0.6);
    // With a 0.6 s delay nothing has moved at 500 ms, so the sampled alpha is still exactly 0.
    EXPECT_DOUBLE_EQ(alphaHalfway([](auto a) { ViewAnimations::animateSpringWithDelay(1, 0.6, a); }), 0);
    std::vector<bool> flags;
    // A 0.5 s animation is finished within 600 ms, so its completion has run once, with true.
    ViewAnimations::animateSpringWithCompletion(0.5, [&] { view.setAlpha(0.5); }, [&](bool f) { flags.push_back(f); });
    advance(600);
    EXPECT_EQ(flags, std::vector<bool>{true});
}

}  // namespace
