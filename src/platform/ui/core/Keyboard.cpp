/*
 * Reads, tests and posts the data of the keyboard frame notification.
 */
#include "platform/ui/core/Keyboard.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/core/DeviceProfile.h"

namespace ui {

std::optional<KeyboardFrameChange> keyboardFrameChange(const std::any& notificationObject) {
    // A missing object or one of another type gives none.
    if (const auto* change = std::any_cast<KeyboardFrameChange>(&notificationObject)) return *change;
    return std::nullopt;
}

// On the default 375×667 phone, a frame whose top is at 667 is leaving.
bool keyboardIsLeaving(const Rect& endFrame) { return endFrame.top() >= mainScreenBounds().height(); }

void postKeyboardWillChangeFrame(const KeyboardFrameChange& change) {
    NotificationCenter::defaultCenter().post(keyboardWillChangeFrameNotification, change);
}

}  // namespace ui
