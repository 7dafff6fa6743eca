#pragma once

#include <string>

namespace media {

// What the player screen plays, for its top bar (and whoever shows "now playing"): a film's
// title, or an episode's name with its series and numbers.
struct NowPlaying {
    std::string title;   // the film's title, the episode's name
    std::string series;  // empty for a film
    int season = 0;      // with a series: 1x04
    int episode = 0;
    std::string artworkUrl;  // the cover, when known

    bool isEpisode() const { return !series.empty(); }
};

// "1x04" (the episode's number in two digits); empty without numbers.
std::string episodeCode(const NowPlaying& item);
// The line the top bar shows: "Serie · 1x04 · Nombre", or the film's title.
std::string nowPlayingLine(const NowPlaying& item);

}  // namespace media
