#include "platform/media/mpris/MediaPanel.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"
#include "platform/media/mpris/MprisAdaptors.h"
#include "platform/media/mpris/NowPlaying.h"
#include "platform/media/player/Player.h"
#include "platform/media/player/PlayerViewController.h"
#include "platform/ui/View.h"

#include <QDBusMessage>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include <unistd.h>

namespace media {

namespace {

const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kServiceName = QStringLiteral("org.mpris.MediaPlayer2.trevanto");
constexpr double kMicroseconds = 1e6;

// An object path element for any identifier: letters and digits stay, every other byte is
// "_" and its two hex digits.
QString pathElement(const std::string& identifier) {
    if (identifier.empty()) return QStringLiteral("none");
    QString element;
    static const char hex[] = "0123456789abcdef";
    for (const unsigned char byte : identifier) {
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9')) {
            element += QChar(byte);
        } else {
            element += QChar('_');
            element += QChar(hex[byte >> 4]);
            element += QChar(hex[byte & 15]);
        }
    }
    return element;
}

bool isWebAddress(const std::string& address) {
    return address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0;
}

}  // namespace

MediaPanel::MediaPanel(PlayerViewController& screen) : screen_(screen), connection_(QString()) {
    const std::string address = settings::mediaPanelBus.value();
    if (address.empty()) {
        connection_ = QDBusConnection::sessionBus();
    } else {
        connectionName_ = QStringLiteral("trevanto-media-panel-%1").arg(reinterpret_cast<quintptr>(this), 0, 16);
        connection_ = QDBusConnection::connectToBus(QString::fromStdString(address), connectionName_);
    }
    if (!connection_.isConnected()) {
        console::line("no session bus: the desktop's media keys and media panel do not reach the player");
        return;
    }
    new MprisRootAdaptor(*this);
    player_ = new MprisPlayerAdaptor(*this);
    if (!connection_.registerObject(kPath, this, QDBusConnection::ExportAdaptors)) {
        console::line("cannot offer the player to the desktop's media panel: " +
                      connection_.lastError().message().toStdString());
        return;
    }
    QString name = kServiceName;
    // Another process of the app already holds the name: this one takes a name of its own.
    if (!connection_.registerService(name)) {
        name = kServiceName + QStringLiteral(".instance%1").arg(::getpid());
        if (!connection_.registerService(name)) {
            console::line("cannot offer the player to the desktop's media panel: " +
                          connection_.lastError().message().toStdString());
            connection_.unregisterObject(kPath);
            return;
        }
    }
    serviceName_ = name;

    for (const auto* property : {"PlaybackStatus", "Metadata", "Volume", "Rate", "CanGoNext", "CanPlay", "CanPause",
                                 "CanSeek"})
        sent_[QString::fromLatin1(property)] = player_->property(property);
    connect(&screen_.nowPlaying(), &NowPlaying::changed, this, [this] { sendChanges(); });
    if (Player* player = screen_.player()) {
        for (auto signal : {&Player::statusChanged, &Player::playingChanged, &Player::durationChanged,
                            &Player::volumeChanged, &Player::speedChanged})
            connect(player, signal, this, [this] { sendChanges(); });
        connect(player, &Player::seeked, this, [this] { playerSeeked(); });
    }
}

MediaPanel::~MediaPanel() {
    if (isRegistered()) {
        connection_.unregisterService(serviceName_);
        connection_.unregisterObject(kPath);
    }
    if (!connectionName_.isEmpty()) QDBusConnection::disconnectFromBus(connectionName_);
}

void MediaPanel::sendChanges() {
    if (!isRegistered()) return;
    QVariantMap changed;
    for (auto& [name, last] : sent_) {
        QVariant now = player_->property(name.toLatin1().constData());
        if (now == last) continue;
        changed.insert(name, now);
        last = std::move(now);
    }
    if (changed.isEmpty()) return;
    QDBusMessage signal =
        QDBusMessage::createSignal(kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
    signal << kPlayerInterface << changed << QStringList();
    connection_.send(signal);
}

void MediaPanel::playerSeeked() {
    if (isRegistered()) emit player_->Seeked(position());
}

QString MediaPanel::playbackStatus() const {
    const Player* player = screen_.player();
    if (!player) return QStringLiteral("Stopped");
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
    return QDBusObjectPath(QStringLiteral("/org/trevanto/track/") + pathElement(screen_.nowPlaying().info().identifier));
}

QVariantMap MediaPanel::metadata() const {
    const NowPlayingInfo& info = screen_.nowPlaying().info();
    QVariantMap values;
    values.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(trackId()));
    if (!info.title.empty()) values.insert(QStringLiteral("xesam:title"), QString::fromStdString(info.title));
    if (!info.album.empty()) values.insert(QStringLiteral("xesam:album"), QString::fromStdString(info.album));
    if (isWebAddress(info.artworkUrl))
        values.insert(QStringLiteral("mpris:artUrl"), QString::fromStdString(info.artworkUrl));
    const Player* player = screen_.player();
    const double duration = player ? player->duration() : std::nan("");
    if (std::isfinite(duration) && duration > 0)
        values.insert(QStringLiteral("mpris:length"), static_cast<qlonglong>(std::llround(duration * kMicroseconds)));
    return values;
}

qlonglong MediaPanel::position() const {
    const Player* player = screen_.player();
    if (!player || player->status() == Player::Status::idle) return 0;
    const double seconds = player->currentTime();
    return std::isfinite(seconds) && seconds > 0 ? static_cast<qlonglong>(std::llround(seconds * kMicroseconds)) : 0;
}

double MediaPanel::volume() const {
    const Player* player = screen_.player();
    return player ? player->volume() / 100 : 0;
}

void MediaPanel::setVolume(double volume) {
    if (Player* player = screen_.player(); player && std::isfinite(volume)) player->setVolume(std::clamp(volume, 0.0, 1.0) * 100);
}

double MediaPanel::rate() const {
    const Player* player = screen_.player();
    return player ? player->speed() : 1;
}

void MediaPanel::setRate(double rate) {
    Player* player = screen_.player();
    if (!player || !std::isfinite(rate)) return;
    // A rate of 0 is a pause (MPRIS).
    if (rate <= 0) return player->pause();
    player->setSpeed(std::clamp(rate, kMinimumRate, kMaximumRate));
}

bool MediaPanel::canGoNext() const { return screen_.nowPlaying().hasNextItem(); }

bool MediaPanel::canPlay() const {
    const Player* player = screen_.player();
    return player && player->isValid();
}

bool MediaPanel::canSeek() const {
    const Player* player = screen_.player();
    return canPlay() && player->status() != Player::Status::idle && std::isfinite(player->duration()) &&
           player->duration() > 0;
}

void MediaPanel::play() {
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

// Unloads the stream: Play then starts it again from the beginning.
void MediaPanel::stop() {
    if (Player* player = screen_.player()) player->close();
}

// Queued: the next item closes this screen and its panel, which must not go in the middle of
// the call that asked for it.
void MediaPanel::next() {
    if (!canGoNext()) return;
    NowPlaying* nowPlaying = &screen_.nowPlaying();
    QMetaObject::invokeMethod(nowPlaying, [nowPlaying] { nowPlaying->playNextItem(); }, Qt::QueuedConnection);
}

void MediaPanel::seek(qlonglong offset) {
    Player* player = screen_.player();
    if (!player || !canSeek()) return;
    const double target = player->currentTime() + static_cast<double>(offset) / kMicroseconds;
    // Past the end is the next item when there is one (MPRIS), else the end.
    if (target >= player->duration() && canGoNext()) return next();
    player->seek(std::clamp(target, 0.0, player->duration()));
}

void MediaPanel::setPosition(const QDBusObjectPath& track, qlonglong position) {
    Player* player = screen_.player();
    // A position for another track, before the start or past the end is ignored (MPRIS).
    if (!player || !canSeek() || track != trackId() || position < 0) return;
    const double seconds = static_cast<double>(position) / kMicroseconds;
    if (seconds > player->duration()) return;
    player->seek(seconds);
}

void MediaPanel::raise() {
    if (!screen_.isViewLoaded()) return;
    QWidget* window = screen_.view()->QWidget::window();
    if (window->isMinimized()) window->showNormal();
    window->raise();
    window->activateWindow();
}

}  // namespace media
