#pragma once

#include "platform/ui/core/AffineTransform.h"
#include "platform/ui/core/AnimationClock.h"
#include "platform/ui/core/Theme.h"
#include "platform/ui/core/Geometry.h"
#include "platform/ui/view/AccessibleInfo.h"

#include <QColor>
#include <QEvent>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QPainter;
class QPainterPath;

namespace ui {

class View;
class ViewController;
class ViewOwner;
class LayerAnimation;
class GestureRecognizer;
struct LayerState;
struct ShapeLayer;
struct Transform3D;

// Where the keyboard focus ring of a focused view stands: around a rectangle of a view (its
// own bounds for a button; the focused item's cell for a grid; one tab of the tab bar).
struct FocusRingPlace {
    View* view = nullptr;
    Rect rect;
};

// Drawing properties of a view, as the layer of the phone kit carries them.
class Layer {
public:
    explicit Layer(View& owner);
    ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    View& view() const { return owner_; }

    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool masks);
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double width);
    QColor borderColor() const { return borderColor_; }
    void setBorderColor(const QColor& color);
    double shadowOpacity() const { return shadowOpacity_; }
    void setShadowOpacity(double opacity);
    double shadowRadius() const { return shadowRadius_; }
    void setShadowRadius(double radius);
    Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(Size offset);
    QColor shadowColor() const { return shadowColor_; }
    void setShadowColor(const QColor& color);

    // The layer model (LayerModel.cpp): opacity (the view's alpha), a 3D transform about the
    // centre, sublayers (layers of other views, drawn inside this one after its own content),
    // a shape mask, and animations by key.
    double opacity() const;
    void setOpacity(double opacity);
    Rect frame() const;
    void setFrame(const Rect& frame);
    Transform3D transform() const;
    void setTransform(const Transform3D& transform);
    void addSublayer(Layer& layer);
    void removeFromSuperlayer();
    const std::vector<Layer*>& sublayers() const;
    Layer* superlayer() const;
    void setMask(std::shared_ptr<ShapeLayer> mask);
    std::shared_ptr<ShapeLayer> mask() const;
    // Adds a copy of the animation; one added under a key replaces the one running there.
    void addAnimation(const LayerAnimation& animation, const std::string& key);
    const LayerAnimation* animation(const std::string& key) const;
    std::vector<std::string> animationKeys() const;
    void removeAnimation(const std::string& key);
    void removeAllAnimations();
    // What is drawn now: the own values moved by the running animations.
    double presentationOpacity() const;
    Transform3D presentationTransform() const;
    // The value of a key path as drawn now.
    double presentationValue(const std::string& keyPath) const;
    // Advances the animations to the clock's time (the clock calls it at every frame).
    void tick();

private:
    View& owner_;
    std::unique_ptr<LayerState> state_;
    double cornerRadius_ = 0;
    bool masksToBounds_ = false;
    double borderWidth_ = 0;
    QColor borderColor_ = theme::color(theme::layerBorder);
    double shadowOpacity_ = 0;
    double shadowRadius_ = 3;
    Size shadowOffset_{0, -3};
    QColor shadowColor_ = theme::color(theme::layerShadow);
};

// How a view follows its superview's size changes (the bits can be combined).
namespace autoresizing {
inline constexpr unsigned none = 0;
inline constexpr unsigned flexibleLeftMargin = 1;
inline constexpr unsigned flexibleWidth = 2;
inline constexpr unsigned flexibleRightMargin = 4;
inline constexpr unsigned flexibleTopMargin = 8;
inline constexpr unsigned flexibleHeight = 16;
inline constexpr unsigned flexibleBottomMargin = 32;
}  // namespace autoresizing

// How strongly a fitting size holds to the target on one axis: `required` takes the target's
// length, anything below lets the content decide (the lowest, fitting level, hugs it).
namespace layoutPriority {
inline constexpr float required = 1000;
inline constexpr float defaultHigh = 750;
inline constexpr float defaultLow = 250;
inline constexpr float fittingSizeLevel = 50;
}  // namespace layoutPriority

// Options of a timed animation.
struct AnimationOptions {
    AnimationOptions() = default;
    AnimationOptions(Curve curve, bool allowUserInteraction = false)
        : curve(curve), allowUserInteraction(allowUserInteraction) {}
    // From the platform's option bits: the curve in bits 16-19 (0 ease in-out, 1 ease in,
    // 2 ease out, 3 linear), user interaction in bit 1. Other bits change nothing here.
    static AnimationOptions fromRawValue(unsigned long raw) {
        static constexpr Curve curves[] = {Curve::easeInOut, Curve::easeIn, Curve::easeOut, Curve::linear};
        const unsigned long curve = (raw >> 16) & 0xF;
        return AnimationOptions(curve < 4 ? curves[curve] : Curve::easeInOut, (raw & 0x2) != 0);
    }

    Curve curve = Curve::easeInOut;
    bool allowUserInteraction = false;
    // A pacing of its own (progress 0..1 in, progress out; may overshoot), in place of the curve.
    std::function<double(double)> timing;
};

// A rectangle on screen with subviews. Subviews are owned through Qt's parent-child
// ownership: adding a view hands it to its superview, removing it deletes it later.
// Frames are in the superview's coordinates; bounds are the view's own (their origin is the
// scroll offset of a scroll view).
//
// Animatable values (alpha, frame, background colour) have a model value, which the getters
// return and which is final at once, and a presentation value, which is what is drawn while
// an animation on the shared clock moves it.
class View : public QWidget {
    Q_OBJECT
public:
    explicit View(const Rect& frame = {});
    ~View() override;

    Rect frame() const { return frame_; }
    void setFrame(const Rect& frame);
    Rect bounds() const { return Rect(boundsOrigin_, frame_.size()); }
    void setBoundsSize(Size size) { setFrame(Rect(frame_.topLeft(), size)); }
    Point center() const { return frame_.center(); }
    void setCenter(Point center);
    Rect presentationFrame() const { return presentationFrame_; }
    // A transform about the view's centre; animatable like the frame.
    AffineTransform transform() const { return transform_; }
    void setTransform(const AffineTransform& transform);
    AffineTransform presentationTransform() const { return presentationTransform_; }
    QColor presentationBackgroundColor() const { return presentationBackground_; }

    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    double alpha() const { return alpha_; }
    void setAlpha(double alpha);
    double presentationAlpha() const { return presentationAlpha_; }
    // The alpha this view is drawn with: its own times every superview's.
    double effectiveAlpha() const;
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    QColor backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const QColor& color);
    QColor tintColor() const;
    void setTintColor(const QColor& color);
    bool clipsToBounds() const { return layer_.masksToBounds(); }
    void setClipsToBounds(bool clips) { layer_.setMasksToBounds(clips); }
    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled);
    Layer& layer() { return layer_; }
    const Layer& layer() const { return layer_; }

    // Hierarchy. Subviews are listed back to front.
    View* superview() const;
    std::vector<View*> subviews() const;
    template <class T>
    T* addSubview(std::unique_ptr<T> view) {
        T* raw = view.get();
        adopt(view.release(), -1);
        return raw;
    }
    template <class T>
    T* insertSubview(std::unique_ptr<T> view, int index) {
        T* raw = view.get();
        adopt(view.release(), index);
        return raw;
    }
    // Moves an existing view (already owned by some superview) under this one.
    void addSubview(View* view);
    void bringSubviewToFront(View* view);
    void sendSubviewToBack(View* view);
    // Leaves the superview; the view is deleted once control returns to the event loop.
    void removeFromSuperview();
    // Leaves the superview and hands the view to the caller.
    std::unique_ptr<View> detachFromSuperview();
    bool isDescendant(const View* ancestor) const;
    // This view or the first descendant (depth first) with the tag.
    View* viewWithTag(int tag);
    // The view controller whose root view this is, or the nearest one above.
    ViewController* owningViewController() const;
    // Makes `controller` (a ViewController, as it loads its root view) the screen that owns
    // this view.
    template <class Controller>
    void setOwningViewController(Controller* controller) {
        ownerObject_ = controller;
        owner_ = controller;
    }

    // Ends text editing (drops keyboard focus) in this view and its subviews.
    bool endEditing(bool force);

    // Gesture recognisers watch the mouse on this view; the view owns them.
    GestureRecognizer* addGestureRecognizer(std::unique_ptr<GestureRecognizer> recognizer);
    void removeGestureRecognizer(GestureRecognizer* recognizer);
    std::vector<GestureRecognizer*> gestureRecognizers() const;

    // The pixels its window shows of this view, copied from the window's backing store: what
    // was painted there, without painting anything again. Null unless the view was painted
    // since it was last shown, at the place in the window where it stands now, wholly opaque to
    // its superviews and with nothing shown over it (a later sibling of it or of a superview),
    // in a window on screen with a raster backing store (PaintedPixels.cpp).
    // Written into `into` when that picture has the size and format and is not shared: no new
    // memory for a picture taken again and again (a calendar's month fades).
    QImage paintedPixels(QImage into = {}) const;
    // Has the memory of this view's next fade picture (see transition) made ready on a worker
    // thread, for a view that fades often: a first touch of fresh memory costs the GUI thread a
    // page fault per page, some hundreds for a view of a window's width. A fade keeps its
    // picture's memory for the next one; this readies it before the first.
    void prepareFadePicture();
    bool fadePictureReady() const { return !fadePicture_.isNull(); }
    // Whether the view was painted since it was last shown, where it stands now: what its
    // window shows there is this view.
    bool isPaintedWhereItStands() const;

    // Layout: subclasses place their subviews here; it runs after size changes and after
    // setNeedsLayout once control returns to the event loop (or at layoutIfNeeded).
    virtual void layoutSubviews() {}
    // Called when a subview is hidden or shown.
    virtual void subviewVisibilityChanged(View* subview) { (void)subview; }
    void setNeedsLayout();
    void layoutIfNeeded();
    virtual Size sizeThatFits(Size size) const;
    void sizeToFit();
    // The size the view's content asks for; noIntrinsicMetric (-1) where it has no opinion.
    static constexpr double noIntrinsicMetric = -1;
    virtual Size intrinsicContentSize() const { return Size(noIntrinsicMetric, noIntrinsicMetric); }
    // Tells the superview that the intrinsic size changed, so it lays out again.
    void invalidateIntrinsicContentSize();
    // The size that suits the view's content for a target size: each axis takes the target's
    // length when its priority is required, else the content's own (sizeThatFits).
    virtual Size systemLayoutSizeFitting(Size target, float horizontalPriority = layoutPriority::fittingSizeLevel,
                                         float verticalPriority = layoutPriority::fittingSizeLevel) const;

    // Animates the changes that `animations` makes to alpha, frame and background colour of
    // any views, on the shared clock. The completion runs when the animation ends.
    static void animate(double duration, double delay, AnimationOptions options,
                        const std::function<void()>& animations,
                        std::function<void(bool)> completion = {});
    static void animate(double duration, const std::function<void()>& animations,
                        std::function<void(bool)> completion = {});
    // Runs `animations` at once and a cross-dissolve of `view` over `duration` (a picture view
    // over it: controls/ViewTransition.cpp).
    static void transition(View* view, double duration, const std::function<void()>& animations,
                           std::function<void(bool)> completion = {});

    // Where the focus ring stands while this view has the keyboard focus: around the whole
    // view by default. A view whose ring moves (a grid's arrows) calls focusRingMoved().
    virtual FocusRingPlace focusRingPlace();
    void focusRingMoved();
    // This view now offers the keyboard focus (a list showing its first items): tells the window.
    void keyboardStopAppeared();
    // False while a view that takes the focus has nothing to focus (a list without items): Tab
    // passes it by.
    virtual bool offersKeyboardFocus() const { return true; }

    // What a screen reader hears of this view (`platform/ui/accessibility`): its own description
    // (`describeForAccessibility`), with the label, hint and role set here in its place.
    AccessibleInfo accessibleInfo() const;
    void setAccessibilityLabel(std::string label);
    void setAccessibilityHint(std::string hint);
    void setAccessibilityRole(QAccessible::Role role);
    // Covers the window behind it while it is up (an alert's overlay).
    void setAccessibilityModal(bool modal);
    // The screen reader's press: what a click does; false when the view does nothing then.
    virtual bool accessibilityActivate() { return false; }
    // One step up (+1) or down (-1) of a view with a value; false when it has none.
    virtual bool accessibilityAdjust(int step) {
        (void)step;
        return false;
    }
    // The value a screen reader sets, taken in one change; false for a view that moves only by
    // steps (accessibilityAdjust), which the value is then reached by.
    virtual bool accessibilitySetValue(double value) {
        (void)value;
        return false;
    }

    // True for a view that follows mouse drags along this axis itself (a picker's wheel): no
    // scroll view around it takes such a drag over.
    virtual bool followsDragsAlong(Qt::Orientation axis) const {
        (void)axis;
        return false;
    }

protected:
    // What the view is for a screen reader; a plain container by default (the root of a screen
    // is a pane named by the screen's title).
    virtual void describeForAccessibility(AccessibleInfo& info) const;
    // Subclasses draw their content here, after the background; the painter already
    // carries the view's alpha.
    virtual void draw(QPainter& painter);
    // A key that sums up everything draw() paints for the view's size, for a view whose drawing
    // depends on nothing else (an image view: its picture and how it fits it). With rounded
    // corners, such a view's cut picture is then kept and shared (CutPictures) while the key,
    // background, size and scale stay. Nullopt (the default): drawn at every paint.
    virtual std::optional<std::uint64_t> contentKey() const { return std::nullopt; }
    void paintEvent(QPaintEvent* event) override;
    // The background, sublayers, own drawing and subviews' shadows, in that order.
    void paintContent(QPainter& painter, const QPainterPath& shape);
    void resizeEvent(QResizeEvent* event) override;
    // A press that no subview took: on a screen's root view it reaches the screen's
    // touchesBegan.
    void mousePressEvent(QMouseEvent* event) override;
    // The press under way was taken over (a drag that pans a scroll view): forget it, as no
    // release will come for it. Nothing by default.
    virtual void touchesCancelled() {}
    bool event(QEvent* event) override;
    // Called when the bounds origin (scroll offset) changes.
    void setBoundsOrigin(Point origin);
    // Re-applies the presentation frame to the widget, e.g. after the superview scrolled.
    void applyGeometry();
    // A widget over this view's content that is not a subview and stays in place while the
    // content scrolls (a scroll view's indicators); none by default.
    virtual QWidget* widgetKeptInPlace() const { return nullptr; }

private:
    friend class Layer;
    friend struct AnimationTransaction;
    // A change of the bounds origin by `moved` points done by having Qt move the subviews and
    // the pixels already painted; false when that cannot show the same and the view is to be
    // painted anew.
    bool movePaintedPixels(Point moved);
    void adopt(View* view, int index);
    void applyAlpha();
    void resizeSubviews(Size oldSize, Size newSize);
    void setPresentationFrame(const Rect& frame);
    void setPresentationAlpha(double alpha);
    void setPresentationBackground(const QColor& color);
    void setPresentationTransform(const AffineTransform& transform);
    void updateShadow();
    void updateClipMask();
    // Marks the view opaque to Qt (WA_OpaquePaintEvent) while it paints every pixel of its
    // rectangle; the second also refreshes its subviews, whose drawn alpha follows this view's.
    void refreshOpaquePainting();
    void refreshOpaquePaintingBelow();
    // layoutSubviews, with the owning screen's will/did-layout calls around it for its root view.
    void runLayout();
    // The screen whose root view this is, or null.
    ViewOwner* rootOf() const;

    Layer layer_{*this};
    Rect frame_;
    Rect presentationFrame_;
    Point boundsOrigin_;
    double alpha_ = 1;
    // Where in its window the view was last painted; empty since it was hidden.
    QRect paintedPlace_;
    // The memory of the next fade picture: the last fade's, or one readied by prepareFadePicture.
    QImage fadePicture_;
    bool preparingFadePicture_ = false;
    double presentationAlpha_ = 1;
    QColor backgroundColor_ = theme::color(theme::clear);
    QColor presentationBackground_ = theme::color(theme::clear);
    QColor tintColor_;
    int tag_ = 0;
    unsigned autoresizingMask_ = autoresizing::none;
    bool hidden_ = false;
    bool userInteractionEnabled_ = true;
    bool layoutPending_ = false;
    // Generations let a plain assignment stop a running animation of the same value.
    unsigned frameGeneration_ = 0;
    unsigned alphaGeneration_ = 0;
    unsigned backgroundGeneration_ = 0;
    unsigned transformGeneration_ = 0;
    AffineTransform transform_;
    AffineTransform presentationTransform_;
    // The screen that owns this view (`setOwningViewController`): the object, to know it
    // lives, and the screen as the view sees it.
    QPointer<QObject> ownerObject_;
    ViewOwner* owner_ = nullptr;
    std::string accessibilityLabel_;
    std::string accessibilityHint_;
    std::optional<QAccessible::Role> accessibilityRole_;
    bool accessibilityModal_ = false;
};

// The event that tells a view (and the gesture recognisers watching it) that the press under
// way was taken over; a view answers it with touchesCancelled().
QEvent::Type touchesCancelledEvent();

// Deletes a view owned by nobody else once control returns to the event loop.
void deleteViewLater(View* view);

}  // namespace ui
