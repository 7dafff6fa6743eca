#pragma once

#include "platform/ui/core/Geometry.h"

#include <QColor>
#include <QPainterPath>

namespace ui {

// A layer that is only a shape: as a mask, what lies inside its path shows through.
struct ShapeLayer {
    Rect frame;
    QPainterPath path;
    QColor fillColor = QColor::fromRgbF(0, 0, 0, 1);

    // The rounded rectangle of a rectangle, as a path.
    static QPainterPath roundedRect(const Rect& rect, double cornerRadius) {
        QPainterPath p;
        p.addRoundedRect(rect, cornerRadius, cornerRadius);
        return p;
    }
};

}  // namespace ui
