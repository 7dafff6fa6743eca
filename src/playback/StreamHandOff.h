#pragma once

#include "playback/resolution/StreamResult.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class MediaManager;

// Where a resolved stream goes once a media screen has it: the duration probe that accepts or
// rejects a stream, and the hand-off to the player screen or the connected Cast receiver. The
// playback side implements it and registers one instance at start-up; media screens call it.
namespace playback {

// A stream as the descriptor service gave it: its address and the HTTP headers its requests
// need (empty when it needs none).
struct StreamRequest {
    std::string url;
    resolution::HeaderMap headers;
};

class StreamHandOff {
public:
    virtual ~StreamHandOff() = default;

    // Reads the stream's duration in seconds, sending its headers with every request of the
    // stream. `done` runs exactly once, on the main queue, never inside the call: with the
    // seconds, or nothing when the address is not usable, the stream cannot be read or its
    // duration is unknown (a live stream). The caller accepts only a duration above 0.
    virtual void probeDuration(const StreamRequest& stream, std::function<void(std::optional<double> seconds)> done) = 0;

    // Plays the stream for `screen` (main queue): reports the title or episode to the media
    // API, then loads it on the connected Cast receiver (which fetches the address itself,
    // without the headers) or presents the player screen from `screen` with the headers.
    // The screen's loading overlay has already been asked to go.
    virtual void playVideo(MediaManager& screen, const StreamRequest& stream) = 0;
};

// The hand-off registered at start-up (null until one is). Main thread.
std::shared_ptr<StreamHandOff> streamHandOff();
void setStreamHandOff(std::shared_ptr<StreamHandOff> handOff);

}  // namespace playback
