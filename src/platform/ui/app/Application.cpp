#include "platform/ui/app/Application.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/app/AppEvents.h"
#include "platform/ui/app/ApplicationIcon.h"
#include "platform/ui/core/DesktopOpener.h"
#include "platform/ui/core/DeviceProfile.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/controllers/Window.h"

#include <QApplication>
#include <QDesktopServices>
#include <QGuiApplication>

namespace ui {

Application& Application::shared() {
    static Application application;
    return application;
}

Application::Application() {
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
            switch (s) {
            case Qt::ApplicationActive: setApplicationState(State::active); break;
            case Qt::ApplicationInactive: setApplicationState(State::inactive); break;
            case Qt::ApplicationHidden:
            case Qt::ApplicationSuspended: setApplicationState(State::background); break;
            }
        });
    }
}

void Application::setApplicationState(State state) {
    if (state == state_) return;
    const State old = state_;
    state_ = state;
    auto& center = NotificationCenter::defaultCenter();
    if (old == State::active) {
        if (delegate_) delegate_->willResignActive(*this);
        center.post(applicationWillResignActiveNotification);
    }
    if (state == State::background) {
        if (delegate_) delegate_->didEnterBackground(*this);
        center.post(applicationDidEnterBackgroundNotification);
    }
    if (old == State::background) {
        if (delegate_) delegate_->willEnterForeground(*this);
        center.post(applicationWillEnterForegroundNotification);
    }
    if (state == State::active) {
        if (delegate_) delegate_->didBecomeActive(*this);
        center.post(applicationDidBecomeActiveNotification);
    }
}

LayoutDirection Application::userInterfaceLayoutDirection() const {
    return DeviceProfile::current().layoutDirection;
}

bool Application::canOpenURL(const QUrl& url) const {
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) &&
           !url.host().isEmpty();
}

void Application::open(const QUrl& url, std::function<void(bool)> completion) {
    bool opened = false;
    if (canOpenURL(url) && !opener_) {
        // The desktop's opener: whether a program really took the address comes later.
        const std::string site = url.scheme().toStdString() + "://" + url.host().toStdString();
        openWithDesktop(url, [site, completion = std::move(completion)](bool shown) {
            // The site alone: the rest of an address may carry a token.
            if (!shown) console::line("open: no program of this desktop opened " + site);
            if (completion) completion(shown);
        });
        return;
    }
    if (canOpenURL(url)) {
        opened = opener_(url);
    } else {
        // The scheme alone: the rest of an address may carry a token.
        console::line("open: not a web address (scheme \"" + url.scheme().toStdString() + "\"), not opened");
    }
    if (completion) {
        dispatch::main().async([completion = std::move(completion), opened] { completion(opened); });
    }
}

void Application::openLocalFile(const QUrl& url, std::function<void(bool)> completion) {
    bool opened = false;
    if (url.isValid() && url.isLocalFile()) opened = opener_ ? opener_(url) : QDesktopServices::openUrl(url);
    if (completion) {
        dispatch::main().async([completion = std::move(completion), opened] { completion(opened); });
    }
}

Window* Application::keyWindow() const { return Window::keyWindow(); }

Bundle& Bundle::main() {
    static Bundle bundle;
    return bundle;
}

Bundle::Bundle() {
    // The app's version: short version "major.minor", build number = the patch level.
    const QStringList parts = QCoreApplication::applicationVersion().split('.');
    info_["CFBundleShortVersionString"] =
        parts.size() >= 2 ? (parts[0] + '.' + parts[1]).toStdString() : std::string("1.0");
    info_["CFBundleVersion"] = parts.size() >= 3 ? parts[2].toStdString() : std::string("0");
    info_["CFBundleName"] = "trevanto";
    // The application id: the desktop entry's name, the window's desktop file name, the media
    // panel's and the notifications' desktop entry, the icon's name.
    info_["CFBundleIdentifier"] = TREVANTO_APP_ID;
}

std::optional<std::string> Bundle::infoValue(const std::string& key) const {
    if (auto it = info_.find(key); it != info_.end()) return it->second;
    return std::nullopt;
}

void Bundle::setInfoValue(const std::string& key, std::string value) { info_[key] = std::move(value); }

int applicationMain(int argc, char** argv, const std::function<std::unique_ptr<ApplicationDelegate>()>& makeDelegate) {
    // The fonts load while the toolkit starts and the first screen is made.
    FontPreload fonts;
    AppEvents app(argc, argv);
    fonts.applicationMade();
    // The icon's pictures decode on a worker while the first screen is made.
    BundledIconPictures iconPictures;
    // The desktop finds the app's entry, name and icon by the id (on Wayland, the window's app
    // id). Qt's X11 windows take their class from the application name, as the entry's
    // StartupWMClass says.
    QGuiApplication::setDesktopFileName(QString::fromStdString(Bundle::main().bundleIdentifier()));
    Application& application = Application::shared();
    std::unique_ptr<ApplicationDelegate> delegate = makeDelegate ? makeDelegate() : nullptr;
    application.setDelegate(delegate.get());
    auto window = std::make_unique<Window>();
    // The bundled icon is the window's as it is first shown, or before the event loop starts
    // when the launch shows no window before it; the icon theme's, when it has one, replaces
    // it once the first screen is drawn.
    WindowIconAtFirstShow icon(*window, [&iconPictures] { return iconPictures.icon(); });
    ThemedIconAfterStart themedIcon;
    if (delegate) delegate->setWindow(window.get());
    const bool launching = !delegate || delegate->willFinishLaunching(application);
    // Before the first text of any screen.
    fonts.wait();
    if (launching) {
        if (auto initial = Storyboard::named("Main").instantiateInitialViewController())
            window->setRootViewController(std::move(initial));
        if (delegate) delegate->didFinishLaunching(application);
    } else if (const std::optional<int> status = application.launchEnd()) {
        application.setDelegate(nullptr);
        window.reset();
        return *status;
    }
    if (!window->isVisible()) window->makeKeyAndVisible();
    icon.apply();
    application.setApplicationState(Application::State::active);
    const int result = QApplication::exec();
    if (delegate) delegate->willTerminate(application);
    application.setDelegate(nullptr);
    window.reset();
    return result;
}

}  // namespace ui
