/*
 * Opens its own named connection to the given bus and subscribes, from any sender, to
 * PropertiesChanged and Seeked on the MPRIS object path, appending each one to changes_ or seeks_.
 * Every request goes through send(): an asynchronous call waited for while waitUntil runs the
 * event loop, so a player served by this same thread can answer. Property values arrive wrapped in
 * QDBusVariant and are unwrapped before they are returned or stored. MediaPanelBus sets the player
 * screens' bus variable for its lifetime and puts back the earlier value.
 */
#include "MprisClient.h"

#include "EventLoop.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusPendingCall>
#include <QDBusVariant>

#include <atomic>
#include <cstdlib>

namespace testkit {

namespace {

const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

QVariant unwrap(const QVariant& value) {
    if (value.canConvert<QDBusVariant>()) return value.value<QDBusVariant>().variant();
    return value;
}

}  // namespace

MprisClient::MprisClient(const std::string& busAddress) : connection_(QString()) {
    // The counter gives each client its own connection name, and the destructor disconnects by
    // that name. QtDBus hands back the existing connection when a name is already in use.
    static std::atomic<int> serial{0};
    name_ = QStringLiteral("testkit-mpris-client-%1").arg(++serial);
    connection_ = QDBusConnection::connectToBus(QString::fromStdString(busAddress), name_);
    // Any sender: the player's unique name changes with every screen.
    connection_.connect(QString(), kPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                        SLOT(propertiesChanged(QDBusMessage)));
    // The slot's qlonglong matches the signal's single x argument, which is the new position.
    connection_.connect(QString(), kPath, QString::fromLatin1(kPlayer), QStringLiteral("Seeked"), this,
                        SLOT(seeked(qlonglong)));
}

MprisClient::~MprisClient() { QDBusConnection::disconnectFromBus(name_); }

QDBusMessage MprisClient::send(const QDBusMessage& message) {
    // The call's own timeout of 10 s is shorter than the 15 s wait, so a silent player normally
    // yields an error reply before the wait gives up.
    QDBusPendingCall pending = connection_.asyncCall(message, 10000);
    waitUntil([&] { return pending.isFinished(); }, std::chrono::seconds(15));
    return pending.reply();
}

bool MprisClient::playerOnBus() {
    const QDBusMessage answer = send(QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("NameHasOwner")) << QString::fromLatin1(kService));
    // An error reply or a reply with no arguments counts as not on the bus.
    return answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty() &&
           answer.arguments().first().toBool();
}

QVariant MprisClient::get(const char* interface, const char* name) {
    QDBusMessage message = QDBusMessage::createMethodCall(QString::fromLatin1(kService), kPath, kProperties, QStringLiteral("Get"));
    message << QString::fromLatin1(interface) << QString::fromLatin1(name);
    const QDBusMessage answer = send(message);
    // Any error reply, for example an unknown property, comes out as an invalid QVariant.
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty()) return {};
    return unwrap(answer.arguments().first());
}

bool MprisClient::set(const char* interface, const char* name, const QVariant& value) {
    QDBusMessage message = QDBusMessage::createMethodCall(QString::fromLatin1(kService), kPath, kProperties, QStringLiteral("Set"));
    // Set takes the value as a D-Bus variant, hence the QDBusVariant wrapper.
    message << QString::fromLatin1(interface) << QString::fromLatin1(name) << QVariant::fromValue(QDBusVariant(value));
    return send(message).type() == QDBusMessage::ReplyMessage;
}

QDBusMessage MprisClient::call(const char* method, const QVariantList& arguments) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(QString::fromLatin1(kService), kPath, QString::fromLatin1(kPlayer), QString::fromLatin1(method));
    message.setArguments(arguments);
    return send(message);
}

QVariant MprisClient::lastChanged(const char* name) const {
    // The search runs from the newest change backwards, so the last value wins; changes of other
    // interfaces are skipped. If the name never appeared, the result is an invalid QVariant.
    for (auto change = changes_.rbegin(); change != changes_.rend(); ++change)
        if (change->interface == QLatin1String(kPlayer) && change->changed.contains(QString::fromLatin1(name)))
            return change->changed.value(QString::fromLatin1(name));
    return {};
}

void MprisClient::propertiesChanged(const QDBusMessage& message) {
    const QVariantList arguments = message.arguments();
    // The signal carries the interface name and the changed map (plus an invalidated list, which
    // is not read). A message with fewer arguments is dropped.
    if (arguments.size() < 2) return;
    Change change;
    change.interface = arguments[0].toString();
    // The a{sv} map arrives as a QDBusArgument; qdbus_cast decodes it before each value is
    // unwrapped.
    const auto map = qdbus_cast<QVariantMap>(arguments[1]);
    for (auto it = map.begin(); it != map.end(); ++it) change.changed.insert(it.key(), unwrap(it.value()));
    changes_.push_back(std::move(change));
}

void MprisClient::seeked(qlonglong position) { seeks_.push_back(position); }

MediaPanelBus::MediaPanelBus(const std::string& busAddress) {
    // The earlier value is kept so that the destructor can restore it, or unset the variable when
    // there was none.
    if (const char* before = std::getenv("TREVANTO_MEDIA_PANEL_BUS")) before_ = before;
    setenv("TREVANTO_MEDIA_PANEL_BUS", busAddress.c_str(), 1);
}

MediaPanelBus::~MediaPanelBus() {
    if (before_) setenv("TREVANTO_MEDIA_PANEL_BUS", before_->c_str(), 1);
    else unsetenv("TREVANTO_MEDIA_PANEL_BUS");
}

QVariantMap mprisMetadata(const QVariant& value) {
    // A value still marshalled as a{sv} is decoded here; a value that is already a map goes
    // through toMap().
    if (value.canConvert<QDBusArgument>()) return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    return value.toMap();
}

}  // namespace testkit
