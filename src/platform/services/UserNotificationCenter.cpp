/*
 * Keeps local notifications and shows them through a desktop notification connection that is
 * created on first need. add records each body, then shows it at once in the background, or asks
 * the delegate in the foreground. The connection is replaced through setNotificationBus, and it is
 * released when the application object is destroyed.
 */
#include "platform/services/UserNotificationCenter.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/services/DesktopNotifications.h"
#include "platform/ui/app/Application.h"

#include <QCoreApplication>

namespace services {

namespace {

// The title of every desktop notification of the app.
constexpr const char* kSummary = "Trevanto";

}  // namespace

UserNotificationCenter::UserNotificationCenter() = default;
UserNotificationCenter::~UserNotificationCenter() = default;

UserNotificationCenter& UserNotificationCenter::current() {
    static UserNotificationCenter center;
    return center;
}

void UserNotificationCenter::requestAuthorization(unsigned options, std::function<void(bool)> completion) {
    // The options are recorded even when no completion is given.
    requested_ = options;
    if (!completion) return;
    dispatch::main().async([completion = std::move(completion)] { completion(false); });
}

void UserNotificationCenter::setNotificationBus(const std::string& busAddress) {
    // An empty address drops the current connection; show then opens one on the session bus.
    if (busAddress.empty()) desktop_.reset();  // the session bus, when next needed
    else useDesktop(std::make_unique<DesktopNotifications>(busAddress));
}

void UserNotificationCenter::useDesktop(std::unique_ptr<DesktopNotifications> desktop) {
    // The teardown hook is connected only when no connection existed before and an application
    // object already exists.
    const bool first = !desktop_;
    desktop_ = std::move(desktop);
    // The bus connection goes with the application object, before Qt's own teardown.
    if (first && QCoreApplication::instance())
        QObject::connect(QCoreApplication::instance(), &QObject::destroyed, [this] { desktop_.reset(); });
}

// The body is recorded before any check, so delivered() lists it even when it is never shown.
void UserNotificationCenter::add(const Notification& notification, const std::string& body) {
    delivered_.push_back(body);
    // In the background the delegate is not asked.
    if (ui::Application::shared().applicationState() == ui::Application::State::background) {
        show(body);
        return;
    }
    if (!delegate_) return;
    // Shows only when the answer has the alert bit: alert|sound (6) shows, because 6 & 4 is set;
    // badge|sound (3) does not.
    delegate_->willPresent(notification, [this, body](unsigned options) {
        if (options & static_cast<unsigned>(PresentationOption::alert)) show(body);
    });
}

void UserNotificationCenter::show(const std::string& body) {
    // Opens the default connection lazily on first use.
    if (!desktop_) useDesktop(std::make_unique<DesktopNotifications>());
    desktop_->show(kSummary, body);
}

}  // namespace services
