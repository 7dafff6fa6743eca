#pragma once

#include "downloads/engine/DownloadManager.h"
#include "platform/services/PushMessaging.h"
#include "platform/services/UserNotificationCenter.h"
#include "platform/ui/app/Application.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace services {
class InstanceChannel;
class NotificationInbox;
}

// The application delegate: the start-up sequence (platform services, the database
// configuration, the first screen), the handler of the background download session, the
// Cast sender's log lines, and the notifications (shown as an alert in the foreground; their
// "url" opened in the in-app browser).
class AppDelegate : public ui::ApplicationDelegate,
                    public services::UserNotificationCenterDelegate,
                    public services::PushMessagingDelegate {
public:
    AppDelegate();
    ~AppDelegate() override;

    bool enableSDKLogging = true;
    // What the command line handed over (screens/LaunchArguments.h): given to the app that keeps
    // the data folder when that is another, else opened here as the notification the app was
    // started with.
    std::optional<nlohmann::json> handedAtLaunch;
    // The last handler handed over when the system woke the app for the background download
    // session; the download manager takes it when it is created. Never called or cleared here.
    std::function<void()> backgroundSessionCompletionHandler;

    // The delegate of the running application, when it is an AppDelegate.
    static AppDelegate* shared();
    // How the download manager raises its local notifications: only while the application is
    // in the background, through the user-notification centre.
    static NotificationPresenter downloadNotificationPresenter();

    // The smallest window the launch allows: every screen's controls can be reached in it (the
    // sign-in form and the details scroll; the tab bar, the navigation bar, sheets and alerts
    // fit).
    static ui::Size minimumWindowSize();

    // Ends start-up before anything reads the settings or the database when another instance
    // of the app keeps the data folder (claimDataFolderAtLaunch): this launch is handed to that
    // app (screens/SecondLaunch.h) and ends with status 0, before its window shows; only when that
    // app does not answer does start-up end with the alert that the folder is in use. Once this
    // app keeps the folder, it listens for later launches: each brings the window forward and
    // opens what it handed over as a notification the user answered.
    bool willFinishLaunching(ui::Application& application) override;
    // The window opens where it was left (size, place and screen: screens/WindowPlacement.h)
    // unless that size no longer fits its screen.
    bool didFinishLaunching(ui::Application& application) override;
    // Keeps the window's size, place and screen for the next launch.
    void willTerminate(ui::Application& application) override;
    void handleEventsForBackgroundURLSession(ui::Application& application, const std::string& identifier,
                                             std::function<void()> completionHandler);

    void willPresent(const services::Notification& notification, std::function<void(unsigned)> completion) override;
    void didReceive(const services::NotificationResponse& response, std::function<void()> completion) override;
    // A pushed payload: opened only while the application is not active.
    void didReceiveRemoteNotification(ui::Application& application, const nlohmann::json& payload);
    void didRefreshRegistrationToken(const std::string& token) override;
    // The Cast sender's log lines, written to the console while enableSDKLogging is on.
    void logMessage(const std::string& message, const std::string& function);

    void registerForPushNotifications(ui::Application& application);

    // The desktop's push entry point: payloads sent to the running app arrive as remote
    // notifications; the one the app was started with arrives as the user's answer to it
    // (the tap that started the app). Call once the application runs.
    void listenForNotifications(std::optional<nlohmann::json> launchPayload);

    // A later launch's request: the window comes forward, its payload opens as a notification
    // the user answered.
    void didReceiveSecondLaunch(const nlohmann::json& request);

private:
    std::unique_ptr<services::NotificationInbox> inbox_;
    std::unique_ptr<services::InstanceChannel> secondLaunches_;
    // The observer of a lapsed site session (site/SessionLapse.h), while this delegate lives.
    std::optional<std::uint64_t> sessionLapseToken_;
    void openNotificationAddress(const nlohmann::json& userInfo);
};
