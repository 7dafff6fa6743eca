#pragma once

#include "platform/ui/core/Geometry.h"

// The lift of the login form for a keyboard frame change: 0 when the keyboard's top is at or
// below the bottom of the screen (it is leaving), else the login button's y less the
// keyboard's height less 50 points.
double loginKeyboardConstant(const ui::Rect& keyboardEndFrame, double screenHeight, double loginButtonY);
