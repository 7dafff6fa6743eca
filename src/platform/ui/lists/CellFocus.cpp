/*
 * Names a control by its route down from a cell: at each level, the child's class name and its
 * index among its siblings of that class. `of` walks up from the control to the cell and then
 * reverses the route so it runs downward. `controlIn` follows the route in another cell. For
 * example, the second QPushButton inside the cell's first QFrame gives {QFrame,0},{QPushButton,1}.
 */
#include "platform/ui/lists/CellFocus.h"

#include "platform/ui/focus/KeyboardFocus.h"

#include <algorithm>

namespace ui {
namespace {

// The child widgets of `parent` of that class, in the order of its children.
std::vector<QWidget*> childrenOfClass(const QWidget& parent, const QByteArray& className) {
    std::vector<QWidget*> found;
    for (QObject* object : parent.children()) {
        auto* widget = qobject_cast<QWidget*>(object);
        // The focus ring is skipped because it moves between views and would shift the indices.
        if (!widget || qobject_cast<FocusRing*>(widget)) continue;
        if (className == widget->metaObject()->className()) found.push_back(widget);
    }
    return found;
}

}  // namespace

CellFocus CellFocus::of(QWidget& cell, QWidget& control, IndexPath path) {
    CellFocus focus{path, {}, false};
    // When `control` is the cell itself, the route stays empty and `controlIn` returns the cell.
    for (QWidget* w = &control; w && w != &cell; w = w->parentWidget()) {
        QWidget* parent = w->parentWidget();
        if (!parent) break;
        const QByteArray className = w->metaObject()->className();
        const auto siblings = childrenOfClass(*parent, className);
        const auto at = std::find(siblings.begin(), siblings.end(), w);
        focus.route.push_back({className, static_cast<int>(at - siblings.begin())});
    }
    std::reverse(focus.route.begin(), focus.route.end());
    return focus;
}

QWidget* CellFocus::controlIn(QWidget& cell) const {
    QWidget* at = &cell;
    for (const Step& step : route) {
        const auto children = childrenOfClass(*at, step.className);
        // If the other cell has fewer children of that class, this returns null rather than a
        // different widget.
        if (step.index < 0 || step.index >= static_cast<int>(children.size())) return nullptr;
        at = children[static_cast<std::size_t>(step.index)];
    }
    return at;
}

}  // namespace ui
