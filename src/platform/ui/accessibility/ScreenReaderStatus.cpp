/*
 * Follows the accessibility bus's ScreenReaderEnabled property over D-Bus. Each instance
 * subscribes to PropertiesChanged, then sends an asynchronous Get, and a generation counter drops
 * any answer older than the latest change or question. followScreenReader creates one instance as
 * a child of ReaderState, and screenReaderListens reads from it. setScreenReaderBus switches the
 * bus for tests by deleting the instance, so that the next query creates a new one.
 */
#include "platform/ui/accessibility/ScreenReaderStatus.h"

#include "platform/ui/accessibility/ReaderState.h"

#include <QAccessible>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QPointer>

#include <atomic>

namespace ui {
namespace {

const QString kService = QStringLiteral("org.a11y.Bus");
const QString kPath = QStringLiteral("/org/a11y/bus");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kStatus = QStringLiteral("org.a11y.Status");
const QString kScreenReaderEnabled = QStringLiteral("ScreenReaderEnabled");

// An empty address uses the session bus and leaves the name empty, so the destructor does not
// disconnect it; any other address gets a private connection with a serial-numbered name.
QDBusConnection openBus(const std::string& address, std::string& name) {
    if (address.empty()) return QDBusConnection::sessionBus();
    static std::atomic<int> serial{0};
    name = "trevanto-a11y-status-" + std::to_string(++serial);
    return QDBusConnection::connectToBus(QString::fromStdString(address), QString::fromStdString(name));
}

}  // namespace

ScreenReaderStatus::ScreenReaderStatus(const std::string& busAddress, QObject* parent)
    : QObject(parent), bus_(openBus(busAddress, connectionName_)) {
    // Without a connection nothing is followed or asked, and enabled() stays unknown.
    if (!bus_.isConnected()) return;
    // Followed first, then asked: a change that comes before the answer wins over it.
    bus_.connect(kService, kPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                 SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    ask();
}

ScreenReaderStatus::~ScreenReaderStatus() {
    if (bus_.isConnected())
        bus_.disconnect(kService, kPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                        SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    if (!connectionName_.empty()) QDBusConnection::disconnectFromBus(QString::fromStdString(connectionName_));
}

void ScreenReaderStatus::ask() {
    // Example: this Get is question 3; if a change then sets generation_ to 4, the answer to 3 is
    // discarded.
    const quint64 asked = ++generation_;
    QDBusMessage get = QDBusMessage::createMethodCall(kService, kPath, kProperties, QStringLiteral("Get"));
    get << kStatus << kScreenReaderEnabled;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(get), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, asked](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        QDBusPendingReply<QDBusVariant> reply = *call;
        // A change told since the question is newer than its answer.
        if (asked != generation_ || reply.isError()) return;
        const QVariant value = reply.value().variant();
        // An answer that is not a bool leaves the last known value unchanged.
        if (value.metaType().id() == QMetaType::Bool) enabled_ = value.toBool();
    });
}

void ScreenReaderStatus::propertiesChanged(const QString& interfaceName, const QVariantMap& changed,
                                           const QStringList& invalidated) {
    if (interfaceName != kStatus) return;
    // A value that comes with the change is taken at once and invalidates any pending Get; a
    // property that is only invalidated is asked for again.
    if (const auto it = changed.find(kScreenReaderEnabled); it != changed.end() && it->metaType().id() == QMetaType::Bool) {
        ++generation_;
        enabled_ = it->toBool();
    } else if (invalidated.contains(kScreenReaderEnabled)) {
        ask();
    }
}

void followScreenReader() {
    ReaderState* state = ReaderState::current();
    if (!state || state->screenReader) return;
    // Nothing is created unless a test bus is set or Qt's accessibility is active.
    if (!state->screenReaderBus && !QAccessible::isActive()) return;
    state->screenReader = new ScreenReaderStatus(state->screenReaderBus.value_or(std::string()), state);
}

bool screenReaderListens() {
    ReaderState* state = ReaderState::current();
    if (!state) return false;
    // A test listener counts as a reader listening, whatever the bus says.
    if (state->listener) return true;
    followScreenReader();
    if (!state->screenReaderBus && !QAccessible::isActive()) return false;
    // A status still unknown counts as no reader.
    return state->screenReader && state->screenReader->enabled().value_or(false);
}

void setScreenReaderBus(const std::string& busAddress) {
    ReaderState* state = ReaderState::current();
    if (!state) return;
    // Deleting through the QPointer clears it, and deleting null does nothing.
    delete state->screenReader.data();
    if (busAddress.empty()) state->screenReaderBus.reset();
    else state->screenReaderBus = busAddress;
}

}  // namespace ui
