/*
 * Keeps a view's layer state and turns it into what is drawn. A layer reads its opacity and frame
 * from its view and keeps its own transform, mask, sublayer list and animation list. Animations
 * live in that list until `tick`, driven by one clock ticker per layer, finds them finished.
 * Engine animations write the layer's own values on every tick; the others are only combined by
 * `presentationValue` and `presentationTransform`. Those presentation values reach the screen
 * through a `LayerEffect` on the view's widget, or through `paintSublayers` for layers drawn
 * inside another view.
 */
#include "platform/ui/view/LayerAnimation.h"
#include "platform/ui/view/LayerRendering.h"
#include "platform/ui/view/ShapeLayer.h"
#include "platform/ui/core/Transform3D.h"
#include "platform/ui/view/View.h"

#include <QCoreApplication>
#include <QGraphicsEffect>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace ui {

// Per-layer state. `sublayers` and `superlayer` are plain pointers that own nothing, so both ends
// of every link must be cleared when either layer goes. `animations` keeps the order they were
// added, and later entries win in the presentation sums. A `ticker` of 0 means no clock callback
// is running.
struct LayerState {
    // The animation is shared so that an entry copied in `tick` still holds it after the entry is
    // erased from the list.
    struct Entry {
        std::string key;
        std::shared_ptr<LayerAnimation> animation;
    };
    Transform3D transform;
    std::vector<Layer*> sublayers;
    Layer* superlayer = nullptr;
    std::shared_ptr<ShapeLayer> mask;
    std::vector<Entry> animations;
    AnimationClock::Id ticker = 0;
};

namespace {

// A `Size` reads as its width and a `Transform3D` reads as 0.
double scalar(const AnimationValue& value) {
    if (const double* number = std::get_if<double>(&value)) return *number;
    if (const Size* size = std::get_if<Size>(&value)) return size->width();
    return 0;
}

// For example, an animation that begins at 10 with an active duration of 0.25 counts as finished
// once `now` reaches 10.25.
bool isFinished(const LayerAnimation& animation, double now) {
    return now >= animation.beginTime + animation.activeDuration();
}

}  // namespace

namespace {
// Declared here so the destructor can use it; it is defined with `LayerEffect` further down.
void forgetLayerEffect(View& view);
}  // namespace

Layer::Layer(View& owner) : owner_(owner), state_(std::make_unique<LayerState>()) {}

Layer::~Layer() {
    // The widget outlives its view's layer by a little and may still ask its effect.
    forgetLayerEffect(owner_);
    // Sublayers point back at this layer, so unlinking both ways keeps any link from outliving it.
    removeFromSuperlayer();
    for (Layer* sublayer : state_->sublayers) sublayer->state_->superlayer = nullptr;
    // The ticker is cancelled only while an application object still exists.
    if (state_->ticker && QCoreApplication::instance()) AnimationClock::shared().cancel(state_->ticker);
}

// Opacity and frame belong to the view; only the transform is kept in the layer.
double Layer::opacity() const { return owner_.alpha(); }
void Layer::setOpacity(double opacity) { owner_.setAlpha(opacity); }
Rect Layer::frame() const { return owner_.frame(); }
void Layer::setFrame(const Rect& frame) { owner_.setFrame(frame); }
Transform3D Layer::transform() const { return state_->transform; }

void Layer::setTransform(const Transform3D& transform) {
    state_->transform = transform;
    // Whether the view needs its drawing effect depends on the transform being identity, so the
    // effect is rechecked on every change.
    refreshLayerEffect(owner_);
    owner_.update();
}

// ---- the layer tree ----------------------------------------------------------------------

void Layer::addSublayer(Layer& layer) {
    // Adding a layer to itself is ignored.
    if (&layer == this) return;
    // A layer added again, even to the same parent, moves to the end of the list and so is drawn
    // in front of its siblings.
    layer.removeFromSuperlayer();
    state_->sublayers.push_back(&layer);
    layer.state_->superlayer = this;
    owner_.update();
}

void Layer::removeFromSuperlayer() {
    Layer* parent = state_->superlayer;
    if (!parent) return;
    auto& list = parent->state_->sublayers;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    state_->superlayer = nullptr;
    parent->owner_.update();
}

const std::vector<Layer*>& Layer::sublayers() const { return state_->sublayers; }
Layer* Layer::superlayer() const { return state_->superlayer; }

// A mask is only used by `paintSublayers`, which clips the sublayer to the mask's path.
void Layer::setMask(std::shared_ptr<ShapeLayer> mask) {
    state_->mask = std::move(mask);
    owner_.refreshOpaquePainting();
    owner_.update();
}

std::shared_ptr<ShapeLayer> Layer::mask() const { return state_->mask; }

// ---- model values by key path --------------------------------------------------------------

namespace {

// With `presentation` set, opacity and position come from the view's presentation values, not its
// model values. Rotation is recovered from the matrix: with m11 = 0 and m12 = 1 it is atan2(1, 0)
// = π/2. An unknown key path reads as 0.
AnimationValue modelValue(const Layer& layer, const std::string& keyPath, bool presentation) {
    const Transform3D t = layer.transform();
    if (keyPath == "opacity") return presentation ? layer.view().presentationAlpha() : layer.opacity();
    if (keyPath == "position.x") return (presentation ? layer.view().presentationFrame() : layer.frame()).center().x();
    if (keyPath == "transform") return t;
    if (keyPath == "transform.scale.xy") return Size(t.m11, t.m22);
    if (keyPath == "transform.scale" || keyPath == "transform.scale.x") return t.m11;
    if (keyPath == "transform.scale.y") return t.m22;
    if (keyPath == "transform.rotation") return std::atan2(t.m12, t.m11);
    return 0.0;
}

// The value's kind is checked before its key path. Any `Transform3D` replaces the whole transform
// and any `Size` sets both scales, whatever the key path. A scalar on a key path not listed here
// leaves the layer unchanged.
void applyModelValue(Layer& layer, const std::string& keyPath, const AnimationValue& value) {
    Transform3D t = layer.transform();
    if (keyPath == "opacity") {
        layer.setOpacity(scalar(value));
        return;
    }
    if (const Transform3D* whole = std::get_if<Transform3D>(&value)) {
        layer.setTransform(*whole);
        return;
    }
    if (const Size* size = std::get_if<Size>(&value)) {
        t.m11 = size->width();
        t.m22 = size->height();
    } else if (keyPath == "transform.scale") {
        t.m11 = t.m22 = scalar(value);
    } else if (keyPath == "transform.scale.x") {
        t.m11 = scalar(value);
    } else if (keyPath == "transform.scale.y") {
        t.m22 = scalar(value);
    } else {
        return;
    }
    layer.setTransform(t);
}

}  // namespace

// ---- animations ----------------------------------------------------------------------------

void Layer::addAnimation(const LayerAnimation& animation, const std::string& key) {
    // The caller's animation is copied, so it can be changed or added again without affecting this
    // one.
    std::shared_ptr<LayerAnimation> copy = animation.clone();
    if (copy->beginTime == 0) copy->beginTime = mediaTime();
    // An animation of the engine starts from the value the layer has now.
    if (copy->appliesToModel) {
        // A missing `fromValue` is filled in once, at add time, so the engine animation starts
        // from where the layer is now.
        const AnimationValue current = modelValue(*this, copy->keyPath, false);
        if (auto* basic = dynamic_cast<BasicAnimation*>(copy.get()); basic && !basic->fromValue) basic->fromValue = current;
        if (auto* spring = dynamic_cast<SpringAnimation*>(copy.get()); spring && !spring->fromValue) spring->fromValue = current;
    }
    // One added under a running key replaces it; an engine animation also stops the engine's
    // others on the same property, so two never pull one value each their own way.
    auto& list = state_->animations;
    // One pass removes both any entry under the same key and any engine animation on the same key
    // path.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const LayerState::Entry& e) {
                                  return e.key == key || (copy->appliesToModel && e.animation->appliesToModel &&
                                                          e.animation->keyPath == copy->keyPath);
                              }),
               list.end());
    list.push_back({key, std::move(copy)});
    // One ticker serves every animation of the layer; a new one starts only if there is none or it
    // has stopped.
    if (!state_->ticker || !AnimationClock::shared().isRunning(state_->ticker)) {
        QPointer<View> view(&owner_);
        // The callback holds a `QPointer`, so it does nothing once the view has been destroyed.
        state_->ticker = AnimationClock::shared().add(
            1, 0, Curve::linear, [view](double) { if (view) view->layer().tick(); }, {}, true);
    }
    refreshLayerEffect(owner_);
    owner_.update();
}

const LayerAnimation* Layer::animation(const std::string& key) const {
    for (const auto& entry : state_->animations)
        if (entry.key == key) return entry.animation.get();
    return nullptr;
}

std::vector<std::string> Layer::animationKeys() const {
    std::vector<std::string> keys;
    for (const auto& entry : state_->animations) keys.push_back(entry.key);
    return keys;
}

void Layer::removeAnimation(const std::string& key) {
    auto& list = state_->animations;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const LayerState::Entry& e) { return e.key == key; }),
               list.end());
    refreshLayerEffect(owner_);
    owner_.update();
}

void Layer::removeAllAnimations() {
    state_->animations.clear();
    refreshLayerEffect(owner_);
    owner_.update();
}

// Runs on every clock tick while the layer has animations. It applies the values of engine
// animations first, then removes the finished ones, then stops the ticker once the list is empty.
void Layer::tick() {
    const double now = mediaTime();
    // Engine animations move the layer's own value; finished animations leave.
    std::vector<LayerState::Entry> finished;
    auto& list = state_->animations;
    // The loop runs over a copy, so it stays valid if applying a value changes the list.
    for (const auto& entry : std::vector<LayerState::Entry>(list)) {
        const LayerAnimation& a = *entry.animation;
        if (a.appliesToModel) {
            if (auto value = a.valueAt(now, modelValue(*this, a.keyPath, false))) applyModelValue(*this, a.keyPath, *value);
        }
        // A finished animation is still applied this tick, just before it is removed.
        if (isFinished(a, now)) finished.push_back(entry);
    }
    // Entries are matched by animation pointer, so two entries that share a key string are not
    // mixed up.
    for (const auto& entry : finished) {
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const LayerState::Entry& e) { return e.animation == entry.animation; }),
                   list.end());
        const LayerAnimation& a = *entry.animation;
        if (!a.appliesToModel) continue;
        // An engine animation ends exactly on its target value, not on its last sampled frame.
        if (const auto* basic = dynamic_cast<const BasicAnimation*>(&a); basic && basic->toValue)
            applyModelValue(*this, a.keyPath, *basic->toValue);
        if (const auto* spring = dynamic_cast<const SpringAnimation*>(&a); spring && spring->toValue)
            applyModelValue(*this, a.keyPath, *spring->toValue);
    }
    // With no animations left, the ticker stops; the next `addAnimation` starts a new one.
    if (list.empty() && state_->ticker) {
        const auto ticker = state_->ticker;
        state_->ticker = 0;
        AnimationClock::shared().cancel(ticker);
    }
    refreshLayerEffect(owner_);
    owner_.update();
    // The effect may draw outside the view's rectangle, so the superview repaints too.
    if (View* parent = owner_.superview()) parent->update();
}

// ---- presentation ----------------------------------------------------------------------------

double Layer::presentationValue(const std::string& keyPath) const {
    // Only animations that are not engine animations and have exactly this key path count, in list
    // order. An additive one adds to the running value, and any other replaces it. For example, a
    // model opacity of 1.0 with an additive animation at -0.3 gives 0.7.
    const double now = mediaTime();
    const AnimationValue model = modelValue(*this, keyPath, true);
    double value = scalar(model);
    for (const auto& entry : state_->animations) {
        const LayerAnimation& a = *entry.animation;
        if (a.appliesToModel || a.keyPath != keyPath) continue;
        if (auto v = a.valueAt(now, model)) value = a.additive ? value + scalar(*v) : scalar(*v);
    }
    return value;
}

double Layer::presentationOpacity() const { return presentationValue("opacity"); }

Transform3D Layer::presentationTransform() const {
    const double now = mediaTime();
    Transform3D base = state_->transform;
    double sx = 1, sy = 1, rotation = 0, dx = 0;
    const double centreX = owner_.presentationFrame().center().x();
    for (const auto& entry : state_->animations) {
        const LayerAnimation& a = *entry.animation;
        if (a.appliesToModel) continue;
        // An animation of the whole transform starts from the running transform; every other
        // animation starts from 0.
        const auto v = a.valueAt(now, a.keyPath == "transform" ? AnimationValue(base) : AnimationValue(0.0));
        if (!v) continue;
        const double x = scalar(*v);
        if (a.keyPath == "transform") {
            if (const Transform3D* t = std::get_if<Transform3D>(&*v)) base = a.additive ? Transform3D::concat(*t, base) : *t;
        } else if (a.keyPath == "transform.scale") {
            // An additive animation adds to the running value and any other replaces it, so a
            // later entry wins.
            sx = a.additive ? sx + x : x;
            sy = a.additive ? sy + x : x;
        } else if (a.keyPath == "transform.scale.x") {
            sx = a.additive ? sx + x : x;
        } else if (a.keyPath == "transform.scale.y") {
            sy = a.additive ? sy + x : x;
        } else if (a.keyPath == "transform.rotation") {
            rotation = a.additive ? rotation + x : x;
        } else if (a.keyPath == "position.x") {
            // A non-additive `position.x` gives an absolute centre, so it becomes an offset. With
            // the centre at 100 and an animated 130, `dx` is 30.
            dx = a.additive ? dx + x : x - centreX;
        }
    }
    // The parts are combined in a fixed order, whatever order the animations were added in: scale,
    // then rotation, then the base transform, then the x offset.
    Transform3D result = Transform3D::concat(Transform3D::makeScale(sx, sy, 1), Transform3D::makeRotation(rotation, 0, 0, 1));
    result = Transform3D::concat(result, base);
    return Transform3D::concat(result, Transform3D::makeTranslation(dx, 0, 0));
}

// ---- drawing ---------------------------------------------------------------------------------

namespace {

// The mapping of a view's own coordinates through its transforms, about its centre.
QTransform drawnTransform(const View& view, const Layer& layer, Size size) {
    // For a 100 by 40 view the centre is (50, 20), so transforms scale and rotate about the
    // middle, not the top-left corner.
    const double cx = size.width() / 2, cy = size.height() / 2;
    const QTransform t = QTransform::fromTranslate(-cx, -cy) * layer.presentationTransform().toQt() *
                         view.presentationTransform().toQt() * QTransform::fromTranslate(cx, cy);
    // A perspective made for a layer without width is no mapping: draw the view as it is.
    const bool finite = std::isfinite(t.m11()) && std::isfinite(t.m12()) && std::isfinite(t.m13()) &&
                        std::isfinite(t.m21()) && std::isfinite(t.m22()) && std::isfinite(t.m23()) &&
                        std::isfinite(t.m31()) && std::isfinite(t.m32()) && std::isfinite(t.m33());
    // If any matrix entry is not finite, the identity is returned.
    return finite ? t : QTransform();
}

// Draws the view's widget through the layer and view transforms, at the layer's presentation
// opacity. `refreshLayerEffect` installs it, and the widget owns it.
class LayerEffect : public QGraphicsEffect {
public:
    explicit LayerEffect(View& view) : view_(&view) {}

    // The bounding rectangle depends on the current transforms, so it is recomputed before
    // repainting.
    void refresh() {
        updateBoundingRect();
        update();
    }
    // The view is going: draw plainly from now on.
    void forget() { view_ = nullptr; }

protected:
    QRectF boundingRectFor(const QRectF& rect) const override {
        if (!view_) return rect;
        // The transformed rectangle is joined with the untransformed one, so the area covered
        // always includes the view's own.
        return drawnTransform(*view_, view_->layer(), view_->presentationFrame().size()).mapRect(rect) | rect;
    }

    void draw(QPainter* painter) override {
        if (!view_) {
            drawSource(painter);
            return;
        }
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->setWorldTransform(drawnTransform(*view_, view_->layer(), view_->presentationFrame().size()), true);
        // The view paints itself with its alpha; an opacity animation changes it from there.
        const double alpha = view_->presentationAlpha();
        if (alpha > 0.001)
            painter->setOpacity(painter->opacity() * std::clamp(view_->layer().presentationOpacity() / alpha, 0.0, 1.0 / alpha));
        painter->drawPixmap(offset, pixmap);
        painter->restore();
    }

private:
    View* view_;
};

// Afterwards `draw` paints the source as it is and `boundingRectFor` returns the rectangle
// unchanged.
void forgetLayerEffect(View& view) {
    if (auto* effect = dynamic_cast<LayerEffect*>(view.graphicsEffect())) effect->forget();
}

}  // namespace

// The effect is installed while the view or the layer has a non-identity transform or the layer
// has any animation, and removed otherwise.
void refreshLayerEffect(View& view) {
    const Layer& layer = view.layer();
    const bool needed = !view.presentationTransform().isIdentity() || !layer.transform().isIdentity() ||
                        !layer.animationKeys().empty();
    auto* effect = dynamic_cast<LayerEffect*>(view.graphicsEffect());
    if (needed) {
        if (!effect) view.setGraphicsEffect(new LayerEffect(view));  // the widget owns its effect
        else effect->refresh();
    } else if (effect) {
        view.setGraphicsEffect(nullptr);
    }
    // The superview repaints, since the old or new drawn area may reach past the view.
    if (View* parent = view.superview()) parent->update();
}

// Each sublayer is drawn in its view's coordinates: the origin moves to the frame's top-left, then
// the centred transform is applied. Its own sublayers are drawn inside that state, so they inherit
// its transform, opacity and clip; `restore` undoes these before the next sibling.
void paintSublayers(QPainter& painter, const Layer& layer) {
    for (const Layer* sublayer : layer.sublayers()) {
        const View& view = sublayer->view();
        if (view.isHidden()) continue;
        const Rect frame = view.presentationFrame();
        painter.save();
        painter.translate(frame.topLeft());
        painter.setTransform(drawnTransform(view, *sublayer, frame.size()), true);
        painter.setOpacity(painter.opacity() * std::clamp(sublayer->presentationOpacity(), 0.0, 1.0));
        // The mask's path is in the mask's own coordinates, so it is shifted by the mask frame's
        // origin before it is intersected with the clip.
        if (const auto mask = sublayer->mask()) painter.setClipPath(mask->path.translated(mask->frame.topLeft()), Qt::IntersectClip);
        const QColor background = view.presentationBackgroundColor();
        if (background.alpha() > 0) {
            const double radius = sublayer->cornerRadius();
            QPainterPath shape;
            shape.addRoundedRect(QRectF(0, 0, frame.width(), frame.height()), radius, radius);
            painter.fillPath(shape, background);
        }
        paintSublayers(painter, *sublayer);
        painter.restore();
    }
}

}  // namespace ui
