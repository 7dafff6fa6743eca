/*
 * Adds a material-style press effect to a styled button: a background view covering the bounds,
 * clipped to the corner radius, holds a round pressed view that grows from the touch point towards
 * the centre. Both views join only through their layers, under the button's layer, while the
 * button holds them as members; the destructor detaches those layers. Beginning a touch shows the
 * background and runs the grow animation, and ending or cancelling fades it out in two chained
 * steps. Touch-down, drag and up-inside events start scale animations on the button's layer while
 * pulse is enabled. The animation blocks hold a QPointer and do nothing once the button is gone.
 */
#include "controls/MaterialButton.h"

#include "platform/ui/view/LayerAnimation.h"
#include "platform/ui/view/ShapeLayer.h"
#include "platform/ui/view/SpringViewAnimation.h"
#include "platform/ui/core/SystemColors.h"
#include "platform/ui/view/ViewAnimationOptions.h"

#include <QPointer>

#include <algorithm>

namespace {

namespace option = ui::viewAnimationOption;

constexpr double kPressedStartScale = 0.6;
constexpr double kSmallScale = 0.95;
constexpr double kBackgroundShowSeconds = 0.1;
constexpr double kEffectPercentFactor = 1.1;
const ui::Size kSpringVelocity(3, 3);
constexpr double kSpringBounciness = 18;

}  // namespace

QColor MaterialButton::sharedPressedColor() {
    // Built once on first use and shared by every button.
    static const QColor color = QColor::fromRgbF(0.93f, 0.94f, 0.95f, 0.2f);
    return color;
}

QColor MaterialButton::darkerColor(const QColor& color) {
    // A grey has equal red, green and blue, so every colour has the three components.
    const QColor rgb = color.toRgb();
    auto darken = [](float value, float by) { return std::max(0.0f, value - by); };
    // Example: a grey of 0.5 gives red 0.45, green 0.40 and blue 0.37; any component below its
    // step clamps to 0. Alpha is always 1, so the clear default colour gives opaque black.
    return QColor::fromRgbF(darken(rgb.redF(), 0.05f), darken(rgb.greenF(), 0.10f), darken(rgb.blueF(), 0.13f), 1.0f);
}

MaterialButton::MaterialButton(const ui::Rect& frame)
    : StyledButton(frame),
      materialColor_(ui::systemColor::clear()),
      materialPressedColor_(sharedPressedColor()),
      materialPressedView_(std::make_unique<ui::View>()),
      materialBackgroundView_(std::make_unique<ui::View>()) {
    setupMaterialViews();
}

MaterialButton::~MaterialButton() {
    // The effect views leave the layer tree before the button's layer goes.
    materialPressedView_->layer().removeFromSuperlayer();
    materialBackgroundView_->layer().removeFromSuperlayer();
}

void MaterialButton::setupMaterialViews() {
    // Sizes the pressed circle from the current bounds before its layer is attached.
    layoutPressedView();
    materialBackgroundView_->setBackgroundColor(materialColor_);
    materialBackgroundView_->setFrame(bounds());
    layer().addSublayer(materialBackgroundView_->layer());
    // The pressed layer sits inside the background layer, so the mask set in layoutSubviews clips
    // the circle as well.
    materialBackgroundView_->layer().addSublayer(materialPressedView_->layer());
    // Hidden until a touch begins.
    materialBackgroundView_->setAlpha(0);
    // Touch-down and drag-enter shrink the button, up-inside springs it back to full size, and
    // drag-exit returns it to full size without the spring.
    addTarget([this](ui::Control&) { scaleToSmall(); }, ui::ControlEvent::touchDown | ui::ControlEvent::touchDragEnter);
    addTarget([this](ui::Control&) { scaleAnimation(); }, ui::ControlEvent::touchUpInside);
    addTarget([this](ui::Control&) { scaleToDefault(); }, ui::ControlEvent::touchDragExit);
}

// ---- properties ------------------------------------------------------------------------------

void MaterialButton::setMaterialColor(const QColor& color) {
    materialColor_ = color;
    materialBackgroundView_->setBackgroundColor(materialColor_);
    setBackgroundColor(materialColor_);
    // This overwrites any custom pressed colour, so a custom one must be set after the material
    // colour.
    setMaterialPressedColor(darkerColor(materialColor_));
}

void MaterialButton::setMaterialPressedColor(const QColor& color) {
    materialPressedColor_ = color;
    materialPressedView_->setBackgroundColor(materialPressedColor_);
}

void MaterialButton::setMaterialEffectPercent(double percent) {
    // Example: 0.5 is stored as 0.55, which for a width of 100 gives a circle 55 across.
    materialEffectPercent_ = percent * kEffectPercentFactor;
    layoutPressedView();
}

// ---- layout ------------------------------------------------------------------------------------

void MaterialButton::layoutPressedView() {
    const ui::Rect b = bounds();
    // The side comes from the width alone, so the view is square, and half the side as the corner
    // radius makes it a circle.
    const double side = b.width() * materialEffectPercent_;
    const ui::Point middle = b.center();
    materialPressedView_->setFrame(ui::Rect(middle.x() - side / 2, middle.y() - side / 2, side, side));
    materialPressedView_->setBackgroundColor(materialPressedColor_);
    materialPressedView_->layer().setCornerRadius(side / 2);
}

void MaterialButton::layoutSubviews() {
    StyledButton::layoutSubviews();
    // The centre is read before layoutPressedView moves the circle back to the middle, so that it
    // can be restored.
    const ui::Point centre = materialPressedView_->center();
    layoutPressedView();
    // With touchLocationEnable_ set, the circle keeps the position the touch animation gave it.
    if (touchLocationEnable_) materialPressedView_->setCenter(centre);
    materialBackgroundView_->layer().setFrame(bounds());
    // The mask is rebuilt on each layout, so it follows changes to the bounds and the corner
    // radius.
    auto mask = std::make_shared<ui::ShapeLayer>();
    mask->frame = bounds();
    mask->path = ui::ShapeLayer::roundedRect(bounds(), cornerRadius());
    materialBackgroundView_->layer().setMask(std::move(mask));
}

// ---- touches -----------------------------------------------------------------------------------

bool MaterialButton::beginTracking(const ui::Touch& touch) {
    materialBackgroundView_->setAlpha(1);
    materialPressedView_->setCenter(touch.location);
    // The circle starts at the touch point at 0.6 scale. Over animationDuration_ it moves to the
    // background's centre and grows to full size; because the background's frame is the bounds,
    // that centre is the button's centre.
    materialPressedView_->setTransform(ui::AffineTransform::makeScale(kPressedStartScale, kPressedStartScale));
    QPointer<MaterialButton> self(this);
    ui::animateWithOptions(animationDuration_, 0,
                           option::curveEaseOut | option::allowAnimatedContent | option::allowUserInteraction, [self] {
                               if (!self) return;
                               self->materialPressedView_->setCenter(self->materialBackgroundView_->center());
                               self->materialPressedView_->setTransform(ui::AffineTransform::identity());
                           });
    // The base's tracking result is returned unchanged.
    return StyledButton::beginTracking(touch);
}

void MaterialButton::endTracking(const ui::Touch* touch) {
    StyledButton::endTracking(touch);
    fadeOutBackground();
}

void MaterialButton::cancelTracking() {
    StyledButton::cancelTracking();
    fadeOutBackground();
}

void MaterialButton::fadeOutBackground() {
    QPointer<MaterialButton> self(this);
    ui::animateWithOptions(
        kBackgroundShowSeconds, 0, option::allowAnimatedContent | option::allowUserInteraction,
        [self] {
            // The first step holds the background at full alpha for 0.1 seconds, and its
            // completion then fades it to 0 over animationDuration_.
            if (self) self->materialBackgroundView_->setAlpha(1);
        },
        [self](bool) {
            // Whether or not the short step finished, the background goes.
            if (!self) return;
            ui::animateWithOptions(self->animationDuration_, 0, option::curveEaseOut | option::allowUserInteraction,
                                   [self] {
                                       if (self) self->materialBackgroundView_->setAlpha(0);
                                   });
        });
}

// ---- scale effects -----------------------------------------------------------------------------

void MaterialButton::animateLayerScale(const std::string& key, double width, double height) {
    // With pulse disabled, no scale animation runs; it also stops if the layer engine returns no
    // animation.
    if (!pulseEnable_) return;
    auto animation = ui::layerEngine::basicAnimation("transform.scale.xy");
    if (!animation) return;
    animation->toValue = ui::Size(width, height);
    // Each effect uses its own key.
    layer().addAnimation(*animation, key);
}

void MaterialButton::scaleToSmall() { animateLayerScale("layerScaleSmallAnimation", kSmallScale, kSmallScale); }

void MaterialButton::scaleToDefault() { animateLayerScale("layerScaleDefaultAnimation", 1, 1); }

void MaterialButton::scaleAnimation() {
    if (!pulseEnable_) return;
    auto animation = ui::layerEngine::springAnimation("transform.scale.xy");
    if (!animation) return;
    // The spring starts with a velocity of 3 on both axes and settles at full size with bounciness
    // 18.
    animation->velocity = kSpringVelocity;
    animation->toValue = ui::Size(1, 1);
    animation->bounciness = kSpringBounciness;
    layer().addAnimation(*animation, "layerScaleSpringAnimation");
}
