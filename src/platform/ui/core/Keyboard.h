#pragma once

#include "platform/ui/core/Geometry.h"

#include <any>
#include <optional>

namespace ui {

// The notification the keyboard posts before its frame changes (it comes up, moves or
// goes). A desktop has no on-screen keyboard, so the app never receives it from the
// system; screens still observe it, and tests post it.
inline constexpr const char* keyboardWillChangeFrameNotification = "UIKeyboardWillChangeFrameNotification";

// What the notification carries (its user info); posted as the notification's object.
struct KeyboardFrameChange {
    std::optional<Rect> endFrame;                 // where the keyboard ends, in screen points
    std::optional<double> animationDuration;      // seconds
    std::optional<unsigned long> animationCurve;  // the raw animation-curve number
};

// The user info of a keyboard notification, or none when the notification carries none.
std::optional<KeyboardFrameChange> keyboardFrameChange(const std::any& notificationObject);

// Whether a keyboard ending at `endFrame` leaves the screen: its top is at or below the
// bottom of the main screen.
bool keyboardIsLeaving(const Rect& endFrame);

// Posts the notification on the default notification centre, as the system would.
void postKeyboardWillChangeFrame(const KeyboardFrameChange& change);

}  // namespace ui
