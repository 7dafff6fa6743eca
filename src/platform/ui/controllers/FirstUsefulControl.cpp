/*
 * Walks the scope's focus chain and returns the first stop that is not a PickerView and has no
 * NavigationBar or TabBar among its ancestors. When every stop is excluded, the chain's first stop
 * is returned; only an empty chain gives null.
 */
#include "platform/ui/controllers/FirstUsefulControl.h"

#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/TabBar.h"
#include "platform/ui/focus/KeyboardFocus.h"
#include "platform/ui/lists/PickerView.h"

namespace ui {
namespace {

template <class T>
bool inside(const QWidget& widget) {
    // Climbs parents up to and including the enclosing window, so bars in other windows never
    // count.
    for (const QWidget* w = &widget; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (qobject_cast<const T*>(w)) return true;
    return false;
}

}  // namespace

QWidget* firstUsefulControl(QWidget& scope) {
    const auto chain = focusChain(scope);
    for (QWidget* widget : chain)
        if (!inside<NavigationBar>(*widget) && !inside<TabBar>(*widget) && !qobject_cast<PickerView*>(widget))
            return widget;
    return chain.empty() ? nullptr : chain.front();
}

}  // namespace ui
