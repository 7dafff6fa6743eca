#pragma once

#include "platform/media/player/MediaItem.h"

#include <QObject>

#include <atomic>
#include <limits>
#include <memory>
#include <string>

struct mpv_handle;

namespace media {

struct LibMpv;

// A libmpv player for one item at a time. Everything runs on the GUI thread: libmpv's
// wake-up callback only queues one call on the main queue, which drains mpv's events.
//
// The item is opened on the first play(), so a view that draws the video can attach its
// render context before the video output starts. The item's header fields go with every
// request of the stream (mpv's "http-header-fields").
class Player : public QObject {
    Q_OBJECT
public:
    enum class Status { idle, loading, readyToPlay, failed, ended };

    // mpv's video and audio outputs; "libmpv" video draws through a render context
    // (VideoView), "null" draws nothing (tests).
    struct Outputs {
        std::string video;
        std::string audio;
        static Outputs fromSettings();
    };

    explicit Player(MediaItem item, Outputs outputs = Outputs::fromSettings());
    ~Player() override;
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // False when libmpv could not be created; every operation then does nothing.
    bool isValid() const { return mpv_ != nullptr; }
    const MediaItem& currentItem() const { return item_; }
    // Replaces the item; it opens on the next play().
    void replaceCurrentItem(MediaItem item);

    // Opens the item when it is not open yet, then plays.
    void play();
    void pause();
    bool isPlaying() const { return opened_ && !paused_ && status_ != Status::ended && status_ != Status::failed; }
    // Moves to `seconds` from the start (clamped to 0).
    void seek(double seconds);
    // Stops and unloads the item; the player stays usable for another play().
    void close();

    Status status() const { return status_; }
    // Why the item failed, when it did.
    const std::string& error() const { return error_; }
    // Seconds; NaN until the stream reports its duration.
    double duration() const { return duration_; }
    // Seconds from the start. At the end of the stream it is the duration: the last frame's
    // time stops short of it, and a finished clip shows its whole length.
    double currentTime() const;

    // Volume from 0 to 100 (clamped) and speed (rate, clamped to kMinimumRate..kMaximumRate).
    // Each setter reads back at once; the signals follow libmpv's reports.
    double volume() const { return volume_; }
    void setVolume(double volume);
    double rate() const { return rate_; }
    void setRate(double rate);
    static constexpr double kMinimumRate = 0.5;
    static constexpr double kMaximumRate = 2.0;

    // With false the player starts and keeps playing without waiting to fill its buffer.
    void setAutomaticallyWaitsToMinimizeStalling(bool waits);

    // For render contexts (VideoView); null when invalid.
    mpv_handle* handle() const { return mpv_; }
    // libmpv's functions, loaded with the first player; null when it could not be loaded.
    const LibMpv* library() const { return lib_; }
    // Re-selects the video track, after a render context replaced another one.
    void reloadVideo();

signals:
    void statusChanged();
    void playingChanged();
    void timeChanged();
    void durationChanged();
    void volumeChanged();
    void rateChanged();
    // A seek has landed (whoever asked for it): currentTime() is the new position.
    void seeked();

private:
    void drainEvents();
    void setStatus(Status status, std::string error = {});
    void applyHeaders();

    const LibMpv* lib_ = nullptr;
    mpv_handle* mpv_ = nullptr;
    MediaItem item_;
    Status status_ = Status::idle;
    std::string error_;
    double duration_ = std::numeric_limits<double>::quiet_NaN();
    double position_ = 0;
    bool opened_ = false;
    bool paused_ = true;
    double volume_ = 100;
    double rate_ = 1;
    bool seeking_ = false;  // a seek began and playback has not restarted yet
    // Set while a drain is queued, so a burst of wake-ups queues one call.
    std::atomic<bool> drainQueued_{false};
};

}  // namespace media
