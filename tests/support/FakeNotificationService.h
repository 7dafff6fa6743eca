#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QProcess;

namespace testkit {

// A private D-Bus bus (a dbus-daemon of its own, started here with a minimal configuration that
// starts no services) and, unless told otherwise, a desktop notification service on it
// ("org.freedesktop.Notifications") that records every notification it is asked to show.
// Without the dbus-daemon program, running() is false.
class FakeNotificationService {
public:
    struct Shown {
        std::string appName;
        std::string appIcon;
        std::string desktopEntry;  // the "desktop-entry" hint
        std::string summary;
        std::string body;
    };

    explicit FakeNotificationService(bool serveNotifications = true);
    ~FakeNotificationService();
    FakeNotificationService(const FakeNotificationService&) = delete;
    FakeNotificationService& operator=(const FakeNotificationService&) = delete;

    bool running() const { return !address_.empty(); }
    const std::string& busAddress() const { return address_; }
    std::vector<Shown> shown() const;

private:
    class Service;
    std::unique_ptr<QProcess> daemon_;
    std::unique_ptr<Service> service_;
    std::string address_;
    std::string connectionName_;
    std::string configFile_;
};

}  // namespace testkit
