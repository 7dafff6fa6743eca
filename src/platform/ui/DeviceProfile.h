#pragma once

#include "platform/ui/Geometry.h"

#include <string>

namespace ui {

enum class UserInterfaceIdiom { phone, pad };

// The device the screens lay themselves out for: its idiom and its screen size in points.
// A phone profile unless the app or a test picks another.
struct DeviceProfile {
    std::string name;
    UserInterfaceIdiom idiom = UserInterfaceIdiom::phone;
    Size screenSize{375, 667};

    static DeviceProfile phone();
    static DeviceProfile tablet();
    static const DeviceProfile& current();
    static void setCurrent(DeviceProfile profile);
};

// The main screen's bounds, from the current profile.
Rect mainScreenBounds();
UserInterfaceIdiom userInterfaceIdiom();

}  // namespace ui
