#pragma once

#include "platform/ui/core/Geometry.h"

#include <QColor>

namespace ui {

class View;

// The name of the ring that marks the button Enter presses on an alert.
inline constexpr const char* kDefaultButtonMarkName = "defaultButtonMark";

// Draws a ring of `color` around `frame` (a button's frame in `container`), `outset` points
// outside it (negative: inside), over the button; clicks go through it to the button.
View* markDefaultButton(View& container, const Rect& frame, double outset, double cornerRadius, const QColor& color);

}  // namespace ui
