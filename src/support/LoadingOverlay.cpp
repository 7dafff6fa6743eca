#include "support/LoadingOverlay.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/core/Theme.h"
#include "platform/ui/controls/VisualEffectView.h"
#include "platform/ui/accessibility/Accessibility.h"
#include "platform/ui/accessibility/ReaderNotices.h"

#include <QPointer>

#include <optional>

namespace {

// The indicator kit's animation type the overlay asks for.
constexpr int kIndicatorType = 16;

// What a screen reader hears as a wait starts, and as its answer comes.
constexpr const char* kWaitText = "Cargando\u2026";
constexpr const char* kWaitEndedText = "Carga terminada";

// Takes the overlay's blur layers and spinners off the view; `end` ends the waits they show,
// else they are left (the user left one of them: the others go with it and are left too).
// True when it took a blur layer down.
bool removeOverlays(ui::View& view, bool end) {
    bool removed = false;
    for (ui::View* child : view.subviews()) {
        if (child->tag() == kLoadingOverlayTag) {
            removed = true;
            if (end) ui::endWaitsOf(*child);
            else ui::leaveWaitsIn(*child);
            child->removeFromSuperview();
        } else if (auto* spinner = qobject_cast<ui::ActivityIndicatorView*>(child)) {
            // A spinner taken down turns no more while it waits to be deleted.
            spinner->stopAnimating();
            spinner->removeFromSuperview();
        }
    }
    return removed;
}

}  // namespace

std::shared_ptr<ui::Wait> showLoadingOverlay(ui::View* view, std::function<void()> onLeave) {
    QPointer<ui::View> weak(view);
    // Leaving the wait takes the overlays of the view down at once, then tells the waiter.
    auto wait = std::make_shared<ui::Wait>([weak, onLeave = std::move(onLeave)] {
        if (weak) removeOverlays(*weak, false);
        if (onLeave) onLeave();
    });
    // The frame is read when the call is made; off the main thread the view is only read
    // once the queue runs.
    std::optional<ui::Rect> bounds;
    if (view && dispatch::isMainThread()) bounds = view->bounds();

    dispatch::main().async([weak, bounds, wait] {
        // A wait left or ended before its overlay came shows nothing.
        if (!weak || !wait->open()) return;
        auto blur = std::make_unique<ui::VisualEffectView>(ui::BlurStyle::dark, bounds.value_or(weak->bounds()));
        blur->setAutoresizingMask(ui::autoresizing::flexibleWidth | ui::autoresizing::flexibleHeight);
        blur->setTag(kLoadingOverlayTag);
        blur->setAlpha(0);
        ui::attachWait(*blur, wait);
        ui::View* layer = blur.get();
        ui::View::animate(0.3, 0, ui::AnimationOptions{ui::Curve::easeIn}, [layer] { layer->setAlpha(1); });
        // A screen reader meets the wait as a busy indicator and hears it start.
        blur->setAccessibilityRole(QAccessible::Animation);
        blur->setAccessibilityLabel(kWaitText);
        ui::announce(*weak, kWaitText);
        weak->addSubview(std::move(blur));
    });

    dispatch::main().async([weak, bounds, wait] {
        if (!weak || !wait->open()) return;
        const double side = ui::theme::size(ui::theme::loadingIndicator);
        const ui::Rect area = bounds.value_or(weak->bounds());
        // Centred in the covered view's own bounds, whatever its position in its superview.
        const ui::Rect frame(area.center().x() - side / 2, area.center().y() - side / 2, side, side);
        auto indicator = std::make_unique<ui::ActivityIndicatorView>(frame, kIndicatorType, ui::theme::color(ui::theme::accent));
        indicator->startAnimating();
        weak->addSubview(std::move(indicator));
    });
    return wait;
}

void hideLoadingOverlay(ui::View* view) {
    QPointer<ui::View> weak(view);
    // The answer has come: from here on its waits cannot be left.
    if (view && dispatch::isMainThread()) {
        for (ui::View* child : view->subviews()) {
            if (child->tag() == kLoadingOverlayTag) ui::endWaitsOf(*child);
        }
    }
    dispatch::main().async([weak] {
        if (weak && removeOverlays(*weak, true)) ui::announce(*weak, kWaitEndedText);
    });
}
