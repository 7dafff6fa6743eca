#pragma once

#include <QImage>

#include <cstdint>
#include <vector>

namespace ui {

// The rounded corners of a view that masks its content to its bounds: which pixels of the
// view's picture the antialiased rounded shape covers only in part or not at all, and how
// much of each. The rest of the picture is covered whole and stays as it is.
//
// Applying it gives the picture the same pixels as compositing it with the shape drawn on a
// picture of its own (QPainter's DestinationIn): each partly covered pixel's premultiplied
// channels are multiplied by the coverage, as Qt's raster engine multiplies them. Only the
// few pixels of the corners are touched, and the shape is drawn once per size, scale and
// radius (a grid's cells share one), not at every paint.
class CornerMask {
public:
    // The mask of the rounded rectangle (0, 0, width, height) with `radius`, on a picture of
    // `pixels` at `scale` device pixels per point. A few of the latest are kept (per thread).
    static const CornerMask& of(QSize pixels, double width, double height, double radius, double scale);

    // Cuts the corners of `picture` (Format_ARGB32_Premultiplied, the mask's size).
    void apply(QImage& picture) const;

private:
    struct Pixel {
        int x, y;
        std::uint8_t coverage;
    };
    std::vector<Pixel> pixels_;
    QSize size_;
};

}  // namespace ui
