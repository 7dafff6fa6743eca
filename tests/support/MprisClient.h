#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>

#include <optional>
#include <string>
#include <vector>

namespace testkit {

// A desktop's media panel in the test: a QtDBus client of the MPRIS2 player
// "org.mpris.MediaPlayer2.trevanto" on a private bus (FakeNotificationService's). Every call
// waits for its answer with the event loop running, so a player served by the same thread
// answers. It records the player's PropertiesChanged and Seeked signals as they come.
class MprisClient : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kService = "org.mpris.MediaPlayer2.trevanto";
    static constexpr const char* kRoot = "org.mpris.MediaPlayer2";
    static constexpr const char* kPlayer = "org.mpris.MediaPlayer2.Player";

    explicit MprisClient(const std::string& busAddress);
    ~MprisClient() override;

    bool isConnected() const { return connection_.isConnected(); }
    // Whether some connection holds the player's name now.
    bool playerOnBus();
    // org.freedesktop.DBus.Properties.Get / Set on the player's object; an invalid QVariant
    // when the call failed.
    QVariant get(const char* interface, const char* name);
    bool set(const char* interface, const char* name, const QVariant& value);
    // A method of the Player interface; the answer (an error message when it failed).
    QDBusMessage call(const char* method, const QVariantList& arguments = {});

    struct Change {
        QString interface;
        QVariantMap changed;
    };
    const std::vector<Change>& changes() const { return changes_; }
    // The last value of `name` that a PropertiesChanged of the Player interface carried.
    QVariant lastChanged(const char* name) const;
    const std::vector<qlonglong>& seeks() const { return seeks_; }

private slots:
    void propertiesChanged(const QDBusMessage& message);
    void seeked(qlonglong position);

private:
    QDBusMessage send(const QDBusMessage& message);

    QString name_;
    QDBusConnection connection_;
    std::vector<Change> changes_;
    std::vector<qlonglong> seeks_;
};

// Points the player screens at `busAddress` (TREVANTO_MEDIA_PANEL_BUS) while it lives; the
// address set before comes back after (the test main's: no bus).
class MediaPanelBus {
public:
    explicit MediaPanelBus(const std::string& busAddress);
    ~MediaPanelBus();
    MediaPanelBus(const MediaPanelBus&) = delete;
    MediaPanelBus& operator=(const MediaPanelBus&) = delete;

private:
    std::optional<std::string> before_;
};

// The metadata map of the player's Metadata property (a{sv} read as QDBusArgument).
QVariantMap mprisMetadata(const QVariant& value);

}  // namespace testkit
