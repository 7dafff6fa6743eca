/*
 * Renders a view, or a controller's root view, into a premultiplied ARGB image the size of the
 * view's frame times the scale. Posted events and layout are flushed first; the PNG variant saves
 * the same image.
 */
#include "platform/ui/controllers/Render.h"
#include "platform/ui/core/Theme.h"

#include "platform/ui/view/View.h"
#include "platform/ui/controllers/ViewController.h"

#include <QCoreApplication>
#include <QPainter>

namespace ui {

QImage renderToImage(View& view, double scale) {
    // Pending layouts first, so the picture shows the laid-out screen.
    QCoreApplication::sendPostedEvents();
    view.layoutIfNeeded();
    // Each side is truncated and is at least one pixel: a 100.6 by 0 frame at scale 2 gives 201 by
    // 1.
    const QSize size(std::max(1, static_cast<int>(view.frame().width() * scale)),
                     std::max(1, static_cast<int>(view.frame().height() * scale)));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // The pixel ratio lets the painter draw in points while the image holds scale times as many
    // pixels.
    image.setDevicePixelRatio(scale);
    image.fill(theme::color(theme::clear));
    QPainter painter(&image);
    view.render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    painter.end();
    return image;
}

QImage renderToImage(ViewController& controller, double scale) {
    return renderToImage(*controller.view(), scale);
}

bool renderToPng(ViewController& controller, const std::string& path, double scale) {
    return renderToImage(controller, scale).save(QString::fromStdString(path), "PNG");
}

}  // namespace ui
