#pragma once

#include "platform/ui/core/Geometry.h"

#include <string>

namespace ui {

enum class UserInterfaceIdiom { phone, pad };
// The direction text and controls run in.
enum class LayoutDirection { leftToRight, rightToLeft };

// The device the screens lay themselves out for: its idiom, its screen size in points, how
// many device pixels make a point, and the direction text runs in. A phone profile unless
// the app or a test picks another.
struct DeviceProfile {
    std::string name;
    UserInterfaceIdiom idiom = UserInterfaceIdiom::phone;
    Size screenSize{375, 667};
    double scale = 2;
    LayoutDirection layoutDirection = LayoutDirection::leftToRight;

    static DeviceProfile phone();
    static DeviceProfile tablet();
    static const DeviceProfile& current();
    // Makes the profile current; the widgets follow its layout direction.
    static void setCurrent(DeviceProfile profile);
};

// The main screen's bounds, from the current profile.
Rect mainScreenBounds();
UserInterfaceIdiom userInterfaceIdiom();

}  // namespace ui
