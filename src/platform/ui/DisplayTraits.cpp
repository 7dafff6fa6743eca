/*
 * Keeps the main screen's scale and layout direction in one function-local static, read and set
 * through free functions; scale starts at 2, direction at left to right.
 */
#include "platform/ui/DisplayTraits.h"

namespace ui {
namespace {

struct Traits {
    double scale = 2;
    LayoutDirection direction = LayoutDirection::leftToRight;
};

Traits& traits() {
    static Traits stored;
    return stored;
}

}  // namespace

double mainScreenScale() { return traits().scale; }

void setMainScreenScale(double scale) {
    // A zero or negative scale is ignored and the previous one is kept.
    if (scale > 0) traits().scale = scale;
}

LayoutDirection userInterfaceLayoutDirection() { return traits().direction; }

void setUserInterfaceLayoutDirection(LayoutDirection direction) { traits().direction = direction; }

}  // namespace ui
