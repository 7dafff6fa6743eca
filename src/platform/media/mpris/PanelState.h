#pragma once

#include <QString>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>

namespace media {

// What the media panel's bus thread answers reads with: the player's state as the GUI thread
// last took it (once a frame at most). The position moves on from when it was taken while the
// player plays, so a read between two frames is current.
struct PanelSnapshot {
    using Clock = std::chrono::steady_clock;

    QString playbackStatus = QStringLiteral("Stopped");
    QVariantMap metadata;
    QString trackId;
    double volume = 0;
    double rate = 1;
    bool canGoNext = false;
    bool canPlay = false;
    bool canSeek = false;
    // Microseconds at `takenAt`; the length (0 when unknown) bounds the moving position.
    qlonglong position = 0;
    qlonglong length = 0;
    bool moving = false;
    Clock::time_point takenAt = Clock::now();

    qlonglong positionNow(Clock::time_point now = Clock::now()) const;
};

// What the desktop asked of the player since the GUI thread last looked, folded into one
// request however many calls came: transport commands into the state they lead to, seeks into
// one offset (after an absolute position, if one was set), volume and rate into their last
// value. Applying it costs the same for one call as for thirty thousand.
struct PanelRequest {
    enum class Transport { none, play, pause, toggle };

    bool stop = false;                 // unload the stream first
    Transport transport = Transport::none;
    std::optional<qlonglong> positionTo;  // microseconds, from SetPosition
    qlonglong seekBy = 0;                 // microseconds, after positionTo (or where it plays)
    bool seek = false;
    std::optional<double> volume;  // 0 to 1
    std::optional<double> rate;
    bool next = false;
    bool raise = false;

    bool empty() const;

    void addStop();
    void addPlay();
    void addPause();
    void addPlayPause();
    void addSeek(qlonglong offset);
    void addPosition(qlonglong position);
};

// The state both threads share: the bus thread reads the snapshot and adds to the request;
// the GUI thread replaces the snapshot and takes the request. `wake` runs on the bus thread
// when a request starts (the first call since the GUI thread last took one), so a flood of
// calls wakes the GUI thread once.
class PanelState {
public:
    explicit PanelState(std::function<void()> wake) : wake_(std::move(wake)) {}

    PanelSnapshot snapshot() const;
    void setSnapshot(PanelSnapshot snapshot);

    void ask(const std::function<void(PanelRequest&)>& change);
    PanelRequest take();

private:
    mutable std::mutex mutex_;
    PanelSnapshot snapshot_;
    PanelRequest request_;
    const std::function<void()> wake_;
};

}  // namespace media
