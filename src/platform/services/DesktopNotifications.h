#pragma once

#include <memory>
#include <string>

namespace services {

// Shows notifications on the desktop through the freedesktop notification service
// ("org.freedesktop.Notifications") on a D-Bus bus, by default the user's session bus. When no
// bus can be reached or no such service answers, the notification becomes one console line
// ("Notification: <body>") instead. Main thread only; the call does not wait for the service.
class DesktopNotifications {
public:
    // `busAddress`: the bus to use (empty: the session bus).
    explicit DesktopNotifications(const std::string& busAddress = {});
    ~DesktopNotifications();
    DesktopNotifications(const DesktopNotifications&) = delete;
    DesktopNotifications& operator=(const DesktopNotifications&) = delete;

    void show(const std::string& summary, const std::string& body);

private:
    struct Bus;
    std::unique_ptr<Bus> bus_;
};

}  // namespace services
