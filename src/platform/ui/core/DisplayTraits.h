#pragma once

#include "platform/ui/core/DeviceProfile.h"

// Traits of the main screen that controls lay themselves out by: the writing direction of
// the interface and how many device pixels make one point. Both belong to the current
// device profile; these read and change them there.
namespace ui {

// Device pixels per point of the main screen (2 on the default phone).
double mainScreenScale();
void setMainScreenScale(double scale);

// The application's writing direction (left-to-right unless set otherwise).
LayoutDirection userInterfaceLayoutDirection();
void setUserInterfaceLayoutDirection(LayoutDirection direction);

}  // namespace ui
