#include "platform/ui/CornerMask.h"

#include "platform/ui/Theme.h"

#include <QPainter>
#include <QPainterPath>

#include <deque>
#include <tuple>

namespace ui {

namespace {

// A premultiplied ARGB pixel's four channels times `a` / 255, rounded as Qt's raster engine
// does it (its BYTE_MUL), so that the corners come out as QPainter's DestinationIn made them.
std::uint32_t byteMul(std::uint32_t x, std::uint32_t a) {
    std::uint64_t t = ((std::uint64_t(x) | (std::uint64_t(x) << 24)) & 0x00ff00ff00ff00ffULL) * a;
    t = (t + ((t >> 8) & 0x00ff00ff00ff00ffULL) + 0x0080008000800080ULL) >> 8;
    t &= 0x00ff00ff00ff00ffULL;
    return std::uint32_t(t) | std::uint32_t(t >> 24);
}

struct Entry {
    std::tuple<int, int, double, double, double, double> key;
    CornerMask mask;
};

}  // namespace

const CornerMask& CornerMask::of(QSize pixels, double width, double height, double radius, double scale) {
    // Few sizes are on screen at once (the cells of a grid share theirs); the oldest goes.
    static constexpr std::size_t kKept = 16;
    thread_local std::deque<Entry> kept;
    const auto key = std::make_tuple(pixels.width(), pixels.height(), width, height, radius, scale);
    for (const auto& entry : kept) {
        if (entry.key == key) return entry.mask;
    }
    // The shape drawn as the view drew it before it was kept: black on clear, antialiased.
    QImage cut(pixels, QImage::Format_ARGB32_Premultiplied);
    cut.setDevicePixelRatio(scale);
    cut.fill(theme::color(theme::clear));
    {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(0, 0, width, height), radius, radius);
        QPainter edge(&cut);
        edge.setRenderHint(QPainter::Antialiasing);
        edge.fillPath(shape, theme::color(theme::black));
    }
    CornerMask mask;
    mask.size_ = pixels;
    for (int y = 0; y < cut.height(); ++y) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(cut.constScanLine(y));
        for (int x = 0; x < cut.width(); ++x) {
            const int coverage = qAlpha(line[x]);
            if (coverage < 255) mask.pixels_.push_back({x, y, static_cast<std::uint8_t>(coverage)});
        }
    }
    if (kept.size() >= kKept) kept.pop_front();
    kept.push_back({key, std::move(mask)});
    return kept.back().mask;
}

void CornerMask::apply(QImage& picture) const {
    if (picture.size() != size_ || picture.format() != QImage::Format_ARGB32_Premultiplied) return;
    int row = -1;
    std::uint32_t* line = nullptr;
    for (const Pixel& pixel : pixels_) {
        if (pixel.y != row) {
            row = pixel.y;
            line = reinterpret_cast<std::uint32_t*>(picture.scanLine(row));
        }
        line[pixel.x] = byteMul(line[pixel.x], pixel.coverage);
    }
}

}  // namespace ui
