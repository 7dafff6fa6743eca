/*
 * The state both panel threads share, guarded by one mutex. Snapshots are copied in and out whole.
 * Requests grow through the add methods so that any number of calls collapse into one. ask wakes
 * the GUI thread only when the request goes from empty to non-empty. take leaves an empty request
 * behind, so the next call wakes it again.
 */
#include "platform/media/mpris/PanelState.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace media {

namespace {

qlonglong saturatingAdd(qlonglong a, qlonglong b) {
    qlonglong sum = 0;
    // Overflow can only happen in b's direction, so b's sign picks the clamp.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qlonglong>::max() : std::numeric_limits<qlonglong>::min();
    return sum;
}

}  // namespace

qlonglong PanelSnapshot::positionNow(Clock::time_point now) const {
    if (!moving) return position;
    // The max against 0 keeps a clock reading before takenAt from moving the position backwards.
    const double elapsed = std::chrono::duration<double, std::micro>(now - takenAt).count();
    // For example, position 10000000, rate 2 and 1 s elapsed give 12000000, then capped at length
    // when it is known.
    double moved = static_cast<double>(position) + std::max(0.0, elapsed) * rate;
    if (length > 0) moved = std::min(moved, static_cast<double>(length));
    return std::isfinite(moved) ? static_cast<qlonglong>(moved) : position;
}

bool PanelRequest::empty() const {
    // positionTo and seekBy are not checked because seek is set whenever either is.
    return !stop && transport == Transport::none && !seek && !volume && !rate && !next && !raise;
}

// A stop unloads the stream: what was asked of it before no longer applies.
void PanelRequest::addStop() {
    stop = true;
    transport = Transport::none;
    positionTo.reset();
    seekBy = 0;
    seek = false;
}

void PanelRequest::addPlay() { transport = Transport::play; }

void PanelRequest::addPause() { transport = Transport::pause; }

void PanelRequest::addPlayPause() {
    switch (transport) {
    // Two toggles cancel out, and a toggle after play or pause flips it into the other.
    case Transport::none: transport = Transport::toggle; break;
    case Transport::toggle: transport = Transport::none; break;
    case Transport::play: transport = Transport::pause; break;
    case Transport::pause: transport = Transport::play; break;
    }
}

void PanelRequest::addSeek(qlonglong offset) {
    seekBy = saturatingAdd(seekBy, offset);
    seek = true;
}

void PanelRequest::addPosition(qlonglong position) {
    // An absolute position discards earlier offsets; a later addSeek adds on top of it.
    positionTo = position;
    seekBy = 0;
    seek = true;
}

PanelSnapshot PanelState::snapshot() const {
    std::lock_guard lock(mutex_);
    return snapshot_;
}

void PanelState::setSnapshot(PanelSnapshot snapshot) {
    std::lock_guard lock(mutex_);
    snapshot_ = std::move(snapshot);
}

void PanelState::ask(const std::function<void(PanelRequest&)>& change) {
    bool starts = false;
    {
        std::lock_guard lock(mutex_);
        starts = request_.empty();
        change(request_);
        // True only when this change turned an empty request into one with something in it.
        starts = starts && !request_.empty();
    }
    // The wake runs after the lock is released, so a wake that reads the state does not block on a
    // mutex it already holds.
    if (starts && wake_) wake_();
}

PanelRequest PanelState::take() {
    std::lock_guard lock(mutex_);
    return std::exchange(request_, PanelRequest{});
}

}  // namespace media
