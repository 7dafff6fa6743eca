#include "platform/ui/View.h"

#include <QBackingStore>
#include <QPaintDevice>
#include <QWindow>

#include <cmath>

namespace ui {
namespace {

// Whether anything drawn after `widget` may lie over it: a later sibling of it, or of one of
// its superviews, shown where it stands (an alert's dimming, an overlay). What the window shows
// there is then not the view alone.
bool drawnOver(const QWidget& widget) {
    const QWidget* top = widget.window();
    const QRect place(widget.mapTo(top, QPoint(0, 0)), widget.size());
    for (const QWidget* w = &widget; w && w != top; w = w->parentWidget()) {
        const QWidget* parent = w->parentWidget();
        if (!parent) break;
        const QObjectList& siblings = parent->children();
        const qsizetype at = siblings.indexOf(const_cast<QWidget*>(w));
        for (qsizetype i = at + 1; i < siblings.size(); ++i) {
            const auto* sibling = qobject_cast<const QWidget*>(siblings.at(i));
            if (!sibling || sibling->isWindow() || !sibling->isVisible()) continue;
            if (QRect(sibling->mapTo(top, QPoint(0, 0)), sibling->size()).intersects(place)) return true;
        }
    }
    return false;
}

}  // namespace

bool View::isPaintedWhereItStands() const {
    const QWidget* top = window();
    // Moved since it was painted: what stands at its place now is not yet its own.
    return top && isVisible() && !paintedPlace_.isEmpty() && paintedPlace_ == QRect(mapTo(top, QPoint(0, 0)), size());
}

QImage View::paintedPixels() const {
    // Seen through a fading superview, or under something drawn over it, the window's pixels
    // there are not the view's own.
    if (!isPaintedWhereItStands() || effectiveAlpha() < 1 || drawnOver(*this)) return {};
    const QWidget* top = window();
    const QWindow* shown = top->windowHandle();
    if (!shown || !shown->isExposed()) return {};
    QBackingStore* store = top->backingStore();
    QPaintDevice* device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image) return {};
    const auto& painted = *static_cast<const QImage*>(device);
    const double ratio = painted.devicePixelRatio();
    const QRect pixels(static_cast<int>(std::lround(paintedPlace_.x() * ratio)),
                       static_cast<int>(std::lround(paintedPlace_.y() * ratio)),
                       static_cast<int>(std::lround(paintedPlace_.width() * ratio)),
                       static_cast<int>(std::lround(paintedPlace_.height() * ratio)));
    if (!painted.rect().contains(pixels)) return {};
    QImage copy = painted.copy(pixels);
    copy.setDevicePixelRatio(ratio);
    return copy;
}

}  // namespace ui
