#pragma once

#include <map>
#include <string>

namespace media {

// What the player plays: a stream address and the HTTP header fields every request for
// it carries (a host may refuse the stream without its Referer, User-Agent or cookie).
struct MediaItem {
    std::string url;
    std::map<std::string, std::string> httpHeaderFields;
    // Seconds of the stream to buffer ahead; 0 leaves the player's default.
    double preferredForwardBufferDuration = 0;
    // Seconds from the start where the first play begins (a resumed play); 0: the start. A
    // play after close() starts from the beginning.
    double startPosition = 0;
};

// True for the addresses the player and the duration probe open: http, https and local
// files. Anything else (other protocols, empty text) is refused before it reaches libmpv
// or libavformat, because stream addresses come from outside.
bool isPlayableAddress(const std::string& url);

}  // namespace media
