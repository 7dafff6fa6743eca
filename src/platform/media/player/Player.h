#pragma once

#include "platform/media/player/EchoedSetting.h"
#include "platform/media/player/MediaItem.h"
#include "platform/media/player/MediaTrack.h"

#include <QObject>

#include <atomic>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
        // mpv's "hwdec": "auto-safe" (the app's default), "no" for software only.
        std::string hardwareDecoding = "no";
        // The libmpv functions to call; null for libmpv itself, loaded with the first player.
        const LibMpv* library = nullptr;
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
    // Moves to `seconds` from the start (clamped to 0), to the frame.
    void seek(double seconds);
    // Moves `seconds` ahead (back when negative) of where playback is, or of where a seek still
    // under way goes, to the frame; libmpv keeps it between the start and the end. Quick
    // repeats add up.
    void seekBy(double seconds);
    // Stops and unloads the item; the player stays usable for another play(), which opens the
    // item at its start.
    void close();
    // Stops and unloads the item, keeping where it stood: the next play() opens it there (at
    // the start when it had ended). isStopped() says so until that play().
    void stop();
    bool isStopped() const { return stopped_; }

    Status status() const { return status_; }
    // Why the item failed, when it did.
    const std::string& error() const { return error_; }
    // Seconds; NaN until the stream reports its duration.
    double duration() const { return duration_; }
    // Seconds from the start. At the end of the stream it is the duration: the last frame's
    // time stops short of it, and a finished clip shows its whole length. While a seek is under
    // way, the time it goes to.
    double currentTime() const;

    // Volume from 0 to 100 (clamped), mute and speed (rate, clamped to kMinimumRate..kMaximumRate).
    // They hold for every item this player plays; a change made before the first play() holds
    // from its start. Each setter reads back at once; the signals follow libmpv's reports, but for
    // the late ones of an older setting (EchoedSetting.h).
    double volume() const { return volume_.value(); }
    void setVolume(double volume);
    bool isMuted() const { return muted_.value(); }
    void setMuted(bool muted);
    double rate() const { return rate_.value(); }
    void setRate(double rate);
    static constexpr double kMinimumRate = 0.5;
    static constexpr double kMaximumRate = 2.0;

    // The audio and subtitle tracks the stream reports, in its order (empty until it is open).
    const std::vector<MediaTrack>& tracks() const { return tracks_; }
    // The id of the track playing of each kind; 0 for none (subtitles off).
    std::int64_t audioTrack() const;
    std::int64_t subtitleTrack() const;
    // Chooses a track by id; 0 turns that kind off.
    void setAudioTrack(std::int64_t id);
    void setSubtitleTrack(std::int64_t id);

    // With false the player starts and keeps playing without waiting to fill its buffer.
    void setAutomaticallyWaitsToMinimizeStalling(bool waits);

    // For render contexts (VideoView); null when invalid.
    mpv_handle* handle() const { return mpv_; }
    // libmpv's functions, loaded with the first player; null when it could not be loaded.
    const LibMpv* library() const { return lib_; }
    // Re-selects the video track, after a render context came while the item was open (mpv's
    // video output could not start without one, or started with another one, gone now).
    void reloadVideo();
    // While true, an opening waits for the video: play() goes on as ever but loads the stream
    // only once it is set back to false. A view whose render context comes later (an OpenGL
    // window's context comes with its first exposure) sets it, so that mpv's video output does
    // not start without a render context and leave the item without video (or end an item
    // with no sound at once).
    void waitForVideo(bool waiting);
    // The view's video surface went away: the player stops waiting for it without loading. An
    // opening still due loads with the next surface's context (a view moved into another
    // window makes a new one), or at the next play(); a screen that closed loads nothing.
    void videoSurfaceGone();

signals:
    void statusChanged();
    void playingChanged();
    void timeChanged();
    void durationChanged();
    void volumeChanged();
    void mutedChanged();
    void rateChanged();
    // The tracks or the choice among them changed.
    void tracksChanged();
    // A seek has landed (whoever asked for it): currentTime() is the new position.
    void seeked();

private:
    void drainEvents();
    bool load();
    void setStatus(Status status, std::string error = {});
    void applyHeaders();
    void readTracks();
    void selectTrack(const char* property, std::int64_t id);

    const LibMpv* lib_ = nullptr;
    mpv_handle* mpv_ = nullptr;
    MediaItem item_;
    Status status_ = Status::idle;
    std::string error_;
    double duration_ = std::numeric_limits<double>::quiet_NaN();
    double position_ = 0;
    // Where the opening began, kept for a stop before playback has started there: until the
    // first restart the time says nothing of where the user is.
    double openedAt_ = 0;
    bool started_ = false;
    bool opened_ = false;
    bool paused_ = true;
    bool stopped_ = false;
    EchoedSetting<double> volume_{100};
    EchoedSetting<bool> muted_{false};
    EchoedSetting<double> rate_{1};
    std::vector<MediaTrack> tracks_;
    bool waitingForVideo_ = false;
    bool loadDue_ = false;  // play() opened the item while waiting for the video
    bool seeking_ = false;  // a seek began and playback has not restarted yet
    // libmpv may run asynchronous commands in any order, so seeks go one at a time: the next is
    // sent when libmpv has taken the last, and only the newest target is sent. The target stays
    // until playback restarts there, so that a skip counts from it.
    void sendSeek();
    std::optional<double> seekTarget_;
    double sentSeek_ = 0;
    bool seekInFlight_ = false;
    // Set while a drain is queued, so a burst of wake-ups queues one call.
    std::atomic<bool> drainQueued_{false};
};

}  // namespace media
