#pragma once

#include "FakeNotificationService.h"

#include <QObject>

#include <memory>
#include <string>

namespace testkit {

// The desktop's accessibility bus launcher as a screen reader's status reads it: org.a11y.Bus
// at /org/a11y/bus on a private D-Bus bus of its own, with the property "ScreenReaderEnabled"
// of org.a11y.Status, which a change sets and tells with PropertiesChanged, as the launcher
// does when a screen reader starts or stops. Without the dbus-daemon program, running() is false.
class FakeAccessibilityBus {
public:
    explicit FakeAccessibilityBus(bool screenReaderEnabled);
    ~FakeAccessibilityBus();
    FakeAccessibilityBus(const FakeAccessibilityBus&) = delete;
    FakeAccessibilityBus& operator=(const FakeAccessibilityBus&) = delete;

    bool running() const { return service_ != nullptr; }
    const std::string& busAddress() const { return bus_.busAddress(); }
    // Sets the property and tells the change on the bus.
    void setScreenReaderEnabled(bool enabled);

private:
    FakeNotificationService bus_{false};
    std::unique_ptr<QObject> service_;
    std::string connectionName_;
};

}  // namespace testkit
