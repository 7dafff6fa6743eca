// View::transition fades a picture of the view as it was (an ImageView) over its new content,
// so it is built with the picture view, in the room above the view's own.
#include "platform/ui/view/View.h"
#include "platform/ui/core/Theme.h"

#include "platform/ui/controls/ImageView.h"

#include <QPainter>

namespace ui {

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
