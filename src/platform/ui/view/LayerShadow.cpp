/*
 * Makes drop shadows from an image's alpha and paints them for the subviews of a view.
 * `makeShadow` copies the alpha into a padded plane, blurs it with three horizontal and vertical
 * box passes, then fills it with the shadow colour. `paintSubviewShadows` renders each qualifying
 * subview to an image, builds its shadow and draws it offset under the subview.
 * `hasSubviewShadows` applies the same skip rules.
 */
#include "platform/ui/view/LayerShadow.h"

#include "platform/ui/core/Theme.h"
#include "platform/ui/view/View.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ui {
namespace {

// One pass of a box blur of the given half-width over an alpha plane, along rows or columns.
void boxBlur(std::vector<float>& alpha, int width, int height, int half, bool rows) {
    // A running sum over a window of 2 × half + 1 samples. Samples outside the plane count as 0
    // but the divisor stays the full window, so edges fade out. With half 2 the window is 5.
    const int lines = rows ? height : width;
    const int length = rows ? width : height;
    std::vector<float> line(static_cast<std::size_t>(length));
    const float window = static_cast<float>(2 * half + 1);
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> float& {
            return rows ? alpha[static_cast<std::size_t>(l * width + i)] : alpha[static_cast<std::size_t>(i * width + l)];
        };
        float sum = 0;
        // The starting sum is the window centred on index 0, with the part before the start left
        // out.
        for (int i = -half; i <= half; ++i)
            if (i >= 0 && i < length) sum += at(i);
        for (int i = 0; i < length; ++i) {
            line[static_cast<std::size_t>(i)] = sum / window;
            // The sample leaving the window is subtracted and the one entering is added, so each
            // pass takes time linear in the line length.
            const int out = i - half, in = i + half + 1;
            if (out >= 0) sum -= at(out);
            if (in < length) sum += at(in);
        }
        // Results go to `line` first, so the sums keep reading unblurred samples until the line is
        // done.
        for (int i = 0; i < length; ++i) at(i) = line[static_cast<std::size_t>(i)];
    }
}

}  // namespace

ShadowImage makeShadow(const QImage& content, const QColor& color, double opacity, double radius) {
    ShadowImage result;
    // Null content, no opacity or a fully clear colour gives an empty image with padding 0.
    if (content.isNull() || opacity <= 0 || color.alpha() == 0) return result;
    // Three box passes come close to a Gaussian blur of about half the radius.
    const int half = std::max(0, static_cast<int>(std::lround(std::max(0.0, radius) / 2)));
    result.padding = 3 * half + 1;
    // Converted so that every scanline can be read as `QRgb` values.
    const QImage source = content.convertToFormat(QImage::Format_ARGB32);
    const int w = source.width() + 2 * result.padding;
    const int h = source.height() + 2 * result.padding;
    std::vector<float> alpha(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0.0f);
    for (int y = 0; y < source.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < source.width(); ++x)
            alpha[static_cast<std::size_t>((y + result.padding) * w + x + result.padding)] = qAlpha(row[x]) / 255.0f;
    }
    // With half 0 the alpha is used unblurred.
    for (int pass = 0; pass < 3 && half > 0; ++pass) {
        boxBlur(alpha, w, h, half, true);
        boxBlur(alpha, w, h, half, false);
    }
    result.image = QImage(w, h, QImage::Format_ARGB32);
    // For an opaque colour at opacity 0.5, a fully covered pixel gets alpha lround(1 × 0.5 × 255)
    // = 128.
    const float strength = static_cast<float>(std::clamp(opacity, 0.0, 1.0) * color.alphaF());
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(result.image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int a = static_cast<int>(std::lround(alpha[static_cast<std::size_t>(y * w + x)] * strength * 255.0f));
            row[x] = qRgba(color.red(), color.green(), color.blue(), std::clamp(a, 0, 255));
        }
    }
    return result;
}

bool hasSubviewShadows(const View& superview) {
    for (const View* child : superview.subviews()) {
        const Layer& layer = child->layer();
        // The same conditions under which `paintSubviewShadows` skips a subview.
        if (!child->isHidden() && layer.shadowOpacity() > 0 && layer.shadowColor().alpha() != 0 &&
            !child->geometry().isEmpty())
            return true;
    }
    return false;
}

void paintSubviewShadows(QPainter& painter, View& superview) {
    for (View* child : superview.subviews()) {
        const Layer& layer = child->layer();
        if (child->isHidden() || layer.shadowOpacity() <= 0 || layer.shadowColor().alpha() == 0) continue;
        const QRect area = child->geometry();
        if (area.isEmpty()) continue;
        // What the subview draws, its own alpha included, gives the shadow its shape.
        QImage content(area.size(), QImage::Format_ARGB32_Premultiplied);
        // The image starts clear, so only what the subview paints shapes the shadow.
        content.fill(theme::color(theme::clear));
        {
            QPainter into(&content);
            // Only `DrawChildren` is passed, so the widget's window background is not painted into
            // the shape.
            child->render(&into, QPoint(), QRegion(), QWidget::DrawChildren);
        }
        const ShadowImage shadow = makeShadow(content, layer.shadowColor(), layer.shadowOpacity(), layer.shadowRadius());
        if (shadow.image.isNull()) continue;
        // Subtracting the padding lines the shadow's unblurred area up with the subview before the
        // shadow offset moves it.
        const QPointF at(area.left() + layer.shadowOffset().width() - shadow.padding,
                         area.top() + layer.shadowOffset().height() - shadow.padding);
        painter.save();
        painter.setOpacity(1);  // the rendered content carries the alpha already
        painter.drawImage(at, shadow.image);
        painter.restore();
    }
}

}  // namespace ui
