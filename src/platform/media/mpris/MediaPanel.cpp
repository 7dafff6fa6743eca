/*
 * Offers the player screen on D-Bus as an MPRIS media player, so the desktop's media keys and
 * panel can read and drive it. An MprisService with its root and player adaptors runs on a thread
 * of its own and shares a PanelState with the GUI thread. The GUI thread stores each snapshot
 * there and takes the requests gathered there. The state's callback and the player's signals
 * schedule frames, at most one per kFrameMilliseconds. A frame applies the request, takes and
 * stores a new snapshot, and emits PropertiesChanged for what differs from the last snapshot sent,
 * plus Seeked after a seek. Tear-down leaves the bus before the thread stops.
 */
#include "platform/media/mpris/MediaPanel.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"
#include "platform/media/mpris/MprisAdaptors.h"
#include "platform/media/mpris/PanelState.h"
#include "platform/media/player/NowPlaying.h"
#include "platform/media/player/Player.h"
#include "platform/media/player/PlayerViewController.h"
#include "platform/ui/view/View.h"
#include "platform/ui/core/WindowRaise.h"

#include <QDBusMessage>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include <unistd.h>

namespace media {

namespace {

const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kServiceName = QStringLiteral("org.mpris.MediaPlayer2.trevanto");
// MPRIS counts time in microseconds; this converts seconds.
constexpr double kMicroseconds = 1e6;
// How far the position the bus answers with may stray from the player's before it is taken again.
constexpr qlonglong kPositionDrift = 5000;

// A track id for what plays: its texts hashed (FNV-1a), the same for the same item.
QString trackElement(const NowPlaying& item) {
    std::uint64_t hash = 14695981039346656037ull;
    // Season and episode hash as decimal text, and each part ends with a newline, so moving text
    // from one field to the next changes the hash.
    for (const std::string& part : {item.series, std::to_string(item.season), std::to_string(item.episode), item.title}) {
        for (const unsigned char byte : part + '\n') {
            hash ^= byte;
            hash *= 1099511628211ull;
        }
    }
    // Sixteen zero-padded hex digits after a "t".
    return QStringLiteral("t%1").arg(hash, 16, 16, QChar('0'));
}

bool isWebAddress(const std::string& address) {
    // Only http and https addresses count; any other artwork address is left out of the metadata.
    return address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0;
}

}  // namespace

// The connection starts unnamed and unconnected until one of the branches below assigns it.
MediaPanel::MediaPanel(PlayerViewController& screen) : screen_(screen), connection_(QString()) {
    const std::string address = settings::mediaPanelBus.value();
    if (address.empty()) {
        connection_ = QDBusConnection::sessionBus();
    } else {
        // Named after this object's address so that each panel has its own connection, which the
        // destructor closes.
        connectionName_ = QStringLiteral("trevanto-media-panel-%1").arg(reinterpret_cast<quintptr>(this), 0, 16);
        connection_ = QDBusConnection::connectToBus(QString::fromStdString(address), connectionName_);
    }
    if (!connection_.isConnected()) {
        console::line("no session bus: the desktop's media keys and media panel do not reach the player");
        // Leaves without a state, service, timer or signal connection, so nothing else of the
        // panel runs.
        return;
    }
    frameTimer_.setSingleShot(true);
    connect(&frameTimer_, &QTimer::timeout, this, [this] { frame(); });
    // Runs on the bus thread: the GUI thread looks at the request at its next frame.
    state_ = std::make_shared<PanelState>([this] {
        // Queued to the thread of this object, where the timer lives.
        QMetaObject::invokeMethod(this, [this] { scheduleFrame(); }, Qt::QueuedConnection);
    });
    // The first snapshot is also the baseline for the change signals, so the first frame reports
    // only real changes.
    PanelSnapshot first = takeSnapshot();
    state_->setSnapshot(first);
    sent_ = std::make_unique<PanelSnapshot>(std::move(first));

    service_ = new MprisService(state_);
    new MprisRootAdaptor(*service_);
    new MprisPlayerAdaptor(*service_);
    service_->moveToThread(&busThread_);
    // The service is deleted once the bus thread finishes.
    connect(&busThread_, &QThread::finished, service_, &QObject::deleteLater);
    busThread_.setObjectName(QStringLiteral("media panel"));
    busThread_.start();

    // Exports the adaptors' interfaces on the MPRIS object path; on failure the service is torn
    // down again.
    if (!connection_.registerObject(kPath, service_, QDBusConnection::ExportAdaptors)) {
        console::line("cannot offer the player to the desktop's media panel: " +
                      connection_.lastError().message().toStdString());
        stopService();
        return;
    }
    QString name = kServiceName;
    // Another process of the app already holds the name: this one takes a name of its own.
    if (!connection_.registerService(name)) {
        // For process 4242, for example, the name gets ".instance4242" added.
        name = kServiceName + QStringLiteral(".instance%1").arg(::getpid());
        if (!connection_.registerService(name)) {
            console::line("cannot offer the player to the desktop's media panel: " +
                          connection_.lastError().message().toStdString());
            stopService();
            return;
        }
    }
    // Set only once a name is held; the signal connections below are made only then.
    serviceName_ = name;

    connect(&screen_, &PlayerViewController::nowPlayingChanged, this, [this] { scheduleFrame(); });
    // The player's signals are connected only when the screen has a player at construction.
    if (Player* player = screen_.player()) {
        for (auto signal : {&Player::statusChanged, &Player::playingChanged, &Player::durationChanged,
                            &Player::volumeChanged, &Player::rateChanged})
            connect(player, signal, this, [this] { scheduleFrame(); });
        connect(player, &Player::seeked, this, [this] {
            // The Seeked signal goes out with the next frame.
            seeked_ = true;
            scheduleFrame();
        });
        // The position the bus answers with moves on by itself while playing; it is taken again
        // when the player's own differs from it (a pause that landed late, a stall).
        connect(player, &Player::timeChanged, this, [this] {
            // positionNow is compared with the player's position in microseconds: a 3 ms gap stays
            // quiet, while 8 ms schedules a frame.
            if (sent_ && std::llabs(sent_->positionNow() - position()) > kPositionDrift) scheduleFrame();
        });
    }
}

MediaPanel::~MediaPanel() {
    // The named connection is closed only after the service has left it.
    stopService();
    if (!connectionName_.isEmpty()) QDBusConnection::disconnectFromBus(connectionName_);
}

// Off the bus first, so no new call reaches the service; the calls its thread holds are
// answered before the thread ends and deletes it.
void MediaPanel::stopService() {
    // Both fields are cleared, so a second call finds nothing registered and the thread already
    // stopped.
    if (isRegistered()) connection_.unregisterService(serviceName_);
    serviceName_.clear();
    if (service_) connection_.unregisterObject(kPath);
    service_ = nullptr;
    frameTimer_.stop();
    if (busThread_.isRunning()) {
        busThread_.quit();
        busThread_.wait();
    }
}

void MediaPanel::scheduleFrame() {
    // A pending frame also takes requests that arrive meanwhile. The delay is what is left of
    // kFrameMilliseconds since the last frame: with a 50 ms frame and 20 ms passed it waits 30 ms,
    // and the first frame waits 0.
    if (!isRegistered() || frameTimer_.isActive()) return;
    const qint64 since = sinceFrame_.isValid() ? sinceFrame_.elapsed() : kFrameMilliseconds;
    frameTimer_.start(static_cast<int>(std::max<qint64>(0, kFrameMilliseconds - since)));
}

void MediaPanel::frame() {
    // Restarted first, so the spacing is measured from the start of each frame.
    sinceFrame_.restart();
    // The request is applied before the snapshot, so the snapshot shows its result.
    apply(state_->take());
    PanelSnapshot now = takeSnapshot();
    state_->setSnapshot(now);
    sendChanges(now);
    // Clears the flag; Seeked carries the new position in microseconds.
    if (std::exchange(seeked_, false)) {
        QDBusMessage signal = QDBusMessage::createSignal(kPath, kPlayerInterface, QStringLiteral("Seeked"));
        signal << now.position;
        connection_.send(signal);
    }
    *sent_ = std::move(now);
}

void MediaPanel::apply(const PanelRequest& request) {
    // Steps run in order: raise, stop, volume, rate, seek, transport, and next last, since next
    // ends this screen.
    if (request.raise) raise();
    if (request.stop) stop();
    if (request.volume) setVolume(*request.volume);
    if (request.rate) setRate(*request.rate);
    // SetPosition to 60 s plus a Seek of +10 s gives seekTo at 60 s, then seekFrom(60, 10 s),
    // which lands at 70 s; if the position is refused, the offset counts from the current time.
    if (request.seek) {
        // A position past the end is ignored (MPRIS); offsets after it count from where it plays.
        if (!request.positionTo) seek(request.seekBy);
        else if (seekTo(*request.positionTo) && request.seekBy != 0)
            seekFrom(static_cast<double>(*request.positionTo) / kMicroseconds, request.seekBy);
        else if (request.seekBy != 0)
            seek(request.seekBy);
    }
    switch (request.transport) {
    case PanelRequest::Transport::none: break;
    case PanelRequest::Transport::play: play(); break;
    case PanelRequest::Transport::pause: pause(); break;
    case PanelRequest::Transport::toggle: playPause(); break;
    }
    if (request.next) next();
}

PanelSnapshot MediaPanel::takeSnapshot() const {
    PanelSnapshot now;
    now.playbackStatus = playbackStatus();
    now.metadata = metadata();
    now.trackId = trackId().path();
    now.volume = volume();
    now.rate = rate();
    now.canGoNext = canGoNext();
    now.canPlay = canPlay();
    now.canSeek = canSeek();
    now.position = position();
    const Player* player = screen_.player();
    const double duration = player ? player->duration() : std::nan("");
    // The length is 0 when the duration is unknown, not finite or not positive; 90.5 s gives
    // 90500000.
    now.length = std::isfinite(duration) && duration > 0 ? static_cast<qlonglong>(std::llround(duration * kMicroseconds)) : 0;
    // True only while the player plays and is ready to play.
    now.moving = player && player->isPlaying() && player->status() == Player::Status::readyToPlay;
    now.takenAt = PanelSnapshot::Clock::now();
    return now;
}

void MediaPanel::sendChanges(const PanelSnapshot& now) {
    // No signal while no name is held.
    if (!isRegistered()) return;
    const PanelSnapshot& last = *sent_;
    QVariantMap changed;
    const auto note = [&changed](const char* name, const auto& was, const auto& is) {
        // A property goes into the signal only when its value differs from the last one sent.
        if (!(was == is)) changed.insert(QString::fromLatin1(name), QVariant::fromValue(is));
    };
    note("PlaybackStatus", last.playbackStatus, now.playbackStatus);
    note("Metadata", last.metadata, now.metadata);
    note("Volume", last.volume, now.volume);
    note("Rate", last.rate, now.rate);
    note("CanGoNext", last.canGoNext, now.canGoNext);
    note("CanPlay", last.canPlay, now.canPlay);
    // One flag drives both CanPlay and CanPause.
    note("CanPause", last.canPlay, now.canPlay);
    note("CanSeek", last.canSeek, now.canSeek);
    // The position and track id are never sent here; a new track shows up through Metadata, and
    // Seeked covers jumps.
    if (changed.isEmpty()) return;
    QDBusMessage signal =
        QDBusMessage::createSignal(kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
    // The arguments are the interface, the changed values and an empty list of invalidated names.
    signal << kPlayerInterface << changed << QStringList();
    connection_.send(signal);
}

QString MediaPanel::playbackStatus() const {
    const Player* player = screen_.player();
    if (!player) return QStringLiteral("Stopped");
    // Idle, failed and ended count as Stopped; any other status is Playing or Paused by isPlaying.
    switch (player->status()) {
    case Player::Status::idle:
    case Player::Status::failed:
    case Player::Status::ended:
        return QStringLiteral("Stopped");
    default:
        return player->isPlaying() ? QStringLiteral("Playing") : QStringLiteral("Paused");
    }
}

QDBusObjectPath MediaPanel::trackId() const {
    // The same item always yields the same path.
    return QDBusObjectPath(QStringLiteral("/org/trevanto/track/") + trackElement(screen_.nowPlaying()));
}

QVariantMap MediaPanel::metadata() const {
    const NowPlaying& info = screen_.nowPlaying();
    QVariantMap values;
    values.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(trackId()));
    // An episode: "1x04 Name", its series as the album.
    std::string title = info.title;
    if (info.isEpisode()) {
        const std::string code = episodeCode(info);
        // A code "1x04" and a title "Name" give "1x04 Name"; without a title only the code
        // remains, and without a code only the title.
        title = code.empty() ? title : title.empty() ? code : code + " " + title;
    }
    if (!title.empty()) values.insert(QStringLiteral("xesam:title"), QString::fromStdString(title));
    if (info.isEpisode()) values.insert(QStringLiteral("xesam:album"), QString::fromStdString(info.series));
    if (isWebAddress(info.artworkUrl))
        values.insert(QStringLiteral("mpris:artUrl"), QString::fromStdString(info.artworkUrl));
    const Player* player = screen_.player();
    const double duration = player ? player->duration() : std::nan("");
    // mpris:length is left out when the duration is unknown.
    if (std::isfinite(duration) && duration > 0)
        values.insert(QStringLiteral("mpris:length"), static_cast<qlonglong>(std::llround(duration * kMicroseconds)));
    return values;
}

qlonglong MediaPanel::position() const {
    const Player* player = screen_.player();
    if (!player || player->status() == Player::Status::idle) return 0;
    const double seconds = player->currentTime();
    // 12.3456789 s rounds to 12345679; a missing, idle, non-finite or negative time gives 0.
    return std::isfinite(seconds) && seconds > 0 ? static_cast<qlonglong>(std::llround(seconds * kMicroseconds)) : 0;
}

double MediaPanel::volume() const {
    const Player* player = screen_.player();
    // The player counts volume from 0 to 100, while MPRIS counts from 0 to 1.
    return player ? player->volume() / 100 : 0;
}

void MediaPanel::setVolume(double volume) {
    // Values outside 0 to 1 are clamped (1.5 gives 100), and non-finite values are ignored.
    if (Player* player = screen_.player(); player && std::isfinite(volume)) player->setVolume(std::clamp(volume, 0.0, 1.0) * 100);
}

double MediaPanel::rate() const {
    const Player* player = screen_.player();
    // Without a player the rate reads 1.
    return player ? player->rate() : 1;
}

void MediaPanel::setRate(double rate) {
    Player* player = screen_.player();
    // Non-finite rates are ignored.
    if (!player || !std::isfinite(rate)) return;
    // A rate of 0 is a pause (MPRIS).
    if (rate <= 0) return player->pause();
    player->setRate(rate);
}

// The screen decides whether a next episode exists.
bool MediaPanel::canGoNext() const { return screen_.canPlayNextEpisode(); }

bool MediaPanel::canPlay() const {
    const Player* player = screen_.player();
    return player && player->isValid();
}

bool MediaPanel::canSeek() const {
    const Player* player = screen_.player();
    // canPlay is tested first, so the player is known to be non-null before it is dereferenced.
    return canPlay() && player->status() != Player::Status::idle && std::isfinite(player->duration()) &&
           player->duration() > 0;
}

void MediaPanel::play() {
    // Calls play only when the player is not already playing; pause below mirrors this.
    if (Player* player = screen_.player(); player && !player->isPlaying()) player->play();
}

void MediaPanel::pause() {
    if (Player* player = screen_.player(); player && player->isPlaying()) player->pause();
}

void MediaPanel::playPause() {
    const Player* player = screen_.player();
    if (!player) return;
    player->isPlaying() ? pause() : play();
}

// Unloads the stream, keeping where it stood: Play then goes on from there.
void MediaPanel::stop() {
    if (Player* player = screen_.player()) player->stop();
}

// Queued: the next item closes this screen and its panel, which must not go in the middle of
// the call that asked for it.
void MediaPanel::next() {
    if (!canGoNext()) return;
    // If the screen is gone before the queued call runs, the call does nothing.
    QPointer<PlayerViewController> screen(&screen_);
    QMetaObject::invokeMethod(
        &screen_, [screen] { if (screen) screen->playNextEpisode(); }, Qt::QueuedConnection);
}

void MediaPanel::seek(qlonglong offset) {
    // The offset counts from the current time.
    if (const Player* player = screen_.player()) seekFrom(player->currentTime(), offset);
}

void MediaPanel::seekFrom(double from, qlonglong offset) {
    Player* player = screen_.player();
    if (!player || !canSeek()) return;
    // From 100 s, an offset of -10000000 targets 90 s.
    const double target = from + static_cast<double>(offset) / kMicroseconds;
    // Past the end is the next item when there is one (MPRIS), else the end.
    if (target >= player->duration() && canGoNext()) return next();
    // Targets before 0 go to 0, and targets past the end go to the end when there is no next item.
    player->seek(std::clamp(target, 0.0, player->duration()));
}

bool MediaPanel::seekTo(qlonglong position) {
    Player* player = screen_.player();
    // A negative position is refused.
    if (!player || !canSeek() || position < 0) return false;
    const double seconds = static_cast<double>(position) / kMicroseconds;
    // A position past the end returns false, so apply falls back to counting an offset from the
    // current time.
    if (seconds > player->duration()) return false;
    player->seek(seconds);
    return true;
}

void MediaPanel::raise() {
    if (!screen_.isViewLoaded()) return;
    // Brings forward the screen's top-level window, which exists only once the view is loaded.
    ui::bringWindowForward(*screen_.view()->QWidget::window());
}

}  // namespace media
