#include "platform/ui/controllers/DefaultButtonMark.h"

#include "platform/ui/core/Theme.h"
#include "platform/ui/view/View.h"
#include "platform/ui/focus/AccessibleFocus.h"

namespace ui {

View* markDefaultButton(View& container, const Rect& frame, double outset, double cornerRadius, const QColor& color) {
    constexpr double kRingWidth = 2;
    auto ring = std::make_unique<View>(
        Rect(frame.left() - outset, frame.top() - outset, frame.width() + 2 * outset, frame.height() + 2 * outset));
    ring->setObjectName(QLatin1String(kDefaultButtonMarkName));
    ring->setBackgroundColor(theme::color(theme::clear));
    ring->layer().setBorderWidth(kRingWidth);
    ring->layer().setBorderColor(color);
    ring->layer().setCornerRadius(std::max(0.0, cornerRadius + outset));
    ring->setAttribute(Qt::WA_TransparentForMouseEvents);
    View* added = container.addSubview(std::move(ring));
    // On an alert that holds the keyboard, the marked button is what a screen reader hears as the focus.
    markedButtonChanged(container);
    return added;
}

}  // namespace ui
