/*
 * Finds a visual-effect view by recursing through the view tree, searching each child's whole
 * subtree before its next sibling.
 */
#include "support/FirstVisualEffectView.h"

#include "platform/ui/controls/VisualEffectView.h"

ui::VisualEffectView* firstVisualEffectView(ui::View& view) {
    if (auto* effect = qobject_cast<ui::VisualEffectView*>(&view)) return effect;
    for (ui::View* child : view.subviews())
        if (auto* found = firstVisualEffectView(*child)) return found;
    return nullptr;
}
