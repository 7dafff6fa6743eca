#include "platform/media/mpris/MprisAdaptors.h"

#include "platform/media/mpris/MediaPanel.h"
#include "platform/media/player/Player.h"
#include "platform/ui/Application.h"

namespace media {

MprisRootAdaptor::MprisRootAdaptor(MediaPanel& panel) : QDBusAbstractAdaptor(&panel), panel_(panel) {}

QString MprisRootAdaptor::desktopEntry() const { return QString::fromStdString(ui::Bundle::main().bundleIdentifier()); }

void MprisRootAdaptor::Raise() { panel_.raise(); }

MprisPlayerAdaptor::MprisPlayerAdaptor(MediaPanel& panel) : QDBusAbstractAdaptor(&panel), panel_(panel) {}

QString MprisPlayerAdaptor::playbackStatus() const { return panel_.playbackStatus(); }
double MprisPlayerAdaptor::rate() const { return panel_.rate(); }
void MprisPlayerAdaptor::setRate(double rate) { panel_.setRate(rate); }
double MprisPlayerAdaptor::minimumRate() const { return Player::kMinimumRate; }
double MprisPlayerAdaptor::maximumRate() const { return Player::kMaximumRate; }
QVariantMap MprisPlayerAdaptor::metadata() const { return panel_.metadata(); }
double MprisPlayerAdaptor::volume() const { return panel_.volume(); }
void MprisPlayerAdaptor::setVolume(double volume) { panel_.setVolume(volume); }
qlonglong MprisPlayerAdaptor::position() const { return panel_.position(); }
bool MprisPlayerAdaptor::canGoNext() const { return panel_.canGoNext(); }
bool MprisPlayerAdaptor::canPlay() const { return panel_.canPlay(); }
bool MprisPlayerAdaptor::canPause() const { return panel_.canPlay(); }
bool MprisPlayerAdaptor::canSeek() const { return panel_.canSeek(); }

void MprisPlayerAdaptor::Next() { panel_.next(); }
void MprisPlayerAdaptor::Pause() { panel_.pause(); }
void MprisPlayerAdaptor::PlayPause() { panel_.playPause(); }
void MprisPlayerAdaptor::Stop() { panel_.stop(); }
void MprisPlayerAdaptor::Play() { panel_.play(); }
void MprisPlayerAdaptor::Seek(qlonglong Offset) { panel_.seek(Offset); }
void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath& TrackId, qlonglong Position) {
    panel_.setPosition(TrackId, Position);
}

}  // namespace media
