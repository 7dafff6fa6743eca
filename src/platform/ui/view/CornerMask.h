#pragma once

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <list>
#include <optional>
#include <unordered_map>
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

// What a view with rounded corners paints, cut: for views whose own drawing is summed up by a key
// (an image view: its picture and how it fits it), with the background, size, scale and radius
// it was painted at. Kept while such a view paints again, and shared by views that show the same
// picture the same way (the cells of a grid scrolled back and forth), so a paint of one is a copy
// of its pixels. The least recently painted go first past a budget of bytes. Main thread only.
class CutPictures {
public:
    struct Key {
        std::uint64_t content = 0;
        std::uint64_t background = 0;  // QRgba64 of the presentation background
        QSize pixels;
        double width = 0, height = 0, radius = 0, scale = 0;
        bool operator==(const Key&) const = default;
    };

    static CutPictures& shared();
    explicit CutPictures(std::size_t budgetBytes);

    // The picture painted for `key`, or a null image.
    QImage find(const Key& key);
    void insert(const Key& key, const QImage& picture);
    std::size_t bytes() const { return bytes_; }
    std::size_t count() const { return index_.size(); }

private:
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };
    using Entries = std::list<std::pair<Key, QImage>>;
    std::size_t budget_;
    std::size_t bytes_ = 0;
    Entries entries_;  // the most recently painted first
    std::unordered_map<Key, Entries::iterator, KeyHash> index_;
};

}  // namespace ui
