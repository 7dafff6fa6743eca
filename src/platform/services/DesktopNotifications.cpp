/*
 * Sends each notification as an asynchronous Notify call to the freedesktop notification service,
 * either on the session bus or on a private connection opened to a given address. The constructor
 * opens the connection, and the destructor closes it only when it is private. show falls back to a
 * console line when the bus is not connected or when the call comes back with an error, and it
 * never waits for the reply.
 */
#include "platform/services/DesktopNotifications.h"

#include "platform/foundation/Log.h"
#include "platform/ui/app/Application.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

#include <atomic>

namespace services {

namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
// Milliseconds a notification stays up; -1 leaves it to the service.
constexpr int kExpireDefault = -1;

void consoleNotice(const std::string& body) { console::line("Notification: " + body); }

}  // namespace

struct DesktopNotifications::Bus {
    QDBusConnection connection;
    QString name;  // the private connection's name, empty for the session bus
};

DesktopNotifications::DesktopNotifications(const std::string& busAddress) {
    if (busAddress.empty()) {
        bus_ = std::make_unique<Bus>(Bus{QDBusConnection::sessionBus(), {}});
        return;
    }
    // Qt hands back the existing connection when a name is already in use, so the counter gives
    // each instance a connection of its own, and its destructor closes no other instance's
    // connection.
    static std::atomic<int> serial{0};
    const QString name = QStringLiteral("trevanto-notifications-%1").arg(++serial);
    bus_ = std::make_unique<Bus>(Bus{QDBusConnection::connectToBus(QString::fromStdString(busAddress), name), name});
}

DesktopNotifications::~DesktopNotifications() {
    // The session bus is shared with the rest of the app, so only a private connection is closed
    // here.
    if (bus_ && !bus_->name.isEmpty()) QDBusConnection::disconnectFromBus(bus_->name);
}

void DesktopNotifications::show(const std::string& summary, const std::string& body) {
    if (!bus_->connection.isConnected()) {
        consoleNotice(body);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // The service shows the app's name and icon, and finds its desktop entry by the id.
    const QString id = QString::fromStdString(ui::Bundle::main().bundleIdentifier());
    const QVariantMap hints{{QStringLiteral("desktop-entry"), id}};
    // The arguments follow the Notify call: app name, replaces id 0 (always a new notification),
    // icon, summary, body, no actions, hints, and the timeout. 0u and the int go out as the
    // unsigned and signed 32-bit values the call expects.
    call << QStringLiteral("Trevanto") << 0u << id << QString::fromStdString(summary) << QString::fromStdString(body)
         << QStringList() << hints << kExpireDefault;
    // The watcher has no parent; it deletes itself once the reply or error arrives.
    auto* watcher = new QDBusPendingCallWatcher(bus_->connection.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [body](QDBusPendingCallWatcher* done) {
        if (done->isError()) consoleNotice(body);
        done->deleteLater();
    });
}

}  // namespace services
