/*
 * Records the property changes made inside an animation block, then plays them on the shared
 * animation clock. While the block runs, a thread-local transaction is current, and each change
 * appends a record with its from and to values and a generation. Afterwards the clock calls the
 * tick once per frame with progress t. The tick writes interpolated presentation values. A record
 * is skipped once its view's generation for that property has moved on.
 */
#include "platform/ui/view/View.h"

#include "platform/ui/view/ViewAnimationTransaction.h"

namespace ui {

// Null outside any block. Each animate call saves it and then restores it, so nested blocks
// collect their own records.
thread_local AnimationTransaction* currentAnimationTransaction = nullptr;

namespace {

double lerp(double a, double b, double t) { return a + (b - a) * t; }

// Interpolates each channel separately in floating point. For example, alpha going from 0 to 1 at
// t = 0.25 gives 0.25.
QColor lerp(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(static_cast<float>(lerp(a.redF(), b.redF(), t)),
                            static_cast<float>(lerp(a.greenF(), b.greenF(), t)),
                            static_cast<float>(lerp(a.blueF(), b.blueF(), t)),
                            static_cast<float>(lerp(a.alphaF(), b.alphaF(), t)));
}

}  // namespace

void View::animate(double duration, double delay, AnimationOptions options,
                   const std::function<void()>& animations, std::function<void(bool)> completion) {
    AnimationTransaction transaction;
    AnimationTransaction* previous = currentAnimationTransaction;
    // The block runs with this transaction current, so any change it makes is recorded here and
    // not shown at once.
    currentAnimationTransaction = &transaction;
    if (animations) animations();
    // Restoring the previous transaction, rather than clearing it, keeps an enclosing block
    // recording after this one ends.
    currentAnimationTransaction = previous;
    // The records are moved to the heap because the tick is stored by the clock and outlives this
    // stack transaction.
    auto records = std::make_shared<std::vector<AnimationTransaction::Record>>(std::move(transaction.records));
    using Property = AnimationTransaction::Record::Property;
    // A custom timing function, when given, takes the place of the named curve.
    AnimationClock::shared().add(
        duration, delay,
        options.timing ? options.timing : AnimationClock::Easing([curve = options.curve](double p) { return applyCurve(curve, p); }),
        [records](double t) {
            for (auto& r : *records) {
                View* v = r.view;
                // The QPointer is null once the view is destroyed, so its records are skipped.
                if (!v) continue;
                switch (r.property) {
                case Property::frame:
                    // If the frame was set again after this record, say at generation 3 against
                    // this record's 2, this older animation stops writing it.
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
    // No delay and default-constructed options.
    animate(duration, 0, AnimationOptions{}, animations, std::move(completion));
}

}  // namespace ui
