#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The user-notification service of the desktop: the app's delegate for notifications shown in
// the foreground and for the user's answer to one, and the authorisation request. The desktop
// asks nothing: authorisation is a no-op that never grants, and a notification reaches the app
// only through the local entry point (see NotificationInbox.h). Local notifications are shown as
// desktop notifications (DesktopNotifications.h).
namespace services {

class DesktopNotifications;

enum class AuthorizationOption : unsigned { badge = 1, sound = 2, alert = 4 };
enum class PresentationOption : unsigned { none = 0, badge = 1, sound = 2, alert = 4 };

inline unsigned operator|(AuthorizationOption a, AuthorizationOption b) {
    return static_cast<unsigned>(a) | static_cast<unsigned>(b);
}
inline unsigned operator|(unsigned a, AuthorizationOption b) { return a | static_cast<unsigned>(b); }

// A notification as the app sees it: its payload dictionary (any JSON value may come in).
struct Notification {
    nlohmann::json userInfo = nlohmann::json::object();
};

// The user's answer to a notification (a tap, whatever the action).
struct NotificationResponse {
    Notification notification;
    std::string actionIdentifier = "default";
};

class UserNotificationCenterDelegate {
public:
    virtual ~UserNotificationCenterDelegate() = default;
    // A notification arrives while the app is in the foreground; the handler gets how to show it.
    virtual void willPresent(const Notification& notification, std::function<void(unsigned options)> completion) = 0;
    virtual void didReceive(const NotificationResponse& response, std::function<void()> completion) = 0;
};

class UserNotificationCenter {
public:
    static UserNotificationCenter& current();

    UserNotificationCenterDelegate* delegate() const { return delegate_; }
    void setDelegate(UserNotificationCenterDelegate* delegate) { delegate_ = delegate; }

    // No permission dialog on the desktop: the completion runs on the main queue with
    // granted false and no error.
    void requestAuthorization(unsigned options, std::function<void(bool granted)> completion);
    unsigned requestedOptions() const { return requested_; }

    // A local notification, kept in `delivered()`. While the application is in the background it
    // is shown on the desktop; while it is in the foreground only when the delegate's answer
    // includes `alert` (no delegate: not shown). Main thread.
    void add(const Notification& notification, const std::string& body);
    const std::vector<std::string>& delivered() const { return delivered_; }

    // The D-Bus bus the desktop notifications go to (empty: the session bus).
    void setNotificationBus(const std::string& busAddress);

private:
    UserNotificationCenter();
    ~UserNotificationCenter();
    void show(const std::string& body);
    void useDesktop(std::unique_ptr<DesktopNotifications> desktop);

    UserNotificationCenterDelegate* delegate_ = nullptr;
    unsigned requested_ = 0;
    std::vector<std::string> delivered_;
    std::unique_ptr<DesktopNotifications> desktop_;
};

}  // namespace services
