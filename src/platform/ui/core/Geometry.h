#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <compare>

// Geometry in points, as the screens think of it. One point is one device-independent pixel.
namespace ui {

using Point = QPointF;
using Size = QSizeF;
using Rect = QRectF;

struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
};

// A position in a sectioned list: (section, row) for tables, (section, item) for grids.
struct IndexPath {
    int section = 0;
    int item = 0;

    int row() const { return item; }
    static IndexPath forRow(int row, int section) { return {section, row}; }
    static IndexPath forItem(int item, int section) { return {section, item}; }
    auto operator<=>(const IndexPath&) const = default;
};

}  // namespace ui
