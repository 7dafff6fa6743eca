#include "platform/ui/view/View.h"
#include "platform/ui/core/Theme.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/view/GestureRecognizer.h"
#include "platform/ui/view/LayerRendering.h"
#include "platform/ui/view/ViewAnimationTransaction.h"
#include "platform/ui/view/ViewOwner.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

using animation_transaction::recordAnimated;
using Record = AnimationTransaction::Record;

QRect toPixels(const Rect& r) {
    const int left = static_cast<int>(std::lround(r.left()));
    const int top = static_cast<int>(std::lround(r.top()));
    const int right = static_cast<int>(std::lround(r.left() + r.width()));
    const int bottom = static_cast<int>(std::lround(r.top() + r.height()));
    return QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

}  // namespace

// ---- Layer ------------------------------------------------------------------------------

void Layer::setCornerRadius(double radius) {
    cornerRadius_ = radius;
    owner_.refreshOpaquePainting();
    owner_.updateClipMask();
    owner_.update();
}
void Layer::setMasksToBounds(bool masks) {
    masksToBounds_ = masks;
    owner_.updateClipMask();
    owner_.update();
}
void Layer::setBorderWidth(double width) { borderWidth_ = width; owner_.update(); }
void Layer::setBorderColor(const QColor& color) { borderColor_ = color; owner_.update(); }
// The superview paints a view's shadow: it is the one to repaint.
void Layer::setShadowOpacity(double opacity) { shadowOpacity_ = opacity; owner_.updateShadow(); }
void Layer::setShadowRadius(double radius) { shadowRadius_ = radius; owner_.updateShadow(); }
void Layer::setShadowOffset(Size offset) { shadowOffset_ = offset; owner_.updateShadow(); }
void Layer::setShadowColor(const QColor& color) { shadowColor_ = color; owner_.updateShadow(); }

// ---- View -------------------------------------------------------------------------------

View::View(const Rect& frame) {
    setAttribute(Qt::WA_NoSystemBackground);
    setFrame(frame);
}

View::~View() = default;

void View::setFrame(const Rect& frame) {
    const Rect old = frame_;
    frame_ = frame;
    ++frameGeneration_;
    const bool animated = recordAnimated(this, Record::Property::frame, frameGeneration_, [&](Record& record) {
        record.fromFrame = presentationFrame_;
        record.toFrame = frame;
    });
    if (!animated) setPresentationFrame(frame);
    if (old.size() != frame.size()) {
        resizeSubviews(old.size(), frame.size());
        runLayout();
    }
}

void View::setCenter(Point center) {
    Rect r = frame_;
    r.moveCenter(center);
    setFrame(r);
}

void View::setPresentationFrame(const Rect& frame) {
    presentationFrame_ = frame;
    applyGeometry();
}

void View::applyGeometry() {
    Rect r = presentationFrame_;
    View* parent = superview();
    if (parent) r.translate(-parent->boundsOrigin_);
    // The shadow lies outside the view: its superview repaints where it was and where it goes.
    if (parent && layer_.shadowOpacity() > 0) parent->update();
    setGeometry(toPixels(r));
}

void View::setBoundsOrigin(Point origin) {
    if (origin == boundsOrigin_) return;
    const Point moved = boundsOrigin_ - origin;
    boundsOrigin_ = origin;
    if (movePaintedPixels(moved)) return;
    for (View* child : subviews()) child->applyGeometry();
    update();
}

bool View::movePaintedPixels(Point moved) {
    // Only a view Qt knows to paint every pixel of itself (refreshOpaquePainting), on screen, with
    // nothing of its own painting that stays put while its content moves (sublayers), whose
    // subviews all move by the same whole pixels: where they land, rounded to pixels, is what a
    // move by part of a point gives too (an offset clamped to the end of content of fractional
    // height), so such a move is done the same way.
    if (!testAttribute(Qt::WA_OpaquePaintEvent) || !isVisible() || !layer_.sublayers().empty()) return false;
    const qreal ratio = devicePixelRatioF();
    if (ratio != std::round(ratio)) return false;
    std::optional<QPoint> shift;
    for (View* child : subviews()) {
        if (child->layer_.shadowOpacity() > 0) return false;
        const QRect was = child->geometry();
        const QRect now = toPixels(child->presentationFrame_.translated(-boundsOrigin_));
        if (now.size() != was.size() || (shift && now.topLeft() - was.topLeft() != *shift)) return false;
        shift = now.topLeft() - was.topLeft();
    }
    if (!shift) {
        if (moved.x() != std::round(moved.x()) || moved.y() != std::round(moved.y())) return false;
        shift = QPoint(static_cast<int>(moved.x()), static_cast<int>(moved.y()));
    }
    const QPoint by = *shift;
    if (by.isNull()) return false;
    // Widgets that are not subviews stand over the content and stay where they are while it
    // moves: Qt moves them too, so they are put back. Of those shown, only the one the view
    // keeps in place (a scroll view's indicators, a narrow strip) may be: another one (a focus
    // ring that follows a cell on its own) has the view painted anew.
    QWidget* keeps = widgetKeptInPlace();
    std::vector<QWidget*> putBack;
    for (QObject* object : children()) {
        auto* widget = qobject_cast<QWidget*>(object);
        if (!widget || qobject_cast<View*>(widget) || widget->isWindow()) continue;
        if (widget->isVisible() && widget != keeps) return false;
        putBack.push_back(widget);
    }
    // Qt moves the subviews and the pixels already painted; only the band that comes into view
    // (and whatever lies under a widget over this one) is painted.
    scroll(by.x(), by.y());
    for (QWidget* widget : putBack) widget->move(widget->pos() - by);
    return true;
}

void View::resizeSubviews(Size oldSize, Size newSize) {
    const double dw = newSize.width() - oldSize.width();
    const double dh = newSize.height() - oldSize.height();
    if (dw == 0 && dh == 0) return;
    for (View* child : subviews()) {
        const unsigned mask = child->autoresizingMask_;
        if (mask == autoresizing::none) continue;
        Rect f = child->frame_;
        auto distribute = [](double delta, bool a, bool size, bool b, double& pos, double& len) {
            const int parts = int(a) + int(size) + int(b);
            if (parts == 0) return;
            const double share = delta / parts;
            if (a) pos += share;
            if (size) len += share;
        };
        double x = f.x(), w = f.width(), y = f.y(), h = f.height();
        distribute(dw, mask & autoresizing::flexibleLeftMargin, mask & autoresizing::flexibleWidth,
                   mask & autoresizing::flexibleRightMargin, x, w);
        distribute(dh, mask & autoresizing::flexibleTopMargin, mask & autoresizing::flexibleHeight,
                   mask & autoresizing::flexibleBottomMargin, y, h);
        child->setFrame(Rect(x, y, std::max(0.0, w), std::max(0.0, h)));
    }
}

void View::setHidden(bool hidden) {
    hidden_ = hidden;
    // A window shows itself through its own call; a subview follows the flag.
    if (parentWidget()) QWidget::setVisible(!hidden);
    if (View* parent = superview()) parent->subviewVisibilityChanged(this);
}

void View::setAlpha(double alpha) {
    alpha = std::clamp(alpha, 0.0, 1.0);
    alpha_ = alpha;
    ++alphaGeneration_;
    const bool animated = recordAnimated(this, Record::Property::alpha, alphaGeneration_, [&](Record& record) {
        record.fromAlpha = presentationAlpha_;
        record.toAlpha = alpha;
    });
    // Clicks follow the model alpha at once, also while the drawn one is still on its way.
    if (!animated) setPresentationAlpha(alpha);
    else applyAlpha();
}

void View::setPresentationAlpha(double alpha) {
    const bool wasWhole = presentationAlpha_ >= 1;
    presentationAlpha_ = alpha;
    // Its subviews are seen through it as it fades: none of them covers what lies beneath then.
    if (wasWhole != (alpha >= 1)) refreshOpaquePaintingBelow();
    applyAlpha();
}

void View::refreshOpaquePainting() {
    // A view that fills its whole rectangle with an opaque colour, drawn at full strength and
    // untransformed, covers what lies beneath it: Qt then paints none of that (its superviews'
    // backgrounds under it, the window's), and moves its pixels when it moves. Only at a whole
    // scale: at 125 % or 150 % an edge can fall inside a device pixel, which the view then covers
    // only in part, and what lies beneath must be painted there first.
    const double scale = devicePixelRatioF();
    const bool opaque = presentationBackground_.alpha() == 255 && layer_.cornerRadius() <= 0 && !layer_.mask() &&
                        presentationTransform_.isIdentity() && effectiveAlpha() >= 1 && scale == std::floor(scale);
    if (testAttribute(Qt::WA_OpaquePaintEvent) != opaque) setAttribute(Qt::WA_OpaquePaintEvent, opaque);
}

void View::refreshOpaquePaintingBelow() {
    refreshOpaquePainting();
    for (View* child : subviews()) child->refreshOpaquePaintingBelow();
}

void View::applyAlpha() {
    // A view that is (nearly) transparent lets touches through, as on the phone, where the view's
    // own alpha counts, not the one drawn while it animates: a view fading in takes clicks from
    // its first frame (an alert just shown covers the screen beneath it), one fading out no longer.
    setAttribute(Qt::WA_TransparentForMouseEvents, !userInteractionEnabled_ || alpha_ < 0.01);
    if (layer_.shadowOpacity() > 0) updateShadow();
    else update();
}

double View::effectiveAlpha() const {
    double a = presentationAlpha_;
    for (View* v = superview(); v; v = v->superview()) a *= v->presentationAlpha_;
    return a;
}

void View::setBackgroundColor(const QColor& color) {
    backgroundColor_ = color;
    ++backgroundGeneration_;
    const bool animated = recordAnimated(this, Record::Property::background, backgroundGeneration_, [&](Record& record) {
        record.fromColor = presentationBackground_;
        record.toColor = color;
    });
    if (!animated) setPresentationBackground(color);
}

void View::setTransform(const AffineTransform& transform) {
    transform_ = transform;
    ++transformGeneration_;
    const bool animated = recordAnimated(this, Record::Property::transform, transformGeneration_, [&](Record& record) {
        record.fromTransform = presentationTransform_;
        record.toTransform = transform;
    });
    if (!animated) setPresentationTransform(transform);
}

void View::setPresentationTransform(const AffineTransform& transform) {
    presentationTransform_ = transform;
    refreshOpaquePainting();
    refreshLayerEffect(*this);
}

void View::setPresentationBackground(const QColor& color) {
    presentationBackground_ = color;
    refreshOpaquePainting();
    update();
}

QColor View::tintColor() const {
    for (const View* v = this; v; v = v->superview())
        if (v->tintColor_.isValid()) return v->tintColor_;
    return theme::color(theme::systemTint);
}

void View::setTintColor(const QColor& color) {
    tintColor_ = color;
    update();
}

void View::setUserInteractionEnabled(bool enabled) {
    userInteractionEnabled_ = enabled;
    applyAlpha();
}

View* View::superview() const { return qobject_cast<View*>(parentWidget()); }

std::vector<View*> View::subviews() const {
    std::vector<View*> list;
    for (QObject* child : children())
        if (auto* view = qobject_cast<View*>(child); view && !view->isWindow()) list.push_back(view);
    return list;
}

void View::adopt(View* view, int index) {
    if (!view) return;
    view->setParent(this);
    // Seen through this view's alpha and its superviews' now.
    view->refreshOpaquePaintingBelow();
    if (index >= 0) {
        auto list = subviews();
        if (index < static_cast<int>(list.size()) - 1) view->stackUnder(list[static_cast<std::size_t>(index)]);
    }
    view->applyGeometry();
    if (!view->hidden_) view->QWidget::setVisible(true);
    view->update();
}

void View::addSubview(View* view) {
    if (!view || view == this) return;
    adopt(view, -1);
    view->raise();
}

void View::bringSubviewToFront(View* view) {
    if (view && view->superview() == this) view->raise();
}

void View::sendSubviewToBack(View* view) {
    if (view && view->superview() == this) view->lower();
}

void View::removeFromSuperview() {
    if (!parentWidget()) return;
    QWidget::setVisible(false);
    setParent(nullptr);
    deleteViewLater(this);
}

std::unique_ptr<View> View::detachFromSuperview() {
    if (parentWidget()) {
        QWidget::setVisible(false);
        setParent(nullptr);
    }
    return std::unique_ptr<View>(this);
}

bool View::isDescendant(const View* ancestor) const {
    for (const View* v = this; v; v = v->superview())
        if (v == ancestor) return true;
    return false;
}

View* View::viewWithTag(int tag) {
    if (tag_ == tag) return this;
    for (View* child : subviews())
        if (View* found = child->viewWithTag(tag)) return found;
    return nullptr;
}

ViewController* View::owningViewController() const {
    for (const QWidget* w = this; w; w = w->parentWidget())
        if (auto* v = qobject_cast<const View*>(w); v && v->ownerObject_) return v->owner_->ownerController();
    return nullptr;
}

void View::setNeedsLayout() {
    if (layoutPending_) return;
    layoutPending_ = true;
    QPointer<View> self(this);
    dispatch::main().async([self] {
        if (self) self->layoutIfNeeded();
    });
}

void View::layoutIfNeeded() {
    if (!layoutPending_) return;
    layoutPending_ = false;
    runLayout();
}

ViewOwner* View::rootOf() const { return ownerObject_ && owner_->ownedRootView() == this ? owner_ : nullptr; }

void View::runLayout() {
    ViewOwner* screen = rootOf();
    // The screen may go while its view lays out.
    const QPointer<QObject> screenLives = screen ? ownerObject_ : nullptr;
    if (screen) screen->viewWillLayoutSubviews();
    layoutSubviews();
    if (screen && screenLives) screen->viewDidLayoutSubviews();
}

Size View::sizeThatFits(Size) const { return frame_.size(); }

void View::sizeToFit() { setFrame(Rect(frame_.topLeft(), sizeThatFits(frame_.size()))); }

void View::invalidateIntrinsicContentSize() {
    if (View* parent = superview()) parent->setNeedsLayout();
}

Size View::systemLayoutSizeFitting(Size target, float horizontalPriority, float verticalPriority) const {
    const bool fixedWidth = horizontalPriority >= layoutPriority::required;
    const bool fixedHeight = verticalPriority >= layoutPriority::required;
    const Size natural = sizeThatFits(target);
    const double width = fixedWidth ? target.width() : natural.width();
    const double height = fixedHeight ? target.height() : sizeThatFits(Size(width, target.height())).height();
    return {width, height};
}

void deleteViewLater(View* view) {
    // Without an application the process is ending and widgets can no longer be deleted.
    if (view && QCoreApplication::instance()) view->deleteLater();
}

}  // namespace ui
