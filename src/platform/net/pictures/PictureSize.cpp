#include "platform/net/pictures/PictureSize.h"

#include <algorithm>
#include <cmath>

namespace net {

QSize madeSize(QSize source, const PictureTarget& target, std::size_t maxPixels) {
    if (source.isEmpty()) return {};
    const double width = source.width();
    const double height = source.height();
    QSize made = source;
    double factor = 1;
    if (width * height > static_cast<double>(maxPixels)) {
        factor = std::sqrt(static_cast<double>(maxPixels) / (width * height));
        auto madeWidth = std::max<std::size_t>(1, static_cast<std::size_t>(width * factor));
        auto madeHeight = std::max<std::size_t>(1, static_cast<std::size_t>(height * factor));
        // A picture one pixel high keeps that pixel, and its width alone is then held to the bound.
        madeWidth = std::min(madeWidth, maxPixels / madeHeight);
        madeHeight = std::min(madeHeight, maxPixels / madeWidth);
        made = QSize(static_cast<int>(madeWidth), static_cast<int>(madeHeight));
    }
    if (target.pixels.isEmpty()) return made;
    const double across = target.pixels.width() / width;
    const double down = target.pixels.height() / height;
    const double view = target.cover ? std::max(across, down) : std::min(across, down);
    if (view >= factor) return made;
    // Rounded up, so that the sides the view needs are all there.
    auto side = [view](double length, int most) {
        return std::clamp(static_cast<int>(std::ceil(length * view - 1e-6)), 1, most);
    };
    return QSize(side(width, made.width()), side(height, made.height()));
}

}  // namespace net
