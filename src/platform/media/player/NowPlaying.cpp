/*
 * Builds the top bar's now-playing text from a NowPlaying item.
 */
#include "platform/media/player/NowPlaying.h"

#include <cstdio>

namespace media {

std::string episodeCode(const NowPlaying& item) {
    if (item.season <= 0 && item.episode <= 0) return {};
    char text[32];
    // Season 1, episode 4 gives "1x04"; only both numbers at zero or below give nothing, so season
    // 0 with episode 4 prints "0x04".
    std::snprintf(text, sizeof text, "%dx%02d", item.season, item.episode);
    return text;
}

std::string nowPlayingLine(const NowPlaying& item) {
    if (!item.isEpisode()) return item.title;
    std::string line = item.series;
    for (const std::string& part : {episodeCode(item), item.title})
        if (!part.empty()) line += " \u00b7 " + part;
    return line;
}

}  // namespace media
