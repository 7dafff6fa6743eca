/*
 * Puts a fake accessibility status object on the private bus of a FakeNotificationService. The
 * constructor connects under its own name, exports the object and claims the service name.
 * setScreenReaderEnabled then changes the property and signals it on that same named connection.
 */
#include "FakeAccessibilityBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QVariantMap>

#include <atomic>

namespace testkit {
namespace {

// The launcher's status object, as the bus reads its property.
class A11yStatus : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.a11y.Status")
    Q_PROPERTY(bool ScreenReaderEnabled READ screenReaderEnabled)

public:
    explicit A11yStatus(bool enabled) : enabled_(enabled) {}
    bool screenReaderEnabled() const { return enabled_; }
    void set(bool enabled) { enabled_ = enabled; }

private:
    bool enabled_;
};

}  // namespace

FakeAccessibilityBus::FakeAccessibilityBus(bool screenReaderEnabled) {
    if (!bus_.running()) return;
    // Qt keeps bus connections by name, so each instance gets its own numbered name instead of
    // reusing another fake's connection.
    static std::atomic<int> serial{0};
    connectionName_ = "fake-a11y-bus-" + std::to_string(++serial);
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromStdString(bus_.busAddress()),
                                                         QString::fromStdString(connectionName_));
    // Any failure returns with service_ still empty, so running() reports false and the unique_ptr
    // destroys the status object.
    if (!bus.isConnected()) return;
    auto status = std::make_unique<A11yStatus>(screenReaderEnabled);
    if (!bus.registerObject(QStringLiteral("/org/a11y/bus"), status.get(), QDBusConnection::ExportAllProperties) ||
        !bus.registerService(QStringLiteral("org.a11y.Bus")))
        return;
    service_ = std::move(status);
}

// Disconnecting first keeps the bus from reaching the exported object while it is being destroyed.
FakeAccessibilityBus::~FakeAccessibilityBus() {
    if (!connectionName_.empty()) QDBusConnection::disconnectFromBus(QString::fromStdString(connectionName_));
    service_.reset();
}

void FakeAccessibilityBus::setScreenReaderEnabled(bool enabled) {
    if (!service_) return;
    static_cast<A11yStatus*>(service_.get())->set(enabled);
    QDBusMessage changed = QDBusMessage::createSignal(QStringLiteral("/org/a11y/bus"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("PropertiesChanged"));
    // The PropertiesChanged arguments are the interface, a map of the changed values and an empty
    // list of invalidated names.
    changed << QStringLiteral("org.a11y.Status") << QVariantMap{{QStringLiteral("ScreenReaderEnabled"), enabled}}
            << QStringList();
    QDBusConnection(QString::fromStdString(connectionName_)).send(changed);
}

}  // namespace testkit

#include "FakeAccessibilityBus.moc"
