#pragma once

#include "platform/ui/accessibility/ScreenReaderStatus.h"

#include <string>

namespace testkit {

// While it lives, the app reads whether a screen reader runs from the bus at `address` (a
// FakeAccessibilityBus's) instead of the session bus.
class ScreenReaderBusInUse {
public:
    explicit ScreenReaderBusInUse(const std::string& address) { ui::setScreenReaderBus(address); }
    ~ScreenReaderBusInUse() { ui::setScreenReaderBus({}); }
    ScreenReaderBusInUse(const ScreenReaderBusInUse&) = delete;
    ScreenReaderBusInUse& operator=(const ScreenReaderBusInUse&) = delete;
};

}  // namespace testkit
