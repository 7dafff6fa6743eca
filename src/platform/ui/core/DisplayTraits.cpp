/*
 * Each setter copies the current profile, changes one field and makes it current again, so a
 * direction change also reaches the toolkit.
 */
#include "platform/ui/core/DisplayTraits.h"

namespace ui {

double mainScreenScale() { return DeviceProfile::current().scale; }

void setMainScreenScale(double scale) {
    // A scale of zero or less is ignored.
    if (scale <= 0) return;
    DeviceProfile profile = DeviceProfile::current();
    profile.scale = scale;
    DeviceProfile::setCurrent(std::move(profile));
}

LayoutDirection userInterfaceLayoutDirection() { return DeviceProfile::current().layoutDirection; }

void setUserInterfaceLayoutDirection(LayoutDirection direction) {
    DeviceProfile profile = DeviceProfile::current();
    profile.layoutDirection = direction;
    DeviceProfile::setCurrent(std::move(profile));
}

}  // namespace ui
