#include "platform/ui/view/View.h"
#include "platform/ui/core/Theme.h"

#include "platform/ui/controls/ImageView.h"
#include "platform/ui/view/ViewAnimationTransaction.h"

#include <QPainter>

namespace ui {

thread_local AnimationTransaction* currentAnimationTransaction = nullptr;

namespace {

double lerp(double a, double b, double t) { return a + (b - a) * t; }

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
    currentAnimationTransaction = &transaction;
    if (animations) animations();
    currentAnimationTransaction = previous;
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
}  // namespace ui
