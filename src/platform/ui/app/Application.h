#pragma once

#include "platform/ui/core/DeviceProfile.h"

#include <QObject>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace ui {

class Application;
class Window;

// Posted on the default notification centre when the application's state changes, after
// the delegate has been told.
inline constexpr const char* applicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
inline constexpr const char* applicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
inline constexpr const char* applicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
inline constexpr const char* applicationWillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";

// The app's delegate: start-up and the state changes of the application.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    // The first step of start-up, before the storyboard's initial scene is made: false ends
    // start-up here (didFinishLaunching is not called and the window stays empty).
    virtual bool willFinishLaunching(Application&) { return true; }
    // Start-up; the window exists already (with the storyboard's initial scene as root when
    // the main storyboard has one).
    virtual bool didFinishLaunching(Application& application) = 0;
    virtual void willResignActive(Application&) {}
    virtual void didEnterBackground(Application&) {}
    virtual void willEnterForeground(Application&) {}
    virtual void didBecomeActive(Application&) {}
    virtual void willTerminate(Application&) {}

    Window* window() const { return window_; }
    void setWindow(Window* window) { window_ = window; }

private:
    Window* window_ = nullptr;
};

// The running application: its state, the badge number, opening addresses outside the app
// and the bundle's version texts.
class Application : public QObject {
    Q_OBJECT
public:
    enum class State { active, inactive, background };

    static Application& shared();

    State applicationState() const { return state_; }
    // Moves to a state, telling the delegate and posting the notifications as the system would.
    void setApplicationState(State state);
    // The direction text and controls run in, from the device profile.
    LayoutDirection userInterfaceLayoutDirection() const;

    int applicationIconBadgeNumber() const { return badge_; }
    void setApplicationIconBadgeNumber(int number) { badge_ = number; }

    // Opens a web address (http or https) with the desktop's handler. Addresses also come from
    // remote texts (push payloads, notices, title pages), so any other scheme is refused with a
    // console line. The completion gets whether it was opened.
    void open(const QUrl& url, std::function<void(bool)> completion = {});
    bool canOpenURL(const QUrl& url) const;
    // Opens a file or folder of the app's own (a download) with the desktop's handler; anything
    // but a local file is refused.
    void openLocalFile(const QUrl& url, std::function<void(bool)> completion = {});
    // Replaces the desktop's handler (tests record the addresses instead).
    void setUrlOpener(std::function<bool(const QUrl&)> opener) { opener_ = std::move(opener); }

    // Ends the launch before the window shows, from the delegate's willFinishLaunching:
    // applicationMain then returns `status` without showing the window or running the event loop.
    void endLaunch(int status) { launchEnd_ = status; }
    std::optional<int> launchEnd() const { return launchEnd_; }

    ApplicationDelegate* delegate() const { return delegate_; }
    void setDelegate(ApplicationDelegate* delegate) { delegate_ = delegate; }
    Window* keyWindow() const;

private:
    Application();
    State state_ = State::inactive;
    int badge_ = 0;
    std::function<bool(const QUrl&)> opener_;
    ApplicationDelegate* delegate_ = nullptr;
    std::optional<int> launchEnd_;
};

// The bundle's information: "CFBundleIdentifier", "CFBundleShortVersionString",
// "CFBundleVersion" and whatever else the app sets.
class Bundle {
public:
    static Bundle& main();
    std::optional<std::string> infoValue(const std::string& key) const;
    // "CFBundleIdentifier": the app's reverse-domain name (the Cast client package name).
    std::string bundleIdentifier() const { return infoValue("CFBundleIdentifier").value_or(std::string()); }
    void setInfoValue(const std::string& key, std::string value);

private:
    Bundle();
    std::map<std::string, std::string> info_;
};

// Runs the application: creates the event loop, the delegate and its window (with the
// initial scene of storyboard "Main" as root when there is one), calls the delegate's
// start-up and runs until the last window closes. A launch the delegate ended
// (Application::endLaunch) returns its status at once, its window never shown.
int applicationMain(int argc, char** argv, const std::function<std::unique_ptr<ApplicationDelegate>()>& makeDelegate);

}  // namespace ui
