#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <map>

namespace media {

class MprisPlayerAdaptor;
class PlayerViewController;

// The desktop's media keys and media panel for one player screen: the MPRIS2 root and player
// interfaces at /org/mpris/MediaPlayer2 under the name "org.mpris.MediaPlayer2.trevanto"
// (".instance<pid>" after it when another process holds that name) on the session bus, or on
// the bus `settings::mediaPanelBus` names. The player screen makes it when it appears and
// drops it when it closes, which takes the name off the bus.
//
// What the panel reads and does goes to the screen's player, what it plays (nowPlaying) and its
// next-episode action (CanGoNext while there is one). Changes are sent as they happen: PropertiesChanged for the playback status, the
// metadata, volume, rate and what may be done, Seeked when a seek lands. Without a bus there is
// one console line and the player works as before.
class MediaPanel : public QObject {
    Q_OBJECT
public:
    explicit MediaPanel(PlayerViewController& screen);
    ~MediaPanel() override;
    MediaPanel(const MediaPanel&) = delete;
    MediaPanel& operator=(const MediaPanel&) = delete;

    // True while the interfaces are on the bus.
    bool isRegistered() const { return !serviceName_.isEmpty(); }
    // The bus name the panel holds; empty when it is not on a bus.
    const QString& serviceName() const { return serviceName_; }

    // ---- what the adaptors read and do (GUI thread) ----
    QString playbackStatus() const;
    QVariantMap metadata() const;
    // The track id of what plays (mpris:trackid).
    QDBusObjectPath trackId() const;
    // Microseconds from the start.
    qlonglong position() const;
    double volume() const;
    void setVolume(double volume);
    double rate() const;
    void setRate(double rate);
    bool canGoNext() const;
    bool canPlay() const;
    bool canSeek() const;

    void play();
    void pause();
    void playPause();
    void stop();
    void next();
    void seek(qlonglong offset);
    void setPosition(const QDBusObjectPath& track, qlonglong position);
    void raise();

private:
    // Sends PropertiesChanged with every property that differs from what was last sent.
    void sendChanges();
    void playerSeeked();

    PlayerViewController& screen_;
    QDBusConnection connection_;
    QString connectionName_;  // a private connection's name; empty for the session bus
    QString serviceName_;
    MprisPlayerAdaptor* player_ = nullptr;  // owned by this object (Qt parent)
    std::map<QString, QVariant> sent_;
};

}  // namespace media
