/*
 * Tests the UI layer model: 2D and 3D transform math, timing curves, layer animations and spring
 * view animations, control touch tracking, and how a layer tree renders. Each animation test
 * creates a testkit::ManualClock first and moves time only through its advance calls, so each
 * progress value is read at an exact time. Rendering tests draw with ui::renderToImage and check
 * single pixel colours.
 */
#include "UiScopes.h"

#include "platform/ui/core/AffineTransform.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/view/LayerAnimation.h"
#include "platform/ui/core/MediaTimingFunction.h"
#include "platform/ui/controllers/Render.h"
#include "platform/ui/view/ShapeLayer.h"
#include "platform/ui/view/SpringViewAnimation.h"
#include "platform/ui/core/Transform3D.h"
#include "platform/ui/view/View.h"
#include "platform/ui/view/ViewAnimationOptions.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using std::chrono::milliseconds;

TEST(Transforms, AffineConcatAppliesTheFirstTransformFirst) {
    // Rotate a quarter turn, then move by (10, 0), then scale by 2: (1, 0) -> (0, 1) -> (10, 1) -> (20, 2).
    const auto rotate = ui::AffineTransform::makeRotation(std::numbers::pi / 2);
    const auto move = ui::AffineTransform::makeTranslation(10, 0);
    const auto scale = ui::AffineTransform::makeScale(2, 2);
    // Matrix products are associative, so nesting the second concat still applies rotate, then
    // move, then scale.
    const auto t = ui::AffineTransform::concat(rotate, ui::AffineTransform::concat(move, scale));
    const ui::Point p = t.apply(ui::Point(1, 0));
    EXPECT_NEAR(p.x(), 20, 1e-9);
    EXPECT_NEAR(p.y(), 2, 1e-9);
    // Qt's transform maps the same way.
    const QPointF q = t.toQt().map(QPointF(1, 0));
    EXPECT_NEAR(q.x(), 20, 1e-9);
    EXPECT_NEAR(q.y(), 2, 1e-9);
    // Moving by 10 and then by -10 cancels out, so the product must report itself as the identity.
    EXPECT_TRUE(ui::AffineTransform::concat(move, ui::AffineTransform::makeTranslation(-10, 0)).isIdentity());
}

TEST(Transforms, RotationsAndPerspectiveIn3D) {
    EXPECT_TRUE(ui::Transform3D::makeRotation(1.0, 0, 0, 0).isIdentity());  // no axis, no turn
    const auto halfTurnY = ui::Transform3D::makeRotation(std::numbers::pi, 0, 1, 0);
    // For a half turn about y, cos(pi) = -1 lands on m11 and m33, while the y axis stays
    // unchanged, so m22 stays 1.
    EXPECT_NEAR(halfTurnY.m11, -1, 1e-12);
    EXPECT_NEAR(halfTurnY.m33, -1, 1e-12);
    EXPECT_NEAR(halfTurnY.m22, 1, 1e-12);
    ui::Transform3D perspective;
    // A nonzero m34, here -0.0025, makes mapped x depend on the depth a rotation gives each point,
    // so points mirrored about the axis map to different distances.
    perspective.m34 = (-1.0 / 200) * 0.5;
    // A quarter turn about y in perspective: the right half comes forward, the left goes back.
    const auto turned = ui::Transform3D::concat(ui::Transform3D::makeRotation(0.3, 0, 1, 0), perspective);
    const QPointF right = turned.toQt().map(QPointF(100, 0));
    const QPointF left = turned.toQt().map(QPointF(-100, 0));
    EXPECT_GT(std::abs(right.x()), 0);
    EXPECT_NE(std::abs(right.x()), std::abs(left.x()));  // perspective: the two halves differ
    // isClose allows for rounding, so concatenating with the identity must return the same matrix.
    EXPECT_TRUE(ui::Transform3D::concat(ui::Transform3D::identity(), halfTurnY).isClose(halfTurnY));
}

TEST(TimingFunctions, NamedAndCustomCurves) {
    using Name = ui::MediaTimingFunction::Name;
    const auto linear = ui::MediaTimingFunction::named(Name::linear);
    // A linear curve maps each time to itself.
    EXPECT_NEAR(linear.valueAt(0.3), 0.3, 1e-6);
    const auto easeIn = ui::MediaTimingFunction::named(Name::easeIn);
    const auto easeOut = ui::MediaTimingFunction::named(Name::easeOut);
    EXPECT_LT(easeIn.valueAt(0.5), 0.5);
    EXPECT_GT(easeOut.valueAt(0.5), 0.5);
    // The ease-in-ease-out curve is symmetric, so its midpoint stays at 0.5.
    EXPECT_NEAR(ui::MediaTimingFunction::named(Name::easeInEaseOut).valueAt(0.5), 0.5, 1e-6);
    EXPECT_EQ(easeIn.name(), Name::easeIn);
    const auto custom = ui::MediaTimingFunction::controlPoints(0.68f, -0.55f, 0.265f, 1.55f);
    EXPECT_FALSE(custom.name().has_value());
    // y outside 0..1 makes the curve dip below the start and overshoot the end.
    double lowest = 1, highest = 0;
    // The loop samples 101 times from 0 to 1 in steps of 0.01. lowest starts at 1 and highest at
    // 0, so the samples decide both.
    for (int i = 0; i <= 100; ++i) {
        lowest = std::min(lowest, custom.valueAt(i / 100.0));
        highest = std::max(highest, custom.valueAt(i / 100.0));
    }
    EXPECT_LT(lowest, -0.05);
    EXPECT_GT(highest, 1.05);
    // Whatever the control points, the curve's ends are fixed exactly at 0 and 1.
    EXPECT_DOUBLE_EQ(custom.valueAt(0), 0);
    EXPECT_DOUBLE_EQ(custom.valueAt(1), 1);
}

TEST(LayerAnimations, KeyframesAdditiveOffsetsRepeatAndReplacement) {
    testkit::ManualClock manual;
    ui::View view(ui::Rect(0, 0, 100, 40));
    ui::KeyframeAnimation shake("position.x");
    shake.values = {0.0, 30.0, -30.0, 30.0, 0.0};
    shake.keyTimes = {0, 0.2, 0.4, 0.6, 0.8, 1};  // six times for five values: spread evenly
    shake.duration = 1;
    shake.additive = true;
    // Two passes of 1 s make an active duration of 2 s.
    shake.repeatCount = 2;
    view.layer().addAnimation(shake, "shake");
    ASSERT_NE(view.layer().animation("shake"), nullptr);
    EXPECT_DOUBLE_EQ(view.layer().animation("shake")->activeDuration(), 2);
    manual->advance(milliseconds(250));  // a quarter of the pass: the second value
    // The view is 100 wide, so its model position.x is 50. Because the animation is additive, the
    // keyframe value 30 is added to give 80, and the same 30 appears as the presentation
    // transform's x offset m41.
    EXPECT_NEAR(view.layer().presentationValue("position.x"), 50 + 30, 1e-6);
    EXPECT_NEAR(view.layer().presentationTransform().m41, 30, 1e-6);
    EXPECT_DOUBLE_EQ(view.frame().center().x(), 50);  // the view's own value stays
    // At 1250 ms the clock is 0.25 into the second pass, the same point of the keyframes as
    // before.
    manual->advance(milliseconds(1000));  // the second pass, same place
    EXPECT_NEAR(view.layer().presentationValue("position.x"), 80, 1e-6);

    // Adding under the same key replaces the running animation.
    ui::BasicAnimation fade("opacity");
    fade.fromValue = 1.0;
    fade.toValue = 0.0;
    fade.duration = 0.5;
    fade.autoreverses = true;
    // The key "shake" is reused, so this replaces the keyframe animation even though the key path
    // differs.
    view.layer().addAnimation(fade, "shake");
    EXPECT_EQ(view.layer().animationKeys(), std::vector<std::string>{"shake"});
    EXPECT_EQ(view.layer().animation("shake")->keyPath, "opacity");
    // Halfway through the 0.5 s fade from 1 to 0, opacity is 0.5.
    manual->advance(milliseconds(250));
    EXPECT_NEAR(view.layer().presentationOpacity(), 0.5, 1e-6);
    // At 750 ms autoreverse is halfway back from 0 toward 1, so opacity is 0.5 again.
    manual->advance(milliseconds(500));  // on the way back
    EXPECT_NEAR(view.layer().presentationOpacity(), 0.5, 1e-6);
    // At 1050 ms both legs, 1 s in all, are over, so the animation is removed and opacity returns
    // to the model value 1.
    manual->advance(milliseconds(300));
    EXPECT_TRUE(view.layer().animationKeys().empty());  // removed once it has run
    EXPECT_DOUBLE_EQ(view.layer().presentationOpacity(), 1);
}

TEST(LayerAnimations, BeginTimeDelaysTheStart) {
    testkit::ManualClock manual;
    ui::View view(ui::Rect(0, 0, 10, 10));
    ui::BasicAnimation scale("transform.scale");
    scale.fromValue = 2.0;
    scale.toValue = 1.0;
    scale.duration = 1;
    // The start sits half a second after the current media time. Until then the presentation shows
    // the model scale of 1.
    scale.beginTime = ui::mediaTime() + 0.5;
    view.layer().addAnimation(scale, "s");
    EXPECT_DOUBLE_EQ(view.layer().presentationTransform().m11, 1);
    manual->advance(milliseconds(500));
    EXPECT_DOUBLE_EQ(view.layer().presentationTransform().m11, 2);
    manual->advance(milliseconds(500));
    // Half of the 1 s duration gives 2 - 0.5 = 1.5.
    EXPECT_NEAR(view.layer().presentationTransform().m11, 1.5, 1e-9);
}

TEST(LayerAnimations, EngineAnimationsMoveTheLayersOwnScale) {
    testkit::ManualClock manual;
    ui::View view(ui::Rect(0, 0, 100, 40));
    EXPECT_EQ(ui::layerEngine::basicAnimation("bounds.size"), nullptr);  // not something it animates
    auto small = ui::layerEngine::basicAnimation("transform.scale.xy");
    ASSERT_NE(small, nullptr);
    // Engine animations are read through transform() rather than the presentation, so they write
    // the layer's own value. The value is left at the end, and the key is removed once it is done.
    small->toValue = ui::Size(0.95, 0.95);
    view.layer().addAnimation(*small, "small");
    manual->advance(milliseconds(200));
    const double midway = view.layer().transform().m11;
    EXPECT_LT(midway, 1);
    EXPECT_GT(midway, 0.95);
    manual->advance(milliseconds(300));
    EXPECT_DOUBLE_EQ(view.layer().transform().m11, 0.95);  // it stays where it ended
    EXPECT_DOUBLE_EQ(view.layer().transform().m22, 0.95);
    EXPECT_TRUE(view.layer().animationKeys().empty());

    auto spring = ui::layerEngine::springAnimation("transform.scale.xy");
    ASSERT_NE(spring, nullptr);
    // A starting velocity of 3 toward a target of 1 helps carry the scale past the end.
    spring->velocity = ui::Size(3, 3);
    spring->toValue = ui::Size(1, 1);
    spring->bounciness = 18;
    view.layer().addAnimation(*spring, "spring");
    double highest = 0;
    // The loop runs at most 400 frames of 16 ms (6.4 s) and stops as soon as the spring removes
    // itself.
    for (int i = 0; i < 400 && !view.layer().animationKeys().empty(); ++i) {
        manual->advance(milliseconds(16));
        highest = std::max(highest, view.layer().transform().m11);
    }
    EXPECT_GT(highest, 1.0);  // a bouncy spring swings past its end
    EXPECT_TRUE(view.layer().animationKeys().empty());
    EXPECT_DOUBLE_EQ(view.layer().transform().m11, 1);
}

TEST(ViewAnimations, SpringMovesTheTransformPastTheEndAndSettles) {
    testkit::ManualClock manual;
    ui::View view(ui::Rect(0, 0, 100, 100));
    view.setTransform(ui::AffineTransform::makeTranslation(300, 0));
    int completions = 0;
    ui::animateWithSpring(1.0, 0.2, 0.3, 0.7, ui::viewAnimationOption::allowUserInteraction,
                          [&] { view.setTransform(ui::AffineTransform::identity()); },
                          [&](bool finished) { completions += finished ? 1 : 100; });
    // The animations block changes the model at once; only the presentation starts from the old
    // offset of 300.
    EXPECT_TRUE(view.transform().isIdentity());
    EXPECT_DOUBLE_EQ(view.presentationTransform().tx, 300);  // waits for the delay
    double lowest = 300;
    // 80 frames of 16 ms cover 1.28 s.
    for (int i = 0; i < 80; ++i) {
        manual->advance(milliseconds(16));
        lowest = std::min(lowest, view.presentationTransform().tx);
    }
    EXPECT_LT(lowest, 0);  // a damping of 0.3 overshoots
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(view.presentationTransform().isIdentity());
}

TEST(ViewAnimations, RawOptionBitsSelectTheCurve) {
    namespace opt = ui::viewAnimationOption;
    // The bits in the 0x30000 field choose the curve: 0 gives easeInOut, 0x10000 easeIn, 0x20000
    // easeOut and 0x30000 linear. Other bits such as 0x80 and 0x2 leave the curve unchanged.
    EXPECT_EQ(opt::curve(0), ui::Curve::easeInOut);
    EXPECT_EQ(opt::curve(0x10000), ui::Curve::easeIn);
    EXPECT_EQ(opt::curve(0x20000 | 0x80 | 0x2), ui::Curve::easeOut);
    EXPECT_EQ(opt::curve(0x30000 | 0x2), ui::Curve::linear);
    // Bit 0x2 is the one that sets allowUserInteraction; 0x80 alone does not.
    EXPECT_TRUE(opt::fromRaw(0x20002).allowUserInteraction);
    EXPECT_FALSE(opt::fromRaw(0x80).allowUserInteraction);
}

TEST(ControlTracking, EventsOfAPressDraggedOutAndBack) {
    // Each overridden tracking hook appends its name to hooks, so the test can check the order in
    // which the hooks are called.
    class Tracked : public ui::Control {
    public:
        using ui::Control::Control;
        std::vector<std::string> hooks;
        bool beginTracking(const ui::Touch& touch) override {
            hooks.push_back("begin " + std::to_string(int(touch.location.x())));
            return true;
        }
        bool continueTracking(const ui::Touch&) override {
            hooks.push_back("continue");
            return true;
        }
        void endTracking(const ui::Touch* touch) override { hooks.push_back(touch ? "end" : "end without touch"); }
        void cancelTracking() override { hooks.push_back("cancel"); }
    };
    Tracked control(ui::Rect(0, 0, 100, 50));
    std::vector<std::string> events;
    // Each call builds a target that records its own name. events is captured by reference, and
    // the name is a string literal, so both outlive the targets.
    auto record = [&](const char* name) { return [&events, name](ui::Control&) { events.push_back(name); }; };
    control.addTarget(record("down|enter"), ui::ControlEvent::touchDown | ui::ControlEvent::touchDragEnter);
    // One target registered for the combined 0x11 mask fires for either event, which is why it is
    // recorded on the press and again on re-entry.
    EXPECT_EQ(ui::ControlEvent::touchDown | ui::ControlEvent::touchDragEnter, 0x11u);
    control.addTarget(record("exit"), ui::ControlEvent::touchDragExit);
    control.addTarget(record("up inside"), ui::ControlEvent::touchUpInside);
    control.addTarget(record("up outside"), ui::ControlEvent::touchUpOutside);
    control.addTarget(record("cancel"), ui::ControlEvent::touchCancel);

    control.touchBegan(ui::Point(10, 10));
    EXPECT_TRUE(control.isHighlighted());
    EXPECT_TRUE(control.isTracking());
    // x = 150 is outside the 100-wide bounds, so the drag leaves: exit fires and the highlight
    // goes off.
    control.touchMoved(ui::Point(150, 10));
    EXPECT_FALSE(control.isHighlighted());
    control.touchMoved(ui::Point(160, 10));  // still outside: no second exit
    // Coming back inside fires drag-enter, which the combined target records as "down|enter"
    // again.
    control.touchMoved(ui::Point(50, 10));
    control.touchEnded(ui::Point(50, 10));
    EXPECT_EQ(events, (std::vector<std::string>{"down|enter", "exit", "down|enter", "up inside"}));
    // Every move calls continueTracking, so three moves give three "continue" entries before
    // "end".
    EXPECT_EQ(control.hooks, (std::vector<std::string>{"begin 10", "continue", "continue", "continue", "end"}));
    EXPECT_FALSE(control.isHighlighted());

    events.clear();
    control.touchBegan(ui::Point(10, 10));
    // Ending at x = -5 is outside the bounds, so the control sends up-outside instead of
    // up-inside.
    control.touchEnded(ui::Point(-5, 10));
    EXPECT_EQ(events, (std::vector<std::string>{"down|enter", "up outside"}));
    events.clear();
    control.touchBegan(ui::Point(10, 10));
    // A cancelled touch sends the cancel event and calls the cancelTracking hook.
    control.touchCancelled();
    EXPECT_EQ(events, (std::vector<std::string>{"down|enter", "cancel"}));
    EXPECT_EQ(control.hooks.back(), "cancel");
    // A disabled control tracks nothing.
    events.clear();
    control.setEnabled(false);
    control.touchBegan(ui::Point(10, 10));
    control.touchEnded(ui::Point(10, 10));
    EXPECT_TRUE(events.empty());
}

TEST(LayerTree, SublayersAreDrawnInsideTheirSuperlayerAndLeaveWithTheirView) {
    ui::View host(ui::Rect(0, 0, 100, 100));
    host.setBackgroundColor(Qt::white);
    auto background = std::make_unique<ui::View>(ui::Rect(0, 0, 100, 100));
    background->setBackgroundColor(QColor(0, 0, 255));
    auto dot = std::make_unique<ui::View>(ui::Rect(40, 40, 20, 20));
    dot->setBackgroundColor(QColor(255, 0, 0));
    // Only the layers are joined here. The views stay owned by their unique_ptrs and are not
    // subviews of host.
    host.layer().addSublayer(background->layer());
    background->layer().addSublayer(dot->layer());
    // Only the left half of the background shows: its mask.
    auto mask = std::make_shared<ui::ShapeLayer>();
    mask->path = ui::ShapeLayer::roundedRect(ui::Rect(0, 0, 50, 100), 0);
    background->layer().setMask(mask);
    EXPECT_EQ(background->layer().superlayer(), &host.layer());
    EXPECT_TRUE(host.subviews().empty());  // a layer of the tree is no subview

    const QImage image = ui::renderToImage(host);
    EXPECT_EQ(image.pixelColor(10, 10), QColor(0, 0, 255));
    // (45, 50) lies in the mask's left half (x < 50), so the dot shows there.
    EXPECT_EQ(image.pixelColor(45, 50), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(55, 50), QColor(Qt::white));  // masked away, dot included
    EXPECT_EQ(image.pixelColor(90, 10), QColor(Qt::white));

    // Destroying the dot's view also takes its layer out of the background's sublayers.
    dot.reset();
    EXPECT_TRUE(background->layer().sublayers().empty());
    background->layer().removeFromSuperlayer();
    EXPECT_TRUE(host.layer().sublayers().empty());
}

TEST(LayerTree, RenderingFollowsTheViewTransform) {
    ui::View host(ui::Rect(0, 0, 100, 100));
    host.setBackgroundColor(Qt::white);
    auto* child = host.addSubview(std::make_unique<ui::View>(ui::Rect(0, 0, 100, 100)));
    child->setBackgroundColor(QColor(0, 128, 0));
    EXPECT_EQ(ui::renderToImage(host).pixelColor(5, 5), QColor(0, 128, 0));
    // Scaling by 0.5 about the centre (50, 50) shrinks the child to cover 25..75. So (30, 30) and
    // (50, 50) stay green, while (20, 20) and (5, 5) show the white host.
    child->setTransform(ui::AffineTransform::makeScale(0.5, 0.5));  // about the centre
    const QImage image = ui::renderToImage(host);
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(50, 50), QColor(0, 128, 0));
    EXPECT_EQ(image.pixelColor(30, 30), QColor(0, 128, 0));
    EXPECT_EQ(image.pixelColor(20, 20), QColor(Qt::white));
    child->setTransform(ui::AffineTransform::identity());
    EXPECT_EQ(ui::renderToImage(host).pixelColor(5, 5), QColor(0, 128, 0));
}

TEST(LayerTree, AViewGoesWithItsTransformAndAnimationsInPlace) {
    testkit::ManualClock manual;
    auto host = std::make_unique<ui::View>(ui::Rect(0, 0, 100, 100));
    auto* child = host->addSubview(std::make_unique<ui::View>(ui::Rect(0, 0, 50, 50)));
    child->setTransform(ui::AffineTransform::makeRotation(0.5));
    ui::BasicAnimation fade("opacity");
    fade.toValue = 0.0;
    fade.duration = 5;
    child->layer().addAnimation(fade, "fade");
    ui::renderToImage(*host);
    host.reset();  // the widget asks its effect once more while it goes
    // The fade, lasting 5 s, is still registered when the clock ticks after host is destroyed. The
    // test passes if that tick and the destruction before it do not crash.
    manual->advance(milliseconds(100));
    SUCCEED();
}

}  // namespace
