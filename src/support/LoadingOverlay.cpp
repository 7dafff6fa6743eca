#include "support/LoadingOverlay.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Theme.h"
#include "platform/ui/VisualEffectView.h"

#include <QPointer>

#include <optional>

namespace {
// The indicator kit's animation type the overlay asks for.
constexpr int kIndicatorType = 16;
}  // namespace

void showLoadingOverlay(ui::View* view) {
    QPointer<ui::View> weak(view);
    // The frame is read when the call is made; off the main thread the view is only read
    // once the queue runs.
    std::optional<ui::Rect> bounds;
    if (view && dispatch::isMainThread()) bounds = view->bounds();

    dispatch::main().async([weak, bounds] {
        if (!weak) return;
        auto blur = std::make_unique<ui::VisualEffectView>(ui::BlurStyle::dark, bounds.value_or(weak->bounds()));
        blur->setAutoresizingMask(ui::autoresizing::flexibleWidth | ui::autoresizing::flexibleHeight);
        blur->setTag(kLoadingOverlayTag);
        blur->setAlpha(0);
        ui::View* layer = blur.get();
        ui::View::animate(0.3, 0, ui::AnimationOptions{ui::Curve::easeIn}, [layer] { layer->setAlpha(1); });
        weak->addSubview(std::move(blur));
    });

    dispatch::main().async([weak, bounds] {
        if (!weak) return;
        const double side = ui::theme::size(ui::theme::loadingIndicator);
        const ui::Rect area = bounds.value_or(weak->bounds());
        // Centred in the covered view's own bounds, whatever its position in its superview.
        const ui::Rect frame(area.center().x() - side / 2, area.center().y() - side / 2, side, side);
        auto indicator = std::make_unique<ui::ActivityIndicatorView>(frame, kIndicatorType, ui::theme::color(ui::theme::accent));
        indicator->startAnimating();
        weak->addSubview(std::move(indicator));
    });
}

void hideLoadingOverlay(ui::View* view) {
    QPointer<ui::View> weak(view);
    dispatch::main().async([weak] {
        if (!weak) return;
        for (ui::View* child : weak->subviews()) {
            if (qobject_cast<ui::ActivityIndicatorView*>(child)) child->removeFromSuperview();
            else if (child->tag() == kLoadingOverlayTag) child->removeFromSuperview();
        }
    });
}
