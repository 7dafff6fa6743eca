/*
 * Cuts rounded corners into premultiplied view pictures and keeps what was cut. CornerMask::of
 * draws the rounded shape once per pixel size, extent, radius and scale, and records only the
 * partly or wholly uncovered pixels. apply then multiplies just those pixels of a picture by their
 * coverage. CutPictures holds finished pictures by key in a least-recently-used list bounded by
 * bytes.
 */
#include "platform/ui/view/CornerMask.h"

#include "platform/ui/core/Theme.h"

#include <QPainter>
#include <QPainterPath>

#include <deque>
#include <tuple>

namespace ui {

namespace {

// A premultiplied ARGB pixel's four channels times `a` / 255, rounded as Qt's raster engine
// does it (its BYTE_MUL), so that the corners come out as QPainter's DestinationIn made them.
std::uint32_t byteMul(std::uint32_t x, std::uint32_t a) {
    // Spreads the four 8-bit channels into 16-bit lanes of one 64-bit word, so all four are
    // multiplied by `a` in one step. It then divides by 255 with rounding and folds the lanes back
    // into 32 bits.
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
    // Lookups are linear and do not reorder, so the oldest-made mask is dropped first, not the
    // least used. A returned reference stays valid until its entry is popped, which takes 16 newer
    // masks on the same thread, since deque appends and front removals leave other elements in
    // place.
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
    // Pixels are recorded row by row, left to right, which lets apply fetch each scan line only
    // once.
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
    // A picture of another size or format is left untouched rather than indexed with the wrong row
    // layout.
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

CutPictures& CutPictures::shared() {
    // About two hundred posters of a phone-sized grid at twice the pixels, many more at one.
    static CutPictures pictures(std::size_t{48} * 1024 * 1024);
    return pictures;
}

CutPictures::CutPictures(std::size_t budgetBytes) : budget_(budgetBytes) {}

std::size_t CutPictures::KeyHash::operator()(const Key& key) const {
    std::size_t seed = 0;
    auto mix = [&seed](std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
    mix(std::hash<std::uint64_t>()(key.content));
    mix(std::hash<std::uint64_t>()(key.background));
    mix(std::hash<int>()(key.pixels.width()));
    mix(std::hash<int>()(key.pixels.height()));
    mix(std::hash<double>()(key.width));
    mix(std::hash<double>()(key.height));
    mix(std::hash<double>()(key.radius));
    mix(std::hash<double>()(key.scale));
    return seed;
}

// A hit moves the entry to the front of the list, making it the last to be evicted.
QImage CutPictures::find(const Key& key) {
    auto found = index_.find(key);
    if (found == index_.end()) return QImage();
    entries_.splice(entries_.begin(), entries_, found->second);
    return found->second->second;
}

void CutPictures::insert(const Key& key, const QImage& picture) {
    const auto size = static_cast<std::size_t>(picture.sizeInBytes());
    // A picture larger than the whole budget is never kept, since it would evict everything and
    // then itself.
    if (picture.isNull() || size > budget_) return;
    // Replacing a key first removes the old picture's bytes, so the total counts each key once.
    if (auto found = index_.find(key); found != index_.end()) {
        bytes_ -= static_cast<std::size_t>(found->second->second.sizeInBytes());
        entries_.erase(found->second);
        index_.erase(found);
    }
    entries_.emplace_front(key, picture);
    index_.emplace(key, entries_.begin());
    bytes_ += size;
    // Evicts from the back, the least recently found or inserted, until the total is within
    // budget. With the shared 48 MiB budget, a 1 MiB insert into a full cache drops old pictures
    // until the total fits again.
    while (bytes_ > budget_ && !entries_.empty()) {
        bytes_ -= static_cast<std::size_t>(entries_.back().second.sizeInBytes());
        index_.erase(entries_.back().first);
        entries_.pop_back();
    }
}

}  // namespace ui
