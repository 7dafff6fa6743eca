#pragma once

#include "playback/StreamHandOff.h"

namespace playback {

// The hand-off of resolved streams to this machine's player and Cast sender: the duration
// probe (libavformat, with the stream's headers) and the play step of a media screen.
class PlayerHandOff : public StreamHandOff {
public:
    void probeDuration(const StreamRequest& stream, std::function<void(std::optional<double> seconds)> done) override;
    void playVideo(MediaManager& screen, const StreamRequest& stream) override;
};

// Registers a PlayerHandOff as the process's hand-off (start-up calls it once).
void registerPlayerHandOff();

// True for an address a stream can have: http or https with a host.
bool isStreamAddress(const std::string& url);

}  // namespace playback
