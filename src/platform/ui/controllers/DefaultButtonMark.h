#pragma once

#include "platform/ui/core/Geometry.h"
#include "platform/ui/focus/AccessibleFocus.h"

#include <QColor>

namespace ui {

class View;

// Draws a ring of `color` around `frame` (a button's frame in `container`), `outset` points
// outside it (negative: inside), over the button; clicks go through it to the button.
View* markDefaultButton(View& container, const Rect& frame, double outset, double cornerRadius, const QColor& color);

}  // namespace ui
