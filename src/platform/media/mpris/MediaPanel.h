#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QElapsedTimer>
#include <QString>
#include <QThread>
#include <QTimer>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace media {

class MprisService;
class PanelState;
struct PanelRequest;
struct PanelSnapshot;
class PlayerViewController;

// The desktop's media keys and media panel for one player screen: the MPRIS2 root and player
// interfaces at /org/mpris/MediaPlayer2 under the name "org.mpris.MediaPlayer2.trevanto"
// (".instance<pid>" after it when another process holds that name) on the session bus, or on
// the bus `settings::mediaPanelBus` names. The player screen makes it when it appears and
// drops it when it closes, which takes the name off the bus.
//
// What the panel reads and does goes to the screen's player, what it plays (nowPlaying) and its
// next-episode action (CanGoNext while there is one).
//
// The interfaces are served on a thread of the panel's own, so the desktop is answered also
// while the GUI thread is busy (a player closing) and a flood of calls costs the GUI thread
// nothing per call: reads are answered from a snapshot of the player's state, and commands are
// folded into one request (`PanelRequest`) that the GUI thread applies at its next frame. A
// frame at most every 16 ms applies the request, takes the snapshot again and sends what
// changed since the last one: one PropertiesChanged for the playback status, the metadata,
// volume, rate and what may be done, and Seeked when a seek landed. Without a bus there is one
// console line and the player works as before.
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

    // ---- what the panel reads and does (GUI thread) ----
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
    // To `position` microseconds from the start; false (nothing done) past the end.
    bool seekTo(qlonglong position);
    void raise();

    // The frame interval: requests and changes are handled at most this often.
    static constexpr int kFrameMilliseconds = 16;

private:
    // Runs `frame` at the next frame: now when the last one was a frame ago, else then.
    void scheduleFrame();
    // Applies what the desktop asked, takes the snapshot again and sends what changed.
    void frame();
    void apply(const PanelRequest& request);
    // By `offset` microseconds from `from` seconds.
    void seekFrom(double from, qlonglong offset);
    PanelSnapshot takeSnapshot() const;
    // Sends PropertiesChanged with every property that differs from what was last sent.
    void sendChanges(const PanelSnapshot& now);
    void stopService();

    PlayerViewController& screen_;
    QDBusConnection connection_;
    QString connectionName_;  // a private connection's name; empty for the session bus
    QString serviceName_;
    std::shared_ptr<PanelState> state_;
    QThread busThread_;
    // Lives on busThread_, which deletes it when it finishes (deleteLater at its end).
    MprisService* service_ = nullptr;
    QTimer frameTimer_;
    QElapsedTimer sinceFrame_;
    std::unique_ptr<PanelSnapshot> sent_;
    bool seeked_ = false;
};

}  // namespace media
