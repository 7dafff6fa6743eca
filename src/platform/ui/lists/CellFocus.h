#pragma once

#include "platform/ui/core/Geometry.h"

#include <QByteArray>
#include <QWidget>

#include <vector>

namespace ui {

// A control of a list's cell named by its item and its place in the cell, so that the same
// control is found in whichever cell shows the item after a reload (cells of one kind are
// built alike; the list hands them to other items as it reuses them).
struct CellFocus {
    // One step down from a widget: the child of that class, counted among its siblings of the
    // same class (the focus ring, which moves between views, is never counted).
    struct Step {
        QByteArray className;
        int index = 0;
    };
    IndexPath path;
    std::vector<Step> route;
    // The item was deleted: `path` is its place, now the next item's.
    bool itemLeft = false;

    // `control` is `cell` or inside it.
    static CellFocus of(QWidget& cell, QWidget& control, IndexPath path);
    // The widget at the same place in `cell`; null when it has no such widget.
    QWidget* controlIn(QWidget& cell) const;
};

}  // namespace ui
