/*
 * Wraps one libmpv instance as a Qt object. The constructor sets options that keep mpv from
 * reading the user's set-up or running outside programs. It then observes properties whose changes
 * come back as events. mpv's wakeup callback queues drainEvents on the object's thread, and
 * drainEvents turns each event into status, time, track and preference signals. Opening happens on
 * play(): it applies the headers and the start position, then loads the file, or only marks the
 * load due while a video surface has yet to appear. Seeks are coalesced, so at most one is in
 * flight and only the newest target is sent next.
 */
#include "platform/media/player/Player.h"

#include "platform/media/player/StreamText.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"
#include "platform/media/player/HardwareDecoding.h"

#include "platform/media/runtime/LibMpv.h"

#include <QMetaObject>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <utility>
#include <vector>

namespace media {

namespace {

// The reply_userdata of each observed property, which drainEvents matches to tell which property
// changed; the numbering starts at 1.
enum : uint64_t { kDuration = 1, kTimePos, kPause, kEofReached, kVolume, kMute, kSpeed, kTrackList, kAid, kSid };
// The reply to a seek command.
constexpr uint64_t kSeekReply = 100;

// Each option is given as text, the way mpv takes it on its command line; the result code is not
// read.
void setOption(const LibMpv& lib, mpv_handle* mpv, const char* name, const std::string& value) {
    lib.mpv_set_option_string(mpv, name, value.c_str());
}

}  // namespace

// Takes the video output, the audio output and the hardware decoding from the user's settings, in
// that order.
Player::Outputs Player::Outputs::fromSettings() {
    return {settings::playerVideoOutput.value(), settings::playerAudioOutput.value(),
            settings::playerHardwareDecoding.value()};
}

Player::Player(MediaItem item, Outputs outputs) : item_(std::move(item)) {
    // libmpv parses numbers with the C library; a locale with a decimal comma breaks it.
    std::setlocale(LC_NUMERIC, "C");
    // libmpv is loaded with the first player, not at the app's start.
    lib_ = outputs.library ? outputs.library : LibMpv::get();
    // Without the library or a handle, mpv_ stays null; the calls that drive mpv check it and
    // return early.
    if (!lib_) {
        console::line("cannot create the player");
        return;
    }
    mpv_ = lib_->mpv_create();
    if (!mpv_) {
        console::line("cannot create the player");
        return;
    }
    // Nothing from the user's mpv set-up, no scripts and no downloader hooks: the stream
    // addresses come from outside, and mpv would hand some of them to external programs.
    setOption(*lib_, mpv_, "config", "no");
    setOption(*lib_, mpv_, "load-scripts", "no");
    setOption(*lib_, mpv_, "ytdl", "no");
    setOption(*lib_, mpv_, "terminal", "no");
    setOption(*lib_, mpv_, "input-default-bindings", "no");
    setOption(*lib_, mpv_, "input-vo-keyboard", "no");
    setOption(*lib_, mpv_, "osc", "no");
    // idle keeps mpv running with nothing loaded, so close() and a later loadfile reuse the same
    // instance; keep-open holds the last frame at the end instead of unloading the file.
    setOption(*lib_, mpv_, "idle", "yes");
    setOption(*lib_, mpv_, "keep-open", "yes");
    // An empty choice selects libmpv's render API output, which the video surface draws through
    // with its own render context.
    setOption(*lib_, mpv_, "vo", outputs.video.empty() ? "libmpv" : outputs.video);
    // Hardware decoding where the machine has it (mpv's "auto-safe": only the decoders known to
    // work), else software (HardwareDecoding.h).
    const HardwareDecodingOptions hwdec = hardwareDecodingOptions(outputs.hardwareDecoding, findDecodingDevices());
    // With an NVIDIA device and "auto-safe" asked, hwdec becomes "auto-safe" and no interop option
    // is set; with no device at all, hwdec is "no".
    setOption(*lib_, mpv_, "hwdec", hwdec.hwdec);
    if (!hwdec.interop.empty()) setOption(*lib_, mpv_, "gpu-hwdec-interop", hwdec.interop);
    if (!outputs.audio.empty()) setOption(*lib_, mpv_, "ao", outputs.audio);
    // Subtitles stand above the player screen's control bar (44 points) rather than under it
    // (mpv's margin counts in a 720-line frame).
    setOption(*lib_, mpv_, "sub-margin-y", "70");
    // A failed initialize destroys the handle and clears mpv_, which leaves the player in the same
    // state as a failed create.
    if (lib_->mpv_initialize(mpv_) < 0) {
        console::line("cannot start the player");
        lib_->mpv_terminate_destroy(mpv_);
        mpv_ = nullptr;
        return;
    }
    // Observations are registered only after a successful initialize. Each change arrives as
    // MPV_EVENT_PROPERTY_CHANGE, carrying its id as reply_userdata.
    lib_->mpv_observe_property(mpv_, kDuration, "duration", MPV_FORMAT_DOUBLE);
    lib_->mpv_observe_property(mpv_, kTimePos, "time-pos", MPV_FORMAT_DOUBLE);
    lib_->mpv_observe_property(mpv_, kPause, "pause", MPV_FORMAT_FLAG);
    // With keep-open the end of the stream is a property, not the end of the file.
    lib_->mpv_observe_property(mpv_, kEofReached, "eof-reached", MPV_FORMAT_FLAG);
    lib_->mpv_observe_property(mpv_, kVolume, "volume", MPV_FORMAT_DOUBLE);
    lib_->mpv_observe_property(mpv_, kMute, "mute", MPV_FORMAT_FLAG);
    lib_->mpv_observe_property(mpv_, kSpeed, "speed", MPV_FORMAT_DOUBLE);
    // The tracks are read whole when the list or a choice changes (the list's "selected" flags).
    lib_->mpv_observe_property(mpv_, kTrackList, "track-list", MPV_FORMAT_NONE);
    lib_->mpv_observe_property(mpv_, kAid, "aid", MPV_FORMAT_NONE);
    lib_->mpv_observe_property(mpv_, kSid, "sid", MPV_FORMAT_NONE);

    // The callback runs on one of mpv's threads: it only queues the drain.
    lib_->mpv_set_wakeup_callback(
        mpv_,
        [](void* context) {
            auto* self = static_cast<Player*>(context);
            // The flag lives in the player; mpv stops calling before the player is gone.
            if (self->drainQueued_.exchange(true)) return;
            QMetaObject::invokeMethod(self, [self] { self->drainEvents(); }, Qt::QueuedConnection);
        },
        this);
}

Player::~Player() {
    if (!mpv_) return;
    // The callback is removed before the handle is destroyed, so no drain can be queued for a
    // player that is going.
    lib_->mpv_set_wakeup_callback(mpv_, nullptr, nullptr);
    lib_->mpv_terminate_destroy(mpv_);
}

void Player::replaceCurrentItem(MediaItem item) {
    // close() acts only on an opened item. The new item opens on the next play(), which uses its
    // own startPosition.
    close();
    stopped_ = false;
    item_ = std::move(item);
}

void Player::applyHeaders() {
    std::vector<std::string> fields;
    // Each field is joined as "Name: value", one string per header line.
    for (const auto& [name, value] : item_.httpHeaderFields) fields.push_back(name + ": " + value);
    // The node array borrows pointers into `fields`, so `fields`, `nodes` and `list` must stay
    // alive until mpv_set_property returns.
    std::vector<char*> pointers;
    for (auto& field : fields) pointers.push_back(field.data());
    std::vector<mpv_node> nodes(pointers.size());
    for (size_t i = 0; i < pointers.size(); ++i) {
        nodes[i].format = MPV_FORMAT_STRING;
        nodes[i].u.string = pointers[i];
    }
    // keys stays null because this is an array node, not a map.
    mpv_node_list list{static_cast<int>(nodes.size()), nodes.data(), nullptr};
    mpv_node node;
    node.format = MPV_FORMAT_NODE_ARRAY;
    node.u.list = &list;
    // A list node keeps commas inside values intact, which the comma-separated text form would split.
    lib_->mpv_set_property(mpv_, "http-header-fields", MPV_FORMAT_NODE, &node);
    // A duration of 30 turns the cache on and sets both cache-secs and demuxer-readahead-secs to
    // "30.000000" (std::to_string's six decimals); 0 leaves mpv's defaults.
    if (item_.preferredForwardBufferDuration > 0) {
        lib_->mpv_set_property_string(mpv_, "cache", "yes");
        const std::string seconds = std::to_string(item_.preferredForwardBufferDuration);
        lib_->mpv_set_property_string(mpv_, "cache-secs", seconds.c_str());
        lib_->mpv_set_property_string(mpv_, "demuxer-readahead-secs", seconds.c_str());
    }
}

// The first call after creation or close() sets everything up and opens the item; later calls only
// resume, after a seek to 0 if the item ended.
void Player::play() {
    if (!mpv_) return;
    stopped_ = false;
    if (!opened_) {
        // A refused address never reaches mpv; the status turns failed and opened_ stays false.
        if (!isPlayableAddress(item_.url)) {
            setStatus(Status::failed, "not a playable address");
            return;
        }
        applyHeaders();
        // A resumed play begins at its position; a later opening (after close) at the start.
        const double start = std::exchange(item_.startPosition, 0.0);
        // openedAt_ keeps the start for stop() to use before playback has begun. A startPosition
        // of 95.5 is sent as "95.500000"; 0, a negative value or NaN send "none", which starts at
        // the beginning.
        openedAt_ = start > 0 && std::isfinite(start) ? start : 0.0;
        started_ = false;
        const std::string startOption = start > 0 && std::isfinite(start) ? std::to_string(start) : "none";
        lib_->mpv_set_property_string(mpv_, "start", startOption.c_str());
        // Unpausing before the load lets the file play as soon as it loads, even if the last play
        // ended paused.
        int unpause = 0;
        lib_->mpv_set_property(mpv_, "pause", MPV_FORMAT_FLAG, &unpause);
        // While the surface waits, the load is only marked due and waitForVideo(false) runs it
        // later; the player still reports itself opened and loading from here on.
        if (waitingForVideo_) {
            loadDue_ = true;
        } else if (!load()) {
            return;
        }
        opened_ = true;
        paused_ = false;
        setStatus(Status::loading);
        emit playingChanged();
        return;
    }
    // seek(0) on an ended item also moves the status back to readyToPlay before the unpause.
    if (status_ == Status::ended) seek(0);
    // A load left due after videoSurfaceGone dropped the wait runs on this play; if it fails, the
    // player reports itself unopened and paused again.
    if (loadDue_ && !waitingForVideo_ && !load()) {
        opened_ = false;
        paused_ = true;
        emit playingChanged();
        return;
    }
    int unpause = 0;
    lib_->mpv_set_property(mpv_, "pause", MPV_FORMAT_FLAG, &unpause);
}

bool Player::load() {
    // loadDue_ clears before the attempt, so waitForVideo never retries a failed load; "replace"
    // drops whatever was loaded.
    loadDue_ = false;
    const char* command[] = {"loadfile", item_.url.c_str(), "replace", nullptr};
    if (lib_->mpv_command(mpv_, command) >= 0) return true;
    setStatus(Status::failed, "cannot open the stream");
    return false;
}

void Player::waitForVideo(bool waiting) {
    // Turning the wait off runs a due load at once; turning it on only records it, and play()
    // defers its load meanwhile.
    waitingForVideo_ = waiting;
    if (waiting || !loadDue_ || !mpv_) return;
    // A failed deferred load undoes what play() reported: the item is unopened and paused again.
    if (!load()) {
        opened_ = false;
        paused_ = true;
        emit playingChanged();
    }
}

void Player::videoSurfaceGone() {
    // Only the wait is dropped. A due load stays due for the next surface's waitForVideo(false) or
    // for the next play().
    waitingForVideo_ = false;
}

double Player::currentTime() const {
    // Where a seek under way goes, not where an earlier one of a quick row landed on its way.
    if (seekTarget_) return *seekTarget_;
    // Ended with a duration of 120 and a last report of 119.96, this gives 120, so the time reads
    // full at the end.
    if (status_ == Status::ended && std::isfinite(duration_) && duration_ > position_) return duration_;
    return position_;
}

void Player::pause() {
    // The change comes back through the observed pause property, which updates paused_ and emits
    // playingChanged.
    if (!mpv_ || !opened_) return;
    int pauseFlag = 1;
    lib_->mpv_set_property(mpv_, "pause", MPV_FORMAT_FLAG, &pauseFlag);
}

void Player::seek(double seconds) {
    if (!mpv_ || !opened_) return;
    // Negative, NaN and infinite targets become 0. While a seek is in flight, a new call only
    // replaces the target, and drainEvents sends it once the reply arrives.
    seekTarget_ = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
    if (!seekInFlight_) sendSeek();
    // Leaving ended here stops play() from overriding a backward seek with its seek to 0.
    if (status_ == Status::ended) setStatus(Status::readyToPlay);
}

void Player::seekBy(double seconds) {
    if (!mpv_ || !opened_ || !std::isfinite(seconds)) return;
    // Relative steps chain from the pending target: from 10, two quick seekBy(5) calls aim at 20,
    // not 15.
    const double from = seekTarget_ ? *seekTarget_ : currentTime();
    seekTarget_ = std::max(0.0, from + seconds);
    if (!seekInFlight_) sendSeek();
    // Only a backward step leaves ended; a forward step from the end stays ended.
    if (status_ == Status::ended && seconds < 0) setStatus(Status::readyToPlay);
}

void Player::sendSeek() {
    // sentSeek_ records what went out, so the reply and the restart can tell whether the target
    // has changed since.
    sentSeek_ = *seekTarget_;
    const std::string target = std::to_string(sentSeek_);
    // "absolute+exact" goes to the precise time rather than the nearest keyframe.
    const char* command[] = {"seek", target.c_str(), "absolute+exact", nullptr};
    // If mpv does not queue the command, the target is dropped, so currentTime falls back to the
    // reported position.
    seekInFlight_ = lib_->mpv_command_async(mpv_, kSeekReply, command) >= 0;
    if (!seekInFlight_) seekTarget_.reset();
}

void Player::setVolume(double volume) {
    if (!mpv_ || !std::isfinite(volume)) return;
    // Clamped to 0-100: a stored 150 from an edited defaults file is set as 100.
    volume = std::clamp(volume, 0.0, 100.0);
    // volume_ changes only after mpv accepts the value; a refused write changes nothing and emits
    // nothing.
    if (lib_->mpv_set_property(mpv_, "volume", MPV_FORMAT_DOUBLE, &volume) < 0) return;
    if (volume_.set(volume)) emit volumeChanged();
}

void Player::setMuted(bool muted) {
    if (!mpv_) return;
    int flag = muted ? 1 : 0;
    if (lib_->mpv_set_property(mpv_, "mute", MPV_FORMAT_FLAG, &flag) < 0) return;
    if (muted_.set(muted)) emit mutedChanged();
}

void Player::setRate(double rate) {
    if (!mpv_ || !std::isfinite(rate)) return;
    // The same clamp as the volume, between kMinimumRate and kMaximumRate.
    rate = std::clamp(rate, kMinimumRate, kMaximumRate);
    if (lib_->mpv_set_property(mpv_, "speed", MPV_FORMAT_DOUBLE, &rate) < 0) return;
    if (rate_.set(rate)) emit rateChanged();
}

namespace {

std::int64_t selectedTrack(const std::vector<MediaTrack>& tracks, MediaTrack::Kind kind) {
    for (const auto& track : tracks)
        if (track.kind == kind && track.selected) return track.id;
    // 0 means no track of that kind is selected; mpv's track ids start at 1.
    return 0;
}

// A string member of a track's map; empty when missing.
std::string textOf(const mpv_node& map, const char* key) {
    // Expects a MPV_FORMAT_NODE_MAP node; readTracks checks the format before it calls this.
    for (int i = 0; i < map.u.list->num; ++i)
        if (std::strcmp(map.u.list->keys[i], key) == 0 && map.u.list->values[i].format == MPV_FORMAT_STRING)
            return map.u.list->values[i].u.string;
    return {};
}

// Returns the member whatever its format, for the caller to check; null when the key is missing.
const mpv_node* memberOf(const mpv_node& map, const char* key) {
    for (int i = 0; i < map.u.list->num; ++i)
        if (std::strcmp(map.u.list->keys[i], key) == 0) return &map.u.list->values[i];
    return nullptr;
}

}  // namespace

std::int64_t Player::audioTrack() const { return selectedTrack(tracks_, MediaTrack::Kind::audio); }

std::int64_t Player::subtitleTrack() const { return selectedTrack(tracks_, MediaTrack::Kind::subtitle); }

void Player::setAudioTrack(std::int64_t id) { selectTrack("aid", id); }

void Player::setSubtitleTrack(std::int64_t id) { selectTrack("sid", id); }

void Player::selectTrack(const char* property, std::int64_t id) {
    if (!mpv_) return;
    // Zero or a negative id turns that kind off with "no"; any other id is set as an integer.
    if (id <= 0) {
        lib_->mpv_set_property_string(mpv_, property, "no");
    } else {
        lib_->mpv_set_property(mpv_, property, MPV_FORMAT_INT64, &id);
    }
    // Rereading now brings tracks_ up to date with the choice before the aid/sid change event
    // arrives; the read that event triggers then finds no difference and emits nothing.
    readTracks();
}

void Player::readTracks() {
    std::vector<MediaTrack> tracks;
    mpv_node list;
    // When the read fails, the empty list still replaces a non-empty tracks_ and emits
    // tracksChanged.
    if (lib_->mpv_get_property(mpv_, "track-list", MPV_FORMAT_NODE, &list) >= 0) {
        if (list.format == MPV_FORMAT_NODE_ARRAY) {
            for (int i = 0; i < list.u.list->num; ++i) {
                const mpv_node& entry = list.u.list->values[i];
                if (entry.format != MPV_FORMAT_NODE_MAP) continue;
                const std::string type = textOf(entry, "type");
                // Video and any other track type are left out; only audio and subtitle tracks are
                // listed.
                if (type != "audio" && type != "sub") continue;
                MediaTrack track;
                track.kind = type == "audio" ? MediaTrack::Kind::audio : MediaTrack::Kind::subtitle;
                const mpv_node* id = memberOf(entry, "id");
                // An entry without an integer id cannot be selected by id, so it is skipped.
                if (!id || id->format != MPV_FORMAT_INT64) continue;
                track.id = id->u.int64;
                // What the stream says of its tracks goes to menus and notes: bounded and filtered.
                track.language = streamText(textOf(entry, "lang"), kTrackLanguageCharacters);
                track.title = streamText(textOf(entry, "title"), kTrackTitleCharacters);
                const mpv_node* selected = memberOf(entry, "selected");
                track.selected = selected && selected->format == MPV_FORMAT_FLAG && selected->u.flag != 0;
                tracks.push_back(std::move(track));
            }
        }
        // Frees mpv's copy of the list; by this point the kept strings have been copied into
        // `tracks`.
        lib_->mpv_free_node_contents(&list);
    }
    const auto same = [](const MediaTrack& a, const MediaTrack& b) {
        return a.kind == b.kind && a.id == b.id && a.language == b.language && a.title == b.title &&
               a.selected == b.selected;
    };
    // Compares member by member, the selected flags included, so only a real change emits
    // tracksChanged.
    if (std::equal(tracks.begin(), tracks.end(), tracks_.begin(), tracks_.end(), same)) return;
    tracks_ = std::move(tracks);
    emit tracksChanged();
}

void Player::stop() {
    if (!mpv_ || !opened_) return;
    // An ended item is kept with start 0, so the next play starts over.
    const bool ended = status_ == Status::ended;
    // A seek under way counts: the next play begins where the user last asked to be. Before
    // playback has started, where the opening was to begin.
    const double at = seekTarget_ || started_ ? currentTime() : openedAt_;
    // Stopped at 42.5, or with a seek to 42.5 still pending, the next play() opens with
    // start=42.5.
    item_.startPosition = !ended && std::isfinite(at) && at > 0 ? at : 0.0;
    // Set before the unloading's signals, so that what they reach sees the stop.
    stopped_ = true;
    close();
}

void Player::close() {
    if (!mpv_ || !opened_) return;
    const char* command[] = {"stop", nullptr};
    // stop unloads the file but leaves mpv idle (idle=yes), ready for the next loadfile.
    lib_->mpv_command(mpv_, command);
    loadDue_ = false;
    opened_ = false;
    paused_ = true;
    // The position resets and any pending seek is dropped, so currentTime reads 0; duration_ keeps
    // its last value.
    position_ = 0;
    seekTarget_.reset();
    setStatus(Status::idle);
    emit playingChanged();
}

void Player::setAutomaticallyWaitsToMinimizeStalling(bool waits) {
    if (!mpv_) return;
    // cache-pause pauses to refill the cache when it runs dry; cache-pause-initial waits for it
    // before starting. Both follow the same flag.
    lib_->mpv_set_property_string(mpv_, "cache-pause", waits ? "yes" : "no");
    lib_->mpv_set_property_string(mpv_, "cache-pause-initial", waits ? "yes" : "no");
}

void Player::reloadVideo() {
    // Turning the video track off and back to auto re-selects it for the new render context; an
    // item whose load is still due, or one not opened, is skipped.
    if (!mpv_ || !opened_ || loadDue_) return;
    lib_->mpv_set_property_string(mpv_, "vid", "no");
    lib_->mpv_set_property_string(mpv_, "vid", "auto");
}

void Player::setStatus(Status status, std::string error) {
    // The same status with the same error emits nothing, so repeated end reports (END_FILE and
    // eof-reached) signal once.
    if (status_ == status && error_ == error) return;
    status_ = status;
    error_ = std::move(error);
    emit statusChanged();
}

void Player::drainEvents() {
    // The flag clears before draining, so a wakeup during the loop queues another drain rather
    // than being lost.
    drainQueued_.store(false);
    if (!mpv_) return;
    while (true) {
        // A zero timeout returns at once; MPV_EVENT_NONE means the queue is empty.
        mpv_event* event = lib_->mpv_wait_event(mpv_, 0);
        if (event->event_id == MPV_EVENT_NONE) break;
        switch (event->event_id) {
        case MPV_EVENT_FILE_LOADED:
            // A file that finishes loading after close() leaves the idle status alone.
            if (opened_) setStatus(Status::readyToPlay);
            break;
        case MPV_EVENT_SEEK:
            // Marks that a seek began, so the next restart reads the landing time and emits
            // seeked.
            seeking_ = true;
            break;
        case MPV_EVENT_COMMAND_REPLY:
            if (event->reply_userdata == kSeekReply) {
                seekInFlight_ = false;
                // A seek libmpv refused (nothing loaded yet) leaves the time where it is.
                if (event->error < 0 && seekTarget_ && *seekTarget_ == sentSeek_) seekTarget_.reset();
                // Asked while that one was on its way: the newest target goes now.
                if (opened_ && seekTarget_ && *seekTarget_ != sentSeek_) sendSeek();
            }
            break;
        case MPV_EVENT_PLAYBACK_RESTART:
            // The first restart after opening marks playback as started; stop() then keeps
            // currentTime instead of openedAt_.
            if (opened_) started_ = true;
            // The pending target clears once nothing is in flight and the target is the one last
            // sent; a newer target stays until its own restart.
            if (!seekInFlight_ && seekTarget_ && *seekTarget_ == sentSeek_) seekTarget_.reset();
            if (seeking_) {
                seeking_ = false;
                // The time the seek landed on, which the next time report may not bring yet.
                if (char* landed = opened_ ? lib_->mpv_get_property_string(mpv_, "time-pos") : nullptr) {
                    const double seconds = std::strtod(landed, nullptr);
                    lib_->mpv_free(landed);
                    if (std::isfinite(seconds)) {
                        position_ = seconds;
                        emit timeChanged();
                    }
                }
                emit seeked();
            }
            break;
        case MPV_EVENT_END_FILE: {
            const auto* end = static_cast<mpv_event_end_file*>(event->data);
            if (!opened_) break;
            // An error leaves the item unopened, so the next play() opens it again; other end
            // reasons change nothing here.
            if (end->reason == MPV_END_FILE_REASON_ERROR) {
                opened_ = false;
                setStatus(Status::failed, lib_->mpv_error_string(end->error));
                emit playingChanged();
            } else if (end->reason == MPV_END_FILE_REASON_EOF) {
                // An end of file ends the way eof-reached does, but opened_ stays true, so play()
                // can seek to 0 and resume.
                seekTarget_.reset();
                setStatus(Status::ended);
                emit playingChanged();
            }
            break;
        }
        case MPV_EVENT_PROPERTY_CHANGE: {
            const auto* property = static_cast<mpv_event_property*>(event->data);
            if (event->reply_userdata == kDuration) {
                // A duration mpv cannot give arrives without a double and is stored as NaN, which
                // currentTime's isfinite check passes over.
                duration_ = property->format == MPV_FORMAT_DOUBLE ? *static_cast<double*>(property->data)
                                                                  : std::numeric_limits<double>::quiet_NaN();
                emit durationChanged();
            } else if (event->reply_userdata == kTimePos) {
                // A time-pos without a value leaves the last position in place.
                if (property->format == MPV_FORMAT_DOUBLE) {
                    position_ = *static_cast<double*>(property->data);
                    emit timeChanged();
                }
            } else if (event->reply_userdata == kEofReached && property->format == MPV_FORMAT_FLAG) {
                if (*static_cast<int*>(property->data) != 0 && opened_) {
                    // A seek past the end ends here, with no restart.
                    seekTarget_.reset();
                    setStatus(Status::ended);
                    emit playingChanged();
                }
            } else if (event->reply_userdata == kVolume && property->format == MPV_FORMAT_DOUBLE) {
                // Changes made inside mpv reach volume_ through report; the setters use set only
                // after their own property write succeeds.
                if (volume_.report(*static_cast<double*>(property->data))) emit volumeChanged();
            } else if (event->reply_userdata == kMute && property->format == MPV_FORMAT_FLAG) {
                if (muted_.report(*static_cast<int*>(property->data) != 0)) emit mutedChanged();
            } else if (event->reply_userdata == kSpeed && property->format == MPV_FORMAT_DOUBLE) {
                if (rate_.report(*static_cast<double*>(property->data))) emit rateChanged();
            } else if (event->reply_userdata == kTrackList || event->reply_userdata == kAid ||
                       event->reply_userdata == kSid) {
                // Any of the three rereads the whole list; readTracks emits only when something
                // differs.
                readTracks();
            } else if (event->reply_userdata == kPause && property->format == MPV_FORMAT_FLAG) {
                const bool paused = *static_cast<int*>(property->data) != 0;
                // On an opened item, play() and pause() leave paused_ to this event, so it follows
                // mpv's own pause flag.
                if (paused != paused_) {
                    paused_ = paused;
                    emit playingChanged();
                }
            }
            break;
        }
        default:
            break;
        }
    }
}

}  // namespace media
