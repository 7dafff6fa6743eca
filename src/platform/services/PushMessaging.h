#pragma once

#include <functional>
#include <optional>
#include <string>

// The push-messaging client of the desktop. There is no push service to register with: the
// client starts, keeps its delegate and answers the instance-identifier request with neither a
// token nor an error. Pushed payloads reach the app through the local entry point instead
// (NotificationInbox.h).
namespace services {

class PushMessagingDelegate {
public:
    virtual ~PushMessagingDelegate() = default;
    // A new registration token. Tokens are credentials: never written anywhere.
    virtual void didRefreshRegistrationToken(const std::string& token) = 0;
};

class PushMessaging {
public:
    using InstanceIdHandler = std::function<void(std::optional<std::string> token, std::optional<std::string> error)>;

    static PushMessaging& shared();

    // Starts the client with its default settings.
    void configure() { configured_ = true; }
    bool isConfigured() const { return configured_; }
    PushMessagingDelegate* delegate() const { return delegate_; }
    void setDelegate(PushMessagingDelegate* delegate) { delegate_ = delegate; }
    // The handler runs on the main queue, with no token and no error.
    void instanceId(InstanceIdHandler handler);
    // Registration for remote notifications: recorded, nothing else.
    void registerForRemoteNotifications() { registered_ = true; }
    bool isRegisteredForRemoteNotifications() const { return registered_; }

private:
    PushMessaging() = default;
    PushMessagingDelegate* delegate_ = nullptr;
    bool configured_ = false;
    bool registered_ = false;
};

}  // namespace services
