/*
 * The bus-side half of the media panel. Every read answers from the PanelState snapshot the GUI
 * thread last stored, and every command is folded into the shared PanelRequest through ask, so no
 * call here reaches the player directly. Setters drop values that are not finite before asking,
 * and SetPosition is checked against the snapshot's track id. MinimumRate and MaximumRate come
 * straight from Player's constants.
 */
#include "platform/media/mpris/MprisAdaptors.h"

#include "platform/media/mpris/PanelState.h"
#include "platform/media/player/Player.h"
#include "platform/ui/app/Application.h"

#include <cmath>

namespace media {

// The shared state keeps the snapshot and request alive for as long as this service holds it,
// whichever thread lets go last.
MprisService::MprisService(std::shared_ptr<PanelState> state) : state_(std::move(state)) {}

// Read here, on the GUI thread: the bus thread answers with the copy.
MprisRootAdaptor::MprisRootAdaptor(MprisService& service)
    : QDBusAbstractAdaptor(&service),
      service_(service),
      desktopEntry_(QString::fromStdString(ui::Bundle::main().bundleIdentifier())) {}

QString MprisRootAdaptor::desktopEntry() const { return desktopEntry_; }

void MprisRootAdaptor::Raise() {
    service_.state().ask([](PanelRequest& request) { request.raise = true; });
}

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisService& service) : QDBusAbstractAdaptor(&service), service_(service) {}

QString MprisPlayerAdaptor::playbackStatus() const { return service_.state().snapshot().playbackStatus; }
double MprisPlayerAdaptor::rate() const { return service_.state().snapshot().rate; }
double MprisPlayerAdaptor::minimumRate() const { return Player::kMinimumRate; }
double MprisPlayerAdaptor::maximumRate() const { return Player::kMaximumRate; }
QVariantMap MprisPlayerAdaptor::metadata() const { return service_.state().snapshot().metadata; }
double MprisPlayerAdaptor::volume() const { return service_.state().snapshot().volume; }
// positionNow is computed at call time, so while playing the answer moves on between two frames.
qlonglong MprisPlayerAdaptor::position() const { return service_.state().snapshot().positionNow(); }
bool MprisPlayerAdaptor::canGoNext() const { return service_.state().snapshot().canGoNext; }
bool MprisPlayerAdaptor::canPlay() const { return service_.state().snapshot().canPlay; }
// The snapshot has no field of its own for pausing, so CanPause follows canPlay.
bool MprisPlayerAdaptor::canPause() const { return service_.state().snapshot().canPlay; }
bool MprisPlayerAdaptor::canSeek() const { return service_.state().snapshot().canSeek; }

void MprisPlayerAdaptor::setVolume(double volume) {
    // NaN or infinity is dropped here and wakes nothing; no range clamp is applied at this point.
    if (!std::isfinite(volume)) return;
    service_.state().ask([volume](PanelRequest& request) { request.volume = volume; });
}

void MprisPlayerAdaptor::setRate(double rate) {
    if (!std::isfinite(rate)) return;
    // A rate of 0 is a pause (MPRIS).
    service_.state().ask([rate](PanelRequest& request) {
        // A rate of 0 or below folds in as a pause and leaves request.rate as it was; for example,
        // Play then Rate 0 leaves transport at pause.
        if (rate <= 0) request.addPause();
        else request.rate = rate;
    });
}

void MprisPlayerAdaptor::Next() {
    service_.state().ask([](PanelRequest& request) { request.next = true; });
}
void MprisPlayerAdaptor::Pause() {
    service_.state().ask([](PanelRequest& request) { request.addPause(); });
}
void MprisPlayerAdaptor::PlayPause() {
    service_.state().ask([](PanelRequest& request) { request.addPlayPause(); });
}
void MprisPlayerAdaptor::Stop() {
    service_.state().ask([](PanelRequest& request) { request.addStop(); });
}
void MprisPlayerAdaptor::Play() {
    service_.state().ask([](PanelRequest& request) { request.addPlay(); });
}
// Offsets add up in the request: two Seek(5000000) calls before a frame give one seekBy of
// 10000000.
void MprisPlayerAdaptor::Seek(qlonglong Offset) {
    service_.state().ask([Offset](PanelRequest& request) { request.addSeek(Offset); });
}

// A position for another track than the one the desktop was shown, or before the start, is
// ignored (MPRIS); past the end is checked against the stream when it is applied.
void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath& TrackId, qlonglong Position) {
    // The object path is compared with the snapshot's text track id; a mismatch or a negative
    // position returns before asking, so nothing is woken.
    if (Position < 0 || TrackId.path() != service_.state().snapshot().trackId) return;
    service_.state().ask([Position](PanelRequest& request) { request.addPosition(Position); });
}

}  // namespace media
