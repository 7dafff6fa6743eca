/*
 * Keeps one process-wide device profile, a phone until setCurrent replaces it, and answers the
 * screen bounds and idiom from it.
 */
#include "platform/ui/core/DeviceProfile.h"

#include <QGuiApplication>

namespace ui {
namespace {

DeviceProfile& stored() {
    static DeviceProfile profile = DeviceProfile::phone();
    return profile;
}

}  // namespace

DeviceProfile DeviceProfile::phone() { return {"phone", UserInterfaceIdiom::phone, {375, 667}, 2, LayoutDirection::leftToRight}; }

DeviceProfile DeviceProfile::tablet() { return {"tablet", UserInterfaceIdiom::pad, {768, 1024}, 2, LayoutDirection::leftToRight}; }

const DeviceProfile& DeviceProfile::current() { return stored(); }

void DeviceProfile::setCurrent(DeviceProfile profile) {
    stored() = std::move(profile);
    // Without an application object only the stored profile changes; the toolkit's layout
    // direction is set just when one exists.
    if (QCoreApplication::instance())
        QGuiApplication::setLayoutDirection(stored().layoutDirection == LayoutDirection::rightToLeft
                                                ? Qt::RightToLeft
                                                : Qt::LeftToRight);
}

// On the default phone this is 0,0 to 375×667.
Rect mainScreenBounds() { return Rect(Point(0, 0), DeviceProfile::current().screenSize); }

UserInterfaceIdiom userInterfaceIdiom() { return DeviceProfile::current().idiom; }

}  // namespace ui
