#include "platform/ui/view/View.h"

#include "platform/dispatch/Dispatch.h"

#include <QBackingStore>
#include <QPaintDevice>
#include <QPointer>
#include <QWindow>

#include <cmath>
#include <cstring>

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

// The pixels the window shows, when they are a raster image in the window's backing store.
const QImage* windowPixels(const QWidget& widget) {
    const QWidget* top = widget.window();
    const QWindow* shown = top ? top->windowHandle() : nullptr;
    if (!shown || !shown->isExposed()) return nullptr;
    QBackingStore* store = top->backingStore();
    QPaintDevice* device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image) return nullptr;
    return static_cast<const QImage*>(device);
}

QRect inPixels(const QRect& place, double ratio) {
    return QRect(static_cast<int>(std::lround(place.x() * ratio)), static_cast<int>(std::lround(place.y() * ratio)),
                 static_cast<int>(std::lround(place.width() * ratio)),
                 static_cast<int>(std::lround(place.height() * ratio)));
}

}  // namespace

bool View::isPaintedWhereItStands() const {
    const QWidget* top = window();
    // Moved since it was painted: what stands at its place now is not yet its own.
    return top && isVisible() && !paintedPlace_.isEmpty() && paintedPlace_ == QRect(mapTo(top, QPoint(0, 0)), size());
}

QImage View::paintedPixels(QImage into) const {
    // Seen through a fading superview, or under something drawn over it, the window's pixels
    // there are not the view's own.
    if (!isPaintedWhereItStands() || effectiveAlpha() < 1 || drawnOver(*this)) return {};
    const QImage* painted = windowPixels(*this);
    if (!painted) return {};
    const double ratio = painted->devicePixelRatio();
    const QRect pixels = inPixels(paintedPlace_, ratio);
    if (!painted->rect().contains(pixels)) return {};
    if (into.size() != pixels.size() || into.format() != painted->format() || !into.isDetached()) {
        QImage copy = painted->copy(pixels);
        copy.setDevicePixelRatio(ratio);
        return copy;
    }
    const qsizetype rowBytes = static_cast<qsizetype>(pixels.width()) * painted->depth() / 8;
    for (int row = 0; row < pixels.height(); ++row)
        std::memcpy(into.scanLine(row), painted->constScanLine(pixels.y() + row) + pixels.x() * painted->depth() / 8,
                    static_cast<std::size_t>(rowBytes));
    into.setDevicePixelRatio(ratio);
    return into;
}

void View::prepareFadePicture() {
    const QImage* painted = windowPixels(*this);
    if (!painted || preparingFadePicture_ || size().isEmpty()) return;
    const QSize pixels = inPixels(QRect(QPoint(), size()), painted->devicePixelRatio()).size();
    const QImage::Format format = painted->format();
    if (fadePicture_.size() == pixels && fadePicture_.format() == format) return;
    preparingFadePicture_ = true;
    dispatch::global().async([self = QPointer<View>(this), pixels, format] {
        QImage picture(pixels, format);
        // Filling it touches every page here, off the GUI thread.
        picture.fill(0);
        dispatch::main().async([self, picture = std::move(picture)]() mutable {
            if (!self) return;
            self->preparingFadePicture_ = false;
            // A fade that ran meanwhile left its own picture's memory.
            if (self->fadePicture_.isNull()) self->fadePicture_ = std::move(picture);
        });
    });
}

}  // namespace ui
