#include "platform/ui/view/View.h"
#include "platform/ui/core/Theme.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/view/CornerMask.h"
#include "platform/ui/focus/FocusAfterEditing.h"
#include "platform/ui/view/GestureRecognizer.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/view/LayerRendering.h"
#include "platform/ui/view/LayerShadow.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/app/Window.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace ui {

// Collects the animatable changes made inside View::animate's block.
struct AnimationTransaction {
    struct Record {
        QPointer<View> view;
        enum class Property { frame, alpha, background, transform } property;
        Rect fromFrame, toFrame;
        double fromAlpha = 0, toAlpha = 0;
        QColor fromColor, toColor;
        AffineTransform fromTransform, toTransform;
        unsigned generation = 0;
    };
    std::vector<Record> records;
};

namespace {

thread_local AnimationTransaction* currentTransaction = nullptr;

using Record = AnimationTransaction::Record;

// Inside an animation block: notes the change (its end values set by `fill`) for the block
// to animate, and answers true. Outside one: answers false, and the caller shows the new
// value at once.
template <class Fill>
bool recordAnimated(View* view, Record::Property property, unsigned generation, Fill fill) {
    if (!currentTransaction) return false;
    Record record;
    record.view = view;
    record.property = property;
    record.generation = generation;
    fill(record);
    currentTransaction->records.push_back(record);
    return true;
}

double lerp(double a, double b, double t) { return a + (b - a) * t; }

QColor lerp(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(static_cast<float>(lerp(a.redF(), b.redF(), t)),
                            static_cast<float>(lerp(a.greenF(), b.greenF(), t)),
                            static_cast<float>(lerp(a.blueF(), b.blueF(), t)),
                            static_cast<float>(lerp(a.alphaF(), b.alphaF(), t)));
}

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

void View::setOwningViewController(ViewController* controller) { controller_ = controller; }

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
    boundsOrigin_ = origin;
    for (View* child : subviews()) child->applyGeometry();
    update();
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
    presentationAlpha_ = alpha;
    applyAlpha();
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
    refreshLayerEffect(*this);
}

void View::setPresentationBackground(const QColor& color) {
    presentationBackground_ = color;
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
        if (auto* v = qobject_cast<const View*>(w); v && v->controller_) return v->controller_;
    return nullptr;
}

bool View::endEditing(bool) {
    QWidget* focused = QApplication::focusWidget();
    // Only a field's editing ends: a button that has the keyboard keeps it.
    bool inField = false;
    for (QWidget* w = focused; w && !inField; w = w == this || w->isWindow() ? nullptr : w->parentWidget())
        inField = qobject_cast<TextField*>(w) != nullptr;
    bool handedOn = false;
    if (inField && (focused == this || isAncestorOf(focused))) {
        auto* win = qobject_cast<Window*>(focused->window());
        // The keyboard goes on to the list the field's text feeds (the search's results).
        handedOn = win && handKeyboardOnAfterEditing(*win, *focused);
        if (!handedOn) {
            focused->clearFocus();
            // No ring stays on a field that no longer has the keyboard.
            if (win) win->focusRingMoved();
        }
    }
    // A field may be editing without holding the keyboard focus (its window is not active).
    QList<TextField*> fields = findChildren<TextField*>();
    if (auto* self = qobject_cast<TextField*>(this)) fields.push_back(self);
    for (const QPointer<TextField>& field : std::vector<QPointer<TextField>>(fields.begin(), fields.end())) {
        if (!field || !field->isEditing()) continue;
        // A field that keeps the keyboard until its list shows items goes on editing.
        QWidget* now = QApplication::focusWidget();
        if (handedOn && now && (now == field || field->isAncestorOf(now))) continue;
        field->resignFirstResponder();
    }
    return true;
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

ViewController* View::rootOf() const {
    return controller_ && controller_->viewIfLoaded() == this ? controller_.data() : nullptr;
}

void View::runLayout() {
    QPointer<ViewController> screen = rootOf();
    if (screen) screen->viewWillLayoutSubviews();
    layoutSubviews();
    if (screen) screen->viewDidLayoutSubviews();
}

QEvent::Type touchesCancelledEvent() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

FocusRingPlace View::focusRingPlace() { return {this, Rect(0, 0, width(), height())}; }

void View::focusRingMoved() {
    if (auto* win = qobject_cast<Window*>(window())) win->focusRingMoved();
}

void View::keyboardStopAppeared() {
    if (auto* win = qobject_cast<Window*>(window())) win->keyboardStopAppeared(*this);
}

bool View::event(QEvent* event) {
    // What its window shows there is no longer this view's (paintedPixels).
    if (event->type() == QEvent::Hide) paintedPlace_ = QRect();
    if (event->type() == touchesCancelledEvent()) {
        touchesCancelled();
        return true;
    }
    return QWidget::event(event);
}

void View::mousePressEvent(QMouseEvent* event) {
    if (ViewController* screen = rootOf(); screen && isUserInteractionEnabled()) {
        screen->touchesBegan({Point(event->position())});
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

GestureRecognizer* View::addGestureRecognizer(std::unique_ptr<GestureRecognizer> recognizer) {
    if (!recognizer) return nullptr;
    GestureRecognizer* raw = recognizer.release();
    raw->setParent(this);
    raw->attach(this);
    return raw;
}

void View::removeGestureRecognizer(GestureRecognizer* recognizer) {
    if (!recognizer || recognizer->view() != this) return;
    recognizer->attach(nullptr);
    recognizer->deleteLater();
}

std::vector<GestureRecognizer*> View::gestureRecognizers() const {
    std::vector<GestureRecognizer*> list;
    for (QObject* child : children())
        if (auto* g = qobject_cast<GestureRecognizer*>(child); g && g->view() == this) list.push_back(g);
    return list;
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

void View::draw(QPainter&) {}

void View::updateShadow() {
    update();
    if (View* parent = superview()) parent->update();
}

void View::updateClipMask() {
    // A rounded clip holds for the subviews too: the widget's mask clips them (square corners
    // need none, Qt clips children to their parent's rectangle anyway). A mask has no soft
    // edge, so it lies one point outside the rounded shape: the view's own content is cut with
    // an antialiased edge in paintEvent, and the mask must not cut that edge again.
    const double radius = layer_.cornerRadius();
    if (!layer_.masksToBounds() || radius <= 0 || width() <= 0 || height() <= 0) {
        if (!mask().isEmpty()) clearMask();
        return;
    }
    QPainterPath shape;
    shape.addRoundedRect(QRectF(-1, -1, width() + 2, height() + 2), radius + 1, radius + 1);
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

void View::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateClipMask();
}

void View::paintContent(QPainter& painter, const QPainterPath& shape) {
    if (presentationBackground_.alpha() > 0) {
        const QRectF area(0, 0, width(), height());
        const QTransform device = painter.deviceTransform();
        if (layer_.cornerRadius() <= 0 && device.type() <= QTransform::TxTranslate) {
            // A plain rectangle on whole pixels, in bands of a few rows: Qt hands a fill of more
            // rows to its thread pool in pieces, waking threads at every paint (a grid's
            // background at every scroll step). The same pixels are filled with the same colour.
            constexpr double kBandRows = 32;
            for (double top = 0; top < area.height(); top += kBandRows)
                painter.fillRect(QRectF(0, top, area.width(), std::min(kBandRows, area.height() - top)),
                                 presentationBackground_);
        } else {
            painter.fillPath(shape, presentationBackground_);
        }
    }
    // Sublayers lie on the view's background, under what the view draws itself (its texts and
    // images stand for the subviews that would carry them).
    paintSublayers(painter, layer_);
    draw(painter);
    paintSubviewShadows(painter, *this);
}

void View::paintEvent(QPaintEvent*) {
    paintedPlace_ = QRect(mapTo(window(), QPoint(0, 0)), size());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(effectiveAlpha());
    const QRectF area(0, 0, width(), height());
    const double radius = layer_.cornerRadius();
    QPainterPath shape;
    shape.addRoundedRect(area, radius, radius);
    if (layer_.masksToBounds() && radius > 0 && !area.isEmpty()) {
        // The content is drawn on a picture at the target's resolution whose corners are then
        // cut along the antialiased rounded shape: a clip path would leave stair-stepped edges.
        const QTransform device = painter.deviceTransform();
        const qreal scale = std::max<qreal>(1, std::hypot(device.m11(), device.m12()));
        const QSize pixels(static_cast<int>(std::ceil(area.width() * scale)),
                           static_cast<int>(std::ceil(area.height() * scale)));
        // A view whose drawing has a key, with nothing on it but its background, paints the cut
        // picture kept for that key again.
        std::optional<CutPictures::Key> key;
        if (auto own = contentKey(); own && layer_.sublayers().empty() && !hasSubviewShadows(*this)) {
            const QRgba64 background = presentationBackground_.rgba64();
            key = CutPictures::Key{*own, static_cast<std::uint64_t>(background), pixels, area.width(), area.height(),
                                   radius, scale};
        }
        QImage content = key ? CutPictures::shared().find(*key) : QImage();
        if (content.isNull()) {
            content = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            content.setDevicePixelRatio(scale);
            content.fill(theme::color(theme::clear));
            {
                QPainter offscreen(&content);
                offscreen.setRenderHint(QPainter::Antialiasing);
                paintContent(offscreen, shape);
            }
            CornerMask::of(pixels, area.width(), area.height(), radius, scale).apply(content);
            if (key) CutPictures::shared().insert(*key, content);
        }
        // Put in place in bands of a few rows: the widget's rounded mask makes the clip a region,
        // and Qt hands a picture of more rows under such a clip to its thread pool in pieces,
        // waking threads at every paint. The same pixels land in the same places.
        constexpr int kBandRows = 32;
        const double pointsPerRow = area.height() / pixels.height();
        for (int top = 0; top < pixels.height(); top += kBandRows) {
            const int rows = std::min(kBandRows, pixels.height() - top);
            painter.drawImage(QRectF(0, top * pointsPerRow, area.width(), rows * pointsPerRow), content,
                              QRectF(0, top, pixels.width(), rows));
        }
    } else {
        painter.save();
        paintContent(painter, shape);
        painter.restore();
    }
    if (layer_.borderWidth() > 0) {
        const double half = layer_.borderWidth() / 2;
        QPainterPath border;
        border.addRoundedRect(area.adjusted(half, half, -half, -half), radius, radius);
        painter.setPen(QPen(layer_.borderColor(), layer_.borderWidth()));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(border);
    }
}

void View::animate(double duration, double delay, AnimationOptions options,
                   const std::function<void()>& animations, std::function<void(bool)> completion) {
    AnimationTransaction transaction;
    AnimationTransaction* previous = currentTransaction;
    currentTransaction = &transaction;
    if (animations) animations();
    currentTransaction = previous;
    auto records = std::make_shared<std::vector<AnimationTransaction::Record>>(std::move(transaction.records));
    using Property = AnimationTransaction::Record::Property;
    AnimationClock::shared().add(
        duration, delay,
        options.timing ? options.timing : AnimationClock::Easing([curve = options.curve](double p) { return applyCurve(curve, p); }),
        [records](double t) {
            for (auto& r : *records) {
                View* v = r.view;
                if (!v) continue;
                switch (r.property) {
                case Property::frame:
                    if (v->frameGeneration_ != r.generation) break;
                    v->setPresentationFrame(Rect(lerp(r.fromFrame.x(), r.toFrame.x(), t),
                                                 lerp(r.fromFrame.y(), r.toFrame.y(), t),
                                                 lerp(r.fromFrame.width(), r.toFrame.width(), t),
                                                 lerp(r.fromFrame.height(), r.toFrame.height(), t)));
                    break;
                case Property::alpha:
                    if (v->alphaGeneration_ == r.generation) v->setPresentationAlpha(lerp(r.fromAlpha, r.toAlpha, t));
                    break;
                case Property::background:
                    if (v->backgroundGeneration_ == r.generation) v->setPresentationBackground(lerp(r.fromColor, r.toColor, t));
                    break;
                case Property::transform:
                    if (v->transformGeneration_ == r.generation)
                        v->setPresentationTransform(AffineTransform::interpolate(r.fromTransform, r.toTransform, t));
                    break;
                }
            }
        },
        std::move(completion));
}

void View::animate(double duration, const std::function<void()>& animations,
                   std::function<void(bool)> completion) {
    animate(duration, 0, AnimationOptions{}, animations, std::move(completion));
}

void View::transition(View* view, double duration, const std::function<void()>& animations,
                      std::function<void(bool)> completion) {
    // A picture of the view as it was lies over it and fades out, so the old content
    // dissolves into the new one (which the block may still be laying out).
    QPointer<ImageView> veil;
    if (view && duration > 0 && view->width() > 0 && view->height() > 0) {
        // What the window shows of it, when it is there: painting the view again for the picture
        // cost a busy view (the calendar's month) a good part of its frame.
        // Into the memory of the view's last fade picture, when it has one of that size.
        QImage before = view->paintedPixels(std::move(view->fadePicture_));
        view->fadePicture_ = QImage();
        if (before.isNull()) {
            before = QImage(view->size(), QImage::Format_ARGB32_Premultiplied);
            before.fill(theme::color(theme::clear));
            QPainter painter(&before);
            view->render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        }
        auto picture = std::make_unique<ImageView>(view->bounds());
        picture->setImage(before);
        picture->setUserInteractionEnabled(false);
        veil = view->addSubview(std::move(picture));
    }
    if (animations) animations();
    QPointer<View> target(view);
    AnimationClock::shared().add(
        duration, 0, Curve::linear,
        [target, veil](double t) {
            if (!veil || !target) return;
            // Whatever the new content adds stays under the old picture until it is gone.
            veil->raise();
            veil->setFrame(target->bounds());
            veil->setPresentationAlpha(1 - t);
        },
        [target, veil, completion = std::move(completion)](bool finished) {
            if (veil) {
                // The picture's memory waits for the view's next fade.
                if (target && target->fadePicture_.isNull()) target->fadePicture_ = veil->image();
                veil->setImage(QImage());
                veil->removeFromSuperview();
            }
            if (completion) completion(finished);
        });
}

void deleteViewLater(View* view) {
    // Without an application the process is ending and widgets can no longer be deleted.
    if (view && QCoreApplication::instance()) view->deleteLater();
}

}  // namespace ui
