#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class HtmlElement;

namespace site {

// One episode link of a title page, before it is built into a `Capitulo`.
struct ScrapedEpisode {
    std::string id;
    std::int64_t capitulo = 0;
    std::string nombre;
    std::string fecha;
    std::string href;  // the site's base address followed by the link's "data-href"
    std::string numeroEnlaces = "0";
    bool visto = false;
};

// One season list of a title page, before it is built into a `Temporada`.
struct ScrapedSeason {
    std::int64_t numero = 0;
    std::vector<ScrapedEpisode> capitulos;
};

// The first unseen episode of the current season, found while the season lists are read.
struct NextEpisode {
    bool recorded = false;
    std::string value;  // season "x" episode, e.g. "2x3"
};

// A decimal integer: an optional sign and digits and nothing else; any other text gives 0.
std::int64_t decimalInteger(const std::string& text);

// Reads one season list ("ul...episode-container.model"): its number from the header, its
// episodes in page order with their seen marks, and appends it to `seasons`.
void parseSeason(const HtmlElement& list, const std::string& baseURL, std::int64_t currentSeason,
                 NextEpisode& next, std::vector<ScrapedSeason>& seasons);

// Reads one episode link of season `season` and appends it to `episodes`; records it in `next`
// when it is the first unseen episode of the current season.
void parseEpisode(const HtmlElement& link, const std::string& baseURL, std::int64_t season,
                  std::int64_t currentSeason, NextEpisode& next, std::vector<ScrapedEpisode>& episodes);

// "2x5" -> (2, 5): split at "x" with empty pieces dropped, each piece a decimal integer or 0;
// a missing piece gives 0.
std::pair<std::int64_t, std::int64_t> seasonEpisodeNumbers(const std::string& position);

// The user default that tells which episode of which title the user would watch next. The
// value is only meaningful for the title recorded beside it.
inline constexpr const char* kCurrentSeasonEpisodeKey = "currentSeasonEpisode";
inline constexpr const char* kCurrentSeasonEpisodeTitleKey = "currentSeasonEpisodeTitle";

// Stores `value` for the title `mediaId`; when the page named no episode, forgets the position
// only if it was recorded for `mediaId` (another title keeps its own).
void recordCurrentSeasonEpisode(const std::string& mediaId, const std::optional<std::string>& value);
// The recorded "season x episode" when it was recorded for `mediaId`.
std::optional<std::string> currentSeasonEpisode(const std::string& mediaId);

}  // namespace site
