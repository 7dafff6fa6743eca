#pragma once

#include <QSize>

#include <cstddef>

namespace net {

// Where a picture is shown: the pixels of its view (the view's size at the screen's pixel
// ratio) and how the picture fills them. A picture is never made larger than that asks for.
struct PictureTarget {
    // Empty: no view size is known (a view not laid out, the captcha); the bounds alone hold.
    QSize pixels;
    // True: the picture covers the view (aspect fill, or stretched to fill), so both of its sides
    // reach the view's; false: it fits inside the view (aspect fit), so one side does.
    bool cover = true;
};

// The size a picture of `source` pixels is made at, its aspect ratio kept: no larger than the
// target asks for (never enlarged), and within `maxPixels` (a picture past it is scaled down to
// fit, each side rounded down). Each side is at least one pixel.
QSize madeSize(QSize source, const PictureTarget& target, std::size_t maxPixels);

}  // namespace net
