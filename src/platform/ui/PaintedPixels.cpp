#include "platform/ui/View.h"

#include <QBackingStore>
#include <QPaintDevice>
#include <QWindow>

#include <cmath>

namespace ui {

bool View::isPaintedWhereItStands() const {
    const QWidget* top = window();
    // Moved since it was painted: what stands at its place now is not yet its own.
    return top && isVisible() && !paintedPlace_.isEmpty() && paintedPlace_ == QRect(mapTo(top, QPoint(0, 0)), size());
}

QImage View::paintedPixels() const {
    if (!isPaintedWhereItStands()) return {};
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
