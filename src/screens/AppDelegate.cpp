#include "screens/AppDelegate.h"

#include "downloads/engine/Config.h"
#include "model/CatalogueDatabase.h"
#include "platform/db/Database.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PrivateFiles.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/cookies/CookieStorage.h"
#include "platform/services/AudioSession.h"
#include "platform/services/CrashReporter.h"
#include "platform/services/InstanceChannel.h"
#include "platform/services/NotificationInbox.h"
#include "platform/ui/app/BrowserViewController.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/core/WindowRaise.h"
#include "screens/CastShell.h"
#include "screens/NotificationAddress.h"
#include "screens/SecondLaunch.h"
#include "screens/SessionLapseNotice.h"
#include "screens/StoresAtLaunch.h"
#include "screens/WindowPlacement.h"
#include "site/AccountWipe.h"
#include "site/Scrapper.h"
#include "site/SessionLapse.h"
#include "support/ErrorAlert.h"

#include <QPointer>

AppDelegate::AppDelegate() = default;

AppDelegate::~AppDelegate() {
    if (services::UserNotificationCenter::current().delegate() == this)
        services::UserNotificationCenter::current().setDelegate(nullptr);
    if (services::PushMessaging::shared().delegate() == this) services::PushMessaging::shared().setDelegate(nullptr);
    castshell::setLogger({});
    if (sessionLapseToken_) NotificationCenter::defaultCenter().removeObserver(*sessionLapseToken_);
}

AppDelegate* AppDelegate::shared() { return dynamic_cast<AppDelegate*>(ui::Application::shared().delegate()); }

ui::Size AppDelegate::minimumWindowSize() { return ui::Size(320, 400); }

bool AppDelegate::willFinishLaunching(ui::Application& application) {
    if (!net::CookieStorage::shared().fileHeldElsewhere()) {
        secondLaunches_ = std::make_unique<services::InstanceChannel>(
            services::InstanceChannel::nameFor(privatefiles::dataFolder()));
        secondLaunches_->listen([this](const nlohmann::json& request) { didReceiveSecondLaunch(request); });
        return true;
    }
    // The app that keeps the folder takes this launch, even one that took the folder a moment
    // ago and does not listen yet.
    if (handToRunningApp(handedAtLaunch)) {
        application.endLaunch(0);
        return false;
    }
    claimDataFolderAtLaunch();  // the alert that the folder is in use
    if (ui::Window* window = this->window()) window->setRootViewController(std::make_unique<ui::ViewController>());
    return false;
}

bool AppDelegate::didFinishLaunching(ui::Application& application) {
    configureCatalogueDatabase();
    // Before the first frame, while no library is being loaded (db::Database::makeThreadSlot).
    db::Database::makeThreadSlot();
    // A store that cannot be kept ends start-up before anything else starts, with an alert
    // over an empty screen.
    std::string leftUnchecked;
    if (!checkStoresAtLaunch(&leftUnchecked)) {
        if (ui::Window* window = this->window()) window->setRootViewController(std::make_unique<ui::ViewController>());
        return false;
    }

    if (ui::Window* window = this->window()) checkStoreAfterFirstFrame(*window, leftUnchecked);

    // An account's data the last run could not clear from the store goes before anyone signs
    // in; when the store stays busy past the bound, the user is told.
    site::AccountWipe::shared().setStalledNotice([] { showErrorAlert(site::AccountWipe::kStalledMessage); });
    site::AccountWipe::shared().resumeAtLaunch();

    application.setApplicationIconBadgeNumber(0);
    castshell::setUpSharedContext();
    services::CrashReporter::start();

    services::PushMessaging& push = services::PushMessaging::shared();
    push.configure();
    push.setDelegate(this);
    push.instanceId([](std::optional<std::string> token, std::optional<std::string> error) {
        if (error) {
            console::line("Error fetching remote instange ID: " + *error);
        } else if (token) {
            // The token is a credential of the device: its arrival is noted, never its value.
            console::debug("Remote instance ID token received");
        }
    });

    registerForPushNotifications(application);
    push.registerForRemoteNotifications();

    // The download manager, when it is first created, takes the background-session handler
    // held here then, and raises its local notifications through the notification centre.
    Config::shared().setBackgroundSessionCompletionHandlerSource([] {
        AppDelegate* delegate = AppDelegate::shared();
        return delegate ? delegate->backgroundSessionCompletionHandler : DownloadManager::CompletionHandler{};
    });
    Config::shared().setNotificationPresenter(downloadNotificationPresenter());
    // A download journal found damaged when the manager opened its session: the user is told.
    NotificationCenter::defaultCenter().addObserver(DownloadManager::JournalRecoveredNotif, [](const std::any& object) {
        if (const auto* text = std::any_cast<std::string>(&object)) showErrorAlert(*text);
    });
    castshell::enableExpandedControls();

    // A lapsed site session (found now or by a title page later) brings up the login screen.
    if (!sessionLapseToken_) {
        // Posted on the main queue, where this delegate lives; the window may be gone by the
        // time the queued notice runs.
        sessionLapseToken_ = NotificationCenter::defaultCenter().addObserver(
            site::kSessionLapsedNotification, [this](const std::any&) {
                QPointer<ui::Window> target(this->window());
                dispatch::main().async([target] {
                    if (target) showSessionLapse(target.data());
                });
            });
    }
    if (ui::Window* window = this->window()) {
        const ui::Size smallest = minimumWindowSize();
        if (!window->isVisible())
            restoreWindowPlacement(*window, QSize(static_cast<int>(smallest.width()), static_cast<int>(smallest.height())));
        if (UserDefaults::standard().boolean("logged")) {
            // The stored "logged" says what the last start knew: the site says whether the
            // session still holds. Its verdict speaks of this session only: after a new login
            // (a title page found the lapse first) a late "signed out" says nothing.
            const site::SessionNumber asked = site::Account::shared().session();
            Scrapper::shared().verifySession([asked](Scrapper::SessionState state) {
                if (state == Scrapper::SessionState::signedOut) site::reportSessionLapse(asked);
            });
            if (auto main = ui::Storyboard::named("Main").instantiateViewController("MainView")) {
                window->setRootViewController(std::move(main));
            }
            window->makeKeyAndVisible();
        }
        window->setClipsToBounds(true);
        window->setMinimumSize(static_cast<int>(smallest.width()), static_cast<int>(smallest.height()));
    }

    castshell::setLogger([this](const std::string& message, const std::string& function) { logMessage(message, function); });

    std::string error;
    if (!services::AudioSession::shared().setCategory(services::AudioCategory::playback, &error)) {
        console::line("Error setting audio category: ");
    }
    return true;
}

void AppDelegate::willTerminate(ui::Application&) {
    if (ui::Window* window = this->window()) keepWindowPlacement(*window);
    // A wipe still waiting for the store goes on at the next launch.
    site::AccountWipe::shared().stop();
}

NotificationPresenter AppDelegate::downloadNotificationPresenter() {
    return {[] { return ui::Application::shared().applicationState() == ui::Application::State::background; },
            [](const LocalNotification& notification) {
                services::UserNotificationCenter::current().add({}, notification.alertBody);
            }};
}

void AppDelegate::handleEventsForBackgroundURLSession(ui::Application&, const std::string&,
                                                      std::function<void()> completionHandler) {
    backgroundSessionCompletionHandler = std::move(completionHandler);
}

void AppDelegate::willPresent(const services::Notification&, std::function<void(unsigned)> completion) {
    if (completion) completion(static_cast<unsigned>(services::PresentationOption::alert));
}

void AppDelegate::didReceive(const services::NotificationResponse& response, std::function<void()> completion) {
    openNotificationAddress(response.notification.userInfo);
    if (completion) completion();
}

void AppDelegate::didReceiveRemoteNotification(ui::Application& application, const nlohmann::json& payload) {
    if (application.applicationState() == ui::Application::State::active) return;
    openNotificationAddress(payload);
}

void AppDelegate::didRefreshRegistrationToken(const std::string&) {
    console::debug("[RemoteNotification] didRefreshRegistrationToken");
}

void AppDelegate::logMessage(const std::string& message, const std::string& function) {
    if (enableSDKLogging) console::debug(function + "  " + message);
}

void AppDelegate::registerForPushNotifications(ui::Application&) {
    auto& center = services::UserNotificationCenter::current();
    center.setDelegate(this);
    center.requestAuthorization(
        services::AuthorizationOption::badge | services::AuthorizationOption::sound | services::AuthorizationOption::alert,
        [](bool) {});
}

void AppDelegate::openNotificationAddress(const nlohmann::json& userInfo) {
    const auto url = notificationAddress(userInfo);
    if (!url) return;
    ui::Window* window = this->window();
    ui::ViewController* top = window ? window->topmostViewController() : nullptr;
    if (!top) return;
    // From the screen on top: a screen that is presenting another could not present the browser.
    top->present(std::make_unique<ui::BrowserViewController>(*url), true);
}

void AppDelegate::didReceiveSecondLaunch(const nlohmann::json& request) {
    if (ui::Window* window = this->window()) ui::bringWindowForward(*window);
    if (auto payload = handedPayloadOf(request)) didReceive(services::NotificationResponse{services::Notification{*payload}}, {});
}

void AppDelegate::listenForNotifications(std::optional<nlohmann::json> launchPayload) {
    inbox_ = std::make_unique<services::NotificationInbox>();
    inbox_->listen([this](const nlohmann::json& payload) { didReceiveRemoteNotification(ui::Application::shared(), payload); });
    if (launchPayload) didReceive(services::NotificationResponse{services::Notification{*launchPayload}}, {});
}
