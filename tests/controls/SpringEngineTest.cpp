/*
 * Tests the spring engine behind AnimatableButton, covering three areas: how each named preset
 * rewrites the button's animation settings or adds layer animations, how curve names map to timing
 * functions and view options, and how whole runs behave as time moves on. Every test builds a
 * fresh 100 by 40 button, sets its settings through the button, and then calls either the engine's
 * applyPreset directly or one of the button's run methods. The run tests step time with advance
 * and read presentation values to see where a run stands. The autostart tests change the shared
 * application's state, so the fixture saves that state and restores it around each test.
 */
#include "ControlsTestKit.h"

#include "controls/AnimatableButton.h"
#include "controls/SpringEngine.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/view/LayerAnimation.h"
#include "platform/ui/view/ViewAnimationOptions.h"

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace {

using Name = ui::MediaTimingFunction::Name;

// Fixture that keeps the shared application's state unchanged across tests, because some tests set
// it to active or background and a later test would otherwise inherit that state.
class SpringEngineTest : public controlstest::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        // The state is read after the base set-up, so TearDown restores whatever state the kit
        // left in place.
        savedState_ = ui::Application::shared().applicationState();
    }
    void TearDown() override {
        ui::Application::shared().setApplicationState(savedState_);
        ControlsTest::TearDown();
    }
    // The 100-point width matters to the flip test, where the perspective term is derived from the
    // view's width.
    std::unique_ptr<AnimatableButton> makeButton() {
        return std::make_unique<AnimatableButton>(ui::Rect(0, 0, 100, 40));
    }

private:
    // This default is always overwritten in SetUp before any test reads it.
    ui::Application::State savedState_ = ui::Application::State::inactive;
};

// ---- presets -------------------------------------------------------------------------------

struct OffsetCase {
    // The name passed to setAnimation; the remaining fields are the settings expected after
    // applyPreset.
    const char* preset;
    // Set before the preset is applied. For example, slideLeft with force 2 expects x 600, and
    // slideRight with force 0.5 expects -150.
    double force;
    double x, y, scaleX, scaleY, rotate, opacity;
    bool animateFrom;  // after the preset, when the run started with true
};

// Each offset preset only writes settings: every case expects alpha 0.99 and no layer animations.
// The case column animateFrom shows which presets turn the direction round; fadeOut, zoomOut and
// fall expect false.
TEST_F(SpringEngineTest, OffsetPresetsWriteTheirSettings) {
    // The 15-degree rotation of "fall", in radians, as the preset is expected to store it.
    const double fall = 15 * std::numbers::pi / 180;
    const std::vector<OffsetCase> cases{
        {"slideLeft", 2, 600, 0, 1, 1, 0, 1, true},
        {"slideRight", 0.5, -150, 0, 1, 1, 0, 1, true},
        {"slideDown", 1, 0, -300, 1, 1, 0, 1, true},
        {"slideUp", 1, 0, 300, 1, 1, 0, 1, true},
        {"squeezeLeft", 2, 300, 0, 6, 1, 0, 1, true},
        {"squeezeRight", 1, -300, 0, 3, 1, 0, 1, true},
        {"squeezeDown", 1, 0, -300, 1, 3, 0, 1, true},
        {"squeezeUp", 0.5, 0, 300, 1, 1.5, 0, 1, true},
        {"fadeIn", 1, 0, 0, 1, 1, 0, 0, true},
        {"fadeOut", 1, 0, 0, 1, 1, 0, 0, false},
        {"fadeInLeft", 1, 300, 0, 1, 1, 0, 0, true},
        {"fadeInRight", 1, -300, 0, 1, 1, 0, 0, true},
        {"fadeInDown", 1, 0, -300, 1, 1, 0, 0, true},
        {"fadeInUp", 2, 0, 600, 1, 1, 0, 0, true},
        {"zoomIn", 1, 0, 0, 2, 2, 0, 0, true},
        {"zoomOut", 1.5, 0, 0, 3, 3, 0, 0, false},
        {"fall", 1, 0, 600, 1, 1, fall, 1, false},
    };
    for (const auto& c : cases) {
        auto button = makeButton();
        button->setAnimation(c.preset);
        button->setForce(c.force);
        // Forced to true before every preset, so a false result can only come from the preset
        // itself.
        button->animationSettings().animateFrom = true;
        button->spring().applyPreset();
        const AnimationSettings& s = button->animationSettings();
        EXPECT_DOUBLE_EQ(s.x, c.x) << c.preset;
        EXPECT_DOUBLE_EQ(s.y, c.y) << c.preset;
        EXPECT_DOUBLE_EQ(s.scaleX, c.scaleX) << c.preset;
        EXPECT_DOUBLE_EQ(s.scaleY, c.scaleY) << c.preset;
        // The tolerance allows for rounding in the radian value of the rotation; the other fields
        // are compared exactly.
        EXPECT_NEAR(s.rotate, c.rotate, 1e-15) << c.preset;
        EXPECT_DOUBLE_EQ(s.opacity, c.opacity) << c.preset;
        EXPECT_EQ(s.animateFrom, c.animateFrom) << c.preset;
        // 0.99 is also the value that unknown names leave behind, so every preset sets the alpha.
        EXPECT_DOUBLE_EQ(button->alpha(), 0.99) << c.preset;
        EXPECT_TRUE(button->layer().animationKeys().empty()) << c.preset;
    }
}

// One expected layer animation. Presets that add two animations, such as morph, squeeze and
// wobble, get one row per key.
struct LayerCase {
    const char* preset;
    // The key under which the animation is stored on the layer; it is used to fetch the animation
    // back.
    const char* key;
    const char* keyPath;
    std::vector<double> values;  // keyframes, or from and to of a basic animation
    // Whether the animation carries a timing function. When it does, that function must be the one
    // for the button's curve.
    bool timed;
    float repeatCount;           // 0: none set
    bool additive;
    bool autoreverses;
};

// Every case runs with force 2, repeat count 3, duration 1.5, delay 0.25 and curve easeInQuad. The
// expected values are therefore for those settings, for example shake's position.x keyframes 0,
// 60, -60, 60, 0.
TEST_F(SpringEngineTest, LayerPresetsAddTheirAnimations) {
    const std::vector<LayerCase> cases{
        {"fadeOutIn", "fade", "opacity", {1, 0}, true, 0, false, true},
        {"shake", "shake", "position.x", {0, 60, -60, 60, 0}, true, 3, true, false},
        {"pop", "pop", "transform.scale", {0, 0.4, -0.4, 0.4, 0}, true, 3, true, false},
        {"morph", "morphX", "transform.scale.x", {1, 2.6, 0.7, 2.6, 1}, true, 3, false, false},
        {"morph", "morphY", "transform.scale.y", {1, 0.7, 2.6, 0.7, 1}, true, 3, false, false},
        {"squeeze", "morphX", "transform.scale.x", {1, 3, 0.5, 3, 1}, true, 3, false, false},
        {"squeeze", "morphY", "transform.scale.y", {1, 0.5, 1, 0.5, 1}, true, 3, false, false},
        {"flash", "flash", "opacity", {1, 0}, false, 6, false, true},
        {"wobble", "wobble", "transform.rotation", {0, 0.6, -0.6, 0.6, 0}, false, 0, true, false},
        {"wobble", "x", "position.x", {0, 60, -60, 60, 0}, true, 3, true, false},
        {"swing", "swing", "transform.rotation", {0, 0.6, -0.6, 0.6, 0}, false, 0, true, false},
    };
    for (const auto& c : cases) {
        auto button = makeButton();
        button->setAnimation(c.preset);
        button->setForce(2);
        button->setRepeatCount(3);
        button->setDuration(1.5);
        button->setDelay(0.25);
        button->setCurve("easeInQuad");
        // Read before the preset so that beginTime can be checked as this time plus the 0.25
        // delay. The exact comparison holds only if the media time does not move during
        // applyPreset.
        const double before = ui::mediaTime();
        button->spring().applyPreset();
        const ui::LayerAnimation* a = button->layer().animation(c.key);
        ASSERT_NE(a, nullptr) << c.preset << " " << c.key;
        EXPECT_EQ(a->keyPath, c.keyPath) << c.preset;
        EXPECT_DOUBLE_EQ(a->duration, 1.5) << c.preset;
        EXPECT_DOUBLE_EQ(a->beginTime, before + 0.25) << c.preset;
        EXPECT_EQ(a->repeatCount, c.repeatCount) << c.preset;
        EXPECT_EQ(a->additive, c.additive) << c.preset;
        EXPECT_EQ(a->autoreverses, c.autoreverses) << c.preset;
        EXPECT_EQ(a->timingFunction.has_value(), c.timed) << c.preset;
        if (c.timed) {
            EXPECT_EQ(*a->timingFunction, button->spring().timingFunction("easeInQuad")) << c.preset;
        }
        std::vector<double> values;
        // Keyframe animations give their values from the values list and must also carry the fixed
        // key times below; basic animations give their from and to values.
        if (const auto* k = dynamic_cast<const ui::KeyframeAnimation*>(a)) {
            for (const auto& v : k->values) values.push_back(std::get<double>(v));
            EXPECT_EQ(k->keyTimes, (std::vector<double>{0, 0.2, 0.4, 0.6, 0.8, 1})) << c.preset;
        } else if (const auto* b = dynamic_cast<const ui::BasicAnimation*>(a)) {
            values = {std::get<double>(*b->fromValue), std::get<double>(*b->toValue)};
        }
        ASSERT_EQ(values.size(), c.values.size()) << c.preset;
        // The values are compared with a tolerance because they are computed from force.
        for (std::size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(values[i], c.values[i], 1e-12) << c.preset << " " << i;
        // A layer preset writes no offsets and keeps the direction.
        EXPECT_DOUBLE_EQ(button->animationSettings().x, 0) << c.preset;
    }
}

// flipX resets rotate to 0 and scaleX to 1 before it adds its "3d" animation of the whole
// transform. That animation runs from the identity to a perspective matrix concatenated with a
// half turn about the y axis.
TEST_F(SpringEngineTest, FlipsTurnInPerspectiveUnderOneKey) {
    auto button = makeButton();  // 100 wide: m34 = -1/100 * 0.5
    button->setRotate(1);
    button->setScaleX(2);
    button->setAnimation("flipX");
    button->spring().applyPreset();
    EXPECT_DOUBLE_EQ(button->rotate(), 0);
    EXPECT_DOUBLE_EQ(button->scaleX(), 1);
    const auto* flip = dynamic_cast<const ui::BasicAnimation*>(button->layer().animation("3d"));
    ASSERT_NE(flip, nullptr);
    EXPECT_EQ(flip->keyPath, "transform");
    EXPECT_TRUE(std::get<ui::Transform3D>(*flip->fromValue).isIdentity());
    ui::Transform3D perspective;
    // -1/100 × 0.5 for the 100-point-wide button.
    perspective.m34 = -0.005;
    const auto expected = ui::Transform3D::concat(perspective, ui::Transform3D::makeRotation(std::numbers::pi, 0, 1, 0));
    EXPECT_TRUE(std::get<ui::Transform3D>(*flip->toValue).isClose(expected));
    // A half turn about y negates the x axis, so m11 ends at -1.
    EXPECT_NEAR(std::get<ui::Transform3D>(*flip->toValue).m11, -1, 1e-12);

    // The rotation is set again so the check after flipY shows that flipY leaves it alone.
    button->setRotate(1);
    button->setAnimation("flipY");
    button->spring().applyPreset();
    EXPECT_DOUBLE_EQ(button->rotate(), 1);  // flipY writes no setting
    EXPECT_EQ(button->layer().animationKeys(), std::vector<std::string>{"3d"});  // the second replaces the first
    flip = dynamic_cast<const ui::BasicAnimation*>(button->layer().animation("3d"));
    EXPECT_NEAR(std::get<ui::Transform3D>(*flip->toValue).m22, -1, 1e-12);  // about the x axis
}

// Preset names match only exactly: a different case, a leading space or a suffix all count as
// unknown. An unknown name only sets the alpha to 0.99 and adds nothing.
TEST_F(SpringEngineTest, UnknownPresetNamesOnlyTouchTheAlpha) {
    for (const char* name : {"", "SlideLeft", " slideLeft", "slideleft", "slideLeftX"}) {
        auto button = makeButton();
        button->setAnimation(name);
        button->spring().applyPreset();
        EXPECT_DOUBLE_EQ(button->alpha(), 0.99) << name;
        EXPECT_DOUBLE_EQ(button->offsetX(), 0) << name;
        EXPECT_TRUE(button->layer().animationKeys().empty()) << name;
    }
    // Every preset's raw value maps back to the same preset, so the name table and the enumeration
    // agree.
    for (int i = 0; i < SpringEngine::presetCount; ++i) {
        const auto preset = static_cast<SpringEngine::AnimationPreset>(i);
        EXPECT_EQ(SpringEngine::preset(SpringEngine::rawValue(preset)), preset);
    }
}

// ---- curves --------------------------------------------------------------------------------

TEST_F(SpringEngineTest, EveryCurveHasItsTimingFunction) {
    // The curve tests use the engine of a single button, because the spring curve reads the
    // button's force at call time.
    auto button = makeButton();
    SpringEngine& engine = button->spring();
    struct Named { const char* curve; Name name; };
    // The four built-in curve names map to named functions. Any other string that is not a known
    // curve, including a different case or an empty string, gives the default timing function.
    for (const Named n : {Named{"easeIn", Name::easeIn}, Named{"easeOut", Name::easeOut},
                          Named{"easeInOut", Name::easeInEaseOut}, Named{"linear", Name::linear},
                          Named{"EaseIn", Name::defaultTiming}, Named{" easeIn", Name::defaultTiming},
                          Named{"", Name::defaultTiming}})
        EXPECT_EQ(engine.timingFunction(n.curve).name(), n.name) << n.curve;

    // Curves given by two cubic Bezier control points, stored as x1, y1, x2, y2 in single
    // precision.
    struct Bezier { const char* curve; std::array<float, 4> points; };
    const std::vector<Bezier> beziers{
        {"easeInSine", {0.47f, 0, 0.745f, 0.715f}},       {"easeOutSine", {0.39f, 0.575f, 0.565f, 1}},
        {"easeInOutSine", {0.445f, 0.05f, 0.55f, 0.95f}}, {"easeInQuad", {0.55f, 0.085f, 0.68f, 0.53f}},
        {"easeOutQuad", {0.25f, 0.46f, 0.45f, 0.94f}},    {"easeInOutQuad", {0.455f, 0.03f, 0.515f, 0.955f}},
        {"easeInCubic", {0.55f, 0.055f, 0.675f, 0.19f}},  {"easeOutCubic", {0.215f, 0.61f, 0.355f, 1}},
        {"easeInOutCubic", {0.645f, 0.045f, 0.355f, 1}},  {"easeInQuart", {0.895f, 0.03f, 0.685f, 0.22f}},
        {"easeOutQuart", {0.165f, 0.84f, 0.44f, 1}},      {"easeInOutQuart", {0.77f, 0, 0.175f, 1}},
        {"easeInQuint", {0.755f, 0.05f, 0.855f, 0.06f}},  {"easeOutQuint", {0.23f, 1, 0.32f, 1}},
        {"easeInOutQuint", {0.86f, 0, 0.07f, 1}},         {"easeInExpo", {0.95f, 0.05f, 0.795f, 0.035f}},
        {"easeOutExpo", {0.19f, 1, 0.22f, 1}},            {"easeInOutExpo", {1, 0, 0, 1}},
        {"easeInCirc", {0.6f, 0.04f, 0.98f, 0.335f}},     {"easeOutCirc", {0.075f, 0.82f, 0.165f, 1}},
        {"easeInOutCirc", {0.785f, 0.135f, 0.15f, 0.86f}}, {"easeInBack", {0.6f, -0.28f, 0.735f, 0.045f}},
        {"easeOutBack", {0.175f, 0.885f, 0.32f, 1.275f}}, {"easeInOutBack", {0.68f, -0.55f, 0.265f, 1.55f}},
    };
    for (const auto& b : beziers) {
        const auto f = engine.timingFunction(b.curve);
        // Bezier curves carry no name, only their points.
        EXPECT_FALSE(f.name().has_value()) << b.curve;
        EXPECT_EQ(f.points(), b.points) << b.curve;
        // Each curve keeps its ends and moves between them.
        EXPECT_DOUBLE_EQ(f.valueAt(0), 0) << b.curve;
        EXPECT_DOUBLE_EQ(f.valueAt(1), 1) << b.curve;
        // The value at a quarter differs from 0.25, so none of these curves is linear.
        EXPECT_NE(f.valueAt(0.25), 0.25) << b.curve;
    }
    // The back curves leave 0..1 on the way.
    EXPECT_LT(engine.timingFunction("easeInBack").valueAt(0.2), 0);
    EXPECT_GT(engine.timingFunction("easeOutBack").valueAt(0.8), 1);

    // The spring curve follows the force of the moment, in single precision.
    struct SpringCase { double force; float lift; };
    // The expected lift rises with force, from 1.1 at force 0 to 2.1 at force 3. It is written as
    // a float literal because the points are single precision.
    for (const SpringCase c : {SpringCase{1, 1.4333334f}, SpringCase{3, 2.1f}, SpringCase{0, 1.1f}}) {
        button->setForce(c.force);
        EXPECT_EQ(engine.timingFunction("spring").points(), (std::array<float, 4>{0.5f, c.lift, 1, 1})) << c.force;
    }

    namespace option = ui::viewAnimationOption;
    // Only easeIn, easeOut and easeInOut have their own view option; every other name, including
    // the spring and the Bezier curves, falls back to linear.
    EXPECT_EQ(SpringEngine::curveOption("easeIn"), option::curveEaseIn);
    EXPECT_EQ(SpringEngine::curveOption("easeOut"), option::curveEaseOut);
    EXPECT_EQ(SpringEngine::curveOption("easeInOut"), option::curveEaseInOut);
    for (const char* other : {"easeOutQuad", "easeInOutBack", "spring", "linear", "", "EaseOut"})
        EXPECT_EQ(SpringEngine::curveOption(other), option::curveLinear) << other;
}

// ---- runs ----------------------------------------------------------------------------------

TEST_F(SpringEngineTest, SlideLeftComesFromTheRightAndTheSettingsReturnToNeutral) {
    // A slideLeft run with force 1 and extra settings checks both the path of the run and which
    // settings are reset when it ends.
    auto button = makeButton();
    button->setAnimation("slideLeft");
    button->setCurve("easeOut");
    button->setForce(1);
    button->setDamping(0.9);
    button->setRepeatCount(4);
    button->animate();
    EXPECT_TRUE(button->animateFrom());
    // Preset x 300 with animateFrom true: the presentation starts at the offset and moves toward
    // the identity model transform.
    EXPECT_DOUBLE_EQ(button->presentationTransform().tx, 300);  // starts 300 points to the right
    EXPECT_DOUBLE_EQ(button->presentationAlpha(), 1);          // opacity 1: fully shown
    EXPECT_TRUE(button->transform().isIdentity());             // heading for its natural place
    advance(350);
    const double midway = button->presentationTransform().tx;
    // The lower bound lies below zero so that a spring that passes its destination still counts as
    // midway.
    EXPECT_GT(midway, -30);
    EXPECT_LT(midway, 300);
    EXPECT_EQ(button->animation(), "slideLeft");  // the settings hold until the end
    // 750 ms in all, enough for the 0.7-second default duration to end.
    advance(400);
    EXPECT_TRUE(button->presentationTransform().isIdentity());
    EXPECT_DOUBLE_EQ(button->presentationAlpha(), 1);
    const AnimationSettings& s = button->animationSettings();
    EXPECT_EQ(s.animation, "");
    EXPECT_DOUBLE_EQ(s.x, 0);
    // Damping 0.9 and repeat count 4 were set before the run, yet both come back to their
    // defaults.
    EXPECT_DOUBLE_EQ(s.damping, 0.7);
    EXPECT_DOUBLE_EQ(s.velocity, 0.7);
    EXPECT_DOUBLE_EQ(s.duration, 0.7);
    EXPECT_DOUBLE_EQ(s.delay, 0);
    EXPECT_EQ(s.repeatCount, 1.0f);
    EXPECT_DOUBLE_EQ(s.opacity, 1);
    EXPECT_DOUBLE_EQ(s.scaleX, 1);
    // Force and curve keep their values.
    EXPECT_DOUBLE_EQ(s.force, 1);
    EXPECT_EQ(s.curve, "easeOut");
}

// animateToNext runs with animateFrom false. The model transform jumps to the offset while the
// presentation starts where the view is.
TEST_F(SpringEngineTest, AnimateToLeavesTheViewInTheOffsetStateWithTheCompletionBeforeTheReset) {
    auto button = makeButton();
    button->setOffsetX(100);
    int calls = 0;
    double xSeenByCompletion = -1;
    button->animateToNext([&] {
        ++calls;
        xSeenByCompletion = button->offsetX();
    });
    EXPECT_FALSE(button->animateFrom());
    EXPECT_DOUBLE_EQ(button->presentationTransform().tx, 0);  // from where it is
    EXPECT_DOUBLE_EQ(button->transform().tx, 100);
    // 800 ms lets the default run finish, so the completion has fired.
    advance(800);
    EXPECT_EQ(calls, 1);
    EXPECT_DOUBLE_EQ(xSeenByCompletion, 100);  // the completion runs before the reset
    EXPECT_DOUBLE_EQ(button->offsetX(), 0);
    EXPECT_DOUBLE_EQ(button->presentationTransform().tx, 100);  // the view stays displaced
    // A further second of time adds no call, so the completion fires exactly once.
    advance(1000);
    EXPECT_EQ(calls, 1);
}

// squeezeLeft with force 2 stores x 300 and scaleX 6, as in the offset table.
TEST_F(SpringEngineTest, SqueezeScalesTheOffsetToo) {
    auto button = makeButton();
    button->setAnimation("squeezeLeft");
    button->setForce(2);
    button->animate();
    // Rotation, then translation, then scale: the 300-point offset is scaled by 3 × force.
    EXPECT_DOUBLE_EQ(button->presentationTransform().tx, 1800);
    // Scale 6 is 3 × force 2, and it multiplies the 300-point offset to give the 1800 above.
    EXPECT_DOUBLE_EQ(button->presentationTransform().a, 6);
}

// fall and fadeOut are run forward in time and end at their offset state instead of returning to
// the identity.
TEST_F(SpringEngineTest, FallAndFadeOutEndInTheirOffsetState) {
    auto button = makeButton();
    button->setAnimation("fall");
    button->animate();  // the preset turns the direction round
    advance(800);
    const auto t = button->presentationTransform();
    // Rotation first, then the 600-point drop: the end state is the concatenation of the two.
    EXPECT_TRUE(t.isClose(ui::AffineTransform::concat(ui::AffineTransform::makeRotation(15 * std::numbers::pi / 180),
                                                      ui::AffineTransform::makeTranslation(0, 600)),
                          1e-9));
    EXPECT_DOUBLE_EQ(button->presentationAlpha(), 1);  // "fall" leaves the opacity alone

    auto fading = makeButton();
    fading->setAnimation("fadeOut");
    fading->animate();
    advance(800);
    // fadeOut stores opacity 0, and the view stays hidden after the run.
    EXPECT_DOUBLE_EQ(fading->presentationAlpha(), 0);
}

// With the application active, the first layout pass starts the autostart run and clears the
// layout flag, so a later pass starts nothing.
TEST_F(SpringEngineTest, AutostartRunsOnceOnTheFirstLayoutWhileActive) {
    ui::Application::shared().setApplicationState(ui::Application::State::active);
    auto button = makeButton();
    button->setAutostart(true);
    button->setAnimation("fadeIn");
    button->layoutSubviews();
    EXPECT_FALSE(button->spring().shouldAnimateInLayoutSubviews());
    EXPECT_DOUBLE_EQ(button->presentationAlpha(), 0);  // invisible, then animating in
    // The model alpha is already at its final value of 1 while the presentation starts from 0.
    EXPECT_DOUBLE_EQ(button->alpha(), 1);
    advance(800);
    EXPECT_DOUBLE_EQ(button->presentationAlpha(), 1);
    button->setAnimation("fadeIn");
    button->layoutSubviews();  // a second pass starts nothing
    EXPECT_DOUBLE_EQ(button->presentationAlpha(), 1);
    // No second run took place, so the animation name set again was never reset.
    EXPECT_EQ(button->animation(), "fadeIn");
}

// In the background, layout only marks the run for later; nothing about the view changes until the
// become-active notification is posted.
TEST_F(SpringEngineTest, AutostartWaitsForTheApplicationToBecomeActive) {
    ui::Application::shared().setApplicationState(ui::Application::State::background);
    auto button = makeButton();
    button->setAutostart(true);
    button->setAnimation("slideUp");
    button->layoutSubviews();
    EXPECT_TRUE(button->spring().shouldAnimateAfterActive());
    EXPECT_DOUBLE_EQ(button->alpha(), 1);
    EXPECT_TRUE(button->transform().isIdentity());
    EXPECT_EQ(button->animation(), "slideUp");

    NotificationCenter::defaultCenter().post(SpringEngine::didBecomeActiveNotificationName);
    EXPECT_FALSE(button->spring().shouldAnimateAfterActive());
    // slideUp with the default force starts 300 points down, as in the offset table, so a non-zero
    // ty shows the run has begun.
    EXPECT_DOUBLE_EQ(button->presentationTransform().ty, 300);  // running
    advance(800);
    EXPECT_TRUE(button->presentationTransform().isIdentity());
    button->setAnimation("slideUp");
    // The second notification finds the flag already cleared, so nothing starts.
    NotificationCenter::defaultCenter().post(SpringEngine::didBecomeActiveNotificationName);
    EXPECT_TRUE(button->presentationTransform().isIdentity());  // later notifications do nothing

    // Without autostart, neither layout nor notification starts anything.
    auto still = makeButton();
    // The button without autostart keeps its animation name because no run ever resets it.
    still->setAnimation("slideUp");
    still->layoutSubviews();
    NotificationCenter::defaultCenter().post(SpringEngine::didBecomeActiveNotificationName);
    EXPECT_TRUE(still->presentationTransform().isIdentity());
    EXPECT_EQ(still->animation(), "slideUp");
}

// The engine is destroyed while its run is still waiting out a 0.5-second delay. The completion
// still fires, but nothing writes the settings back.
TEST_F(SpringEngineTest, ARunOutlivingItsEngineStillCallsBackButResetsNothing) {
    // The smallest Animatable: the engine reaches only the settings and the view; the run methods
    // are empty and never used here.
    class Bare : public Animatable {
    public:
        AnimationSettings settings;
        ui::View view{ui::Rect(0, 0, 50, 50)};
        AnimationSettings& animationSettings() override { return settings; }
        ui::View& animatedView() override { return view; }
        void animate() override {}
        void animateNext(std::function<void()>) override {}
        void animateTo() override {}
        void animateToNext(std::function<void()>) override {}
    } bare;
    bare.settings.x = 40;
    bare.settings.delay = 0.5;
    int calls = 0;
    {
        SpringEngine engine(bare);
        engine.animateToNext([&] { ++calls; });
    }
    // Two seconds covers the delay and the run.
    advance(2000);
    EXPECT_EQ(calls, 1);
    EXPECT_DOUBLE_EQ(bare.settings.x, 40);  // no reset
    // The animations block ran when the run started, while the engine was there.
    EXPECT_DOUBLE_EQ(bare.view.transform().tx, 40);
    EXPECT_DOUBLE_EQ(bare.view.presentationTransform().tx, 40);
}

}  // namespace
