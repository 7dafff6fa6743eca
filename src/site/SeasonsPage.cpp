/*
 * Turns the season lists of a title page into ScrapedSeason and ScrapedEpisode values, and keeps
 * in the user defaults which episode of which title is the current position. parseSeason reads a
 * list's header number, hands each episode link to parseEpisode, then marks the seen ones. The
 * same NextEpisode is passed through every season of a page, so only the first unseen episode of
 * the current season is recorded. recordCurrentSeasonEpisode and currentSeasonEpisode share two
 * keys, and the position counts only for the title stored beside it.
 */
#include "site/SeasonsPage.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/html/HtmlDocument.h"
#include "support/text/TrimText.h"

#include <charconv>

namespace site {

namespace {

// The season number a header such as "Temporada 3 Marcar todos" names.
std::int64_t seasonNumber(const std::optional<HtmlElement>& header) {
    // With no header the season is 0, which matches the current season only when that is 0 too.
    if (!header) return 0;
    std::string text = header->text();
    // "Desmarcar" goes before "Marcar", which it contains.
    for (const char* word : {"Temporada ", "Desmarcar", "Marcar", "todos"}) text = removeAll(text, word);
    return decimalInteger(trimWhitespaceAndNewlines(text));
}

}  // namespace

std::int64_t decimalInteger(const std::string& text) {
    if (text.empty()) return 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (*begin == '+') ++begin;  // from_chars takes "-" but not "+"
    // After a "+" only digits may follow ("+-5" is no number).
    if (begin == end || (begin != text.data() && (*begin < '0' || *begin > '9'))) return 0;
    std::int64_t value = 0;
    auto [stop, error] = std::from_chars(begin, end, value);
    // Trailing text ("3a") and values beyond int64 (out of range) both give 0.
    if (error != std::errc() || stop != end) return 0;
    return value;
}

void parseSeason(const HtmlElement& list, const std::string& baseURL, std::int64_t currentSeason, NextEpisode& next,
                 std::vector<ScrapedSeason>& seasons) {
    ScrapedSeason season;
    season.numero = seasonNumber(list.selectFirst("li.season-header"));
    for (const auto& link : list.selectAll("a.episode.model")) {
        parseEpisode(link, baseURL, season.numero, currentSeason, next, season.capitulos);
    }
    // Seen marks are applied only after every episode of the list is read, matched by full href,
    // so each episode sharing that href is marked.
    for (const auto& seen : list.selectAll("a.episode.model.seen")) {
        const std::string href = baseURL + seen.attr("data-href", "");
        for (auto& episode : season.capitulos) {
            if (episode.href == href) episode.visto = true;
        }
    }
    seasons.push_back(std::move(season));
}

void parseEpisode(const HtmlElement& link, const std::string& baseURL, std::int64_t season, std::int64_t currentSeason,
                  NextEpisode& next, std::vector<ScrapedEpisode>& episodes) {
    ScrapedEpisode episode;
    episode.id = link.attr("data-id", "");
    // The number is trimmed first: pages write it with spaces around it.
    if (auto number = link.selectFirst("div.name > .num")) episode.capitulo = decimalInteger(trimWhitespaceAndNewlines(number->text()));
    if (auto name = link.selectFirst("div.name")) episode.nombre = name->text();
    if (auto date = link.selectFirst("div.date")) episode.fecha = date->text();
    episode.href = baseURL + link.attr("data-href", "");
    if (auto stat = link.selectFirst(".episode-stat")) episode.numeroEnlaces = stat->attr("data-count", "0");

    // The check is a substring test on the class attribute, and `recorded` stops any later unseen
    // link, in this season or the next, from replacing the first.
    if (season == currentSeason && !next.recorded &&
        link.attr("class", "").find("seen") == std::string::npos) {
        next.recorded = true;
        // An episode with no number gives its number as 0, e.g. "3x0".
        next.value = std::to_string(season) + "x" + std::to_string(episode.capitulo);
    }
    episodes.push_back(std::move(episode));
}

std::pair<std::int64_t, std::int64_t> seasonEpisodeNumbers(const std::string& position) {
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : position) {
        if (c != 'x') {
            piece += c;
            continue;
        }
        // Empty pieces are dropped, so "x5" gives (5, 0) and "2xx5" gives (2, 5).
        if (!piece.empty()) pieces.push_back(piece);
        piece.clear();
    }
    if (!piece.empty()) pieces.push_back(piece);
    const std::int64_t season = pieces.size() > 0 ? decimalInteger(pieces[0]) : 0;
    const std::int64_t episode = pieces.size() > 1 ? decimalInteger(pieces[1]) : 0;
    return {season, episode};
}

void recordCurrentSeasonEpisode(const std::string& mediaId, const std::optional<std::string>& value) {
    auto& defaults = UserDefaults::standard();
    if (!value) {
        // Only this title's own position goes; another title's stays for its next visit.
        if (defaults.string(kCurrentSeasonEpisodeTitleKey) == mediaId) {
            defaults.remove(kCurrentSeasonEpisodeKey);
            defaults.remove(kCurrentSeasonEpisodeTitleKey);
        }
        return;
    }
    defaults.set(kCurrentSeasonEpisodeTitleKey, mediaId);
    defaults.set(kCurrentSeasonEpisodeKey, *value);
    console::debug("currentSeasonEpisode: " + *value);
}

std::optional<std::string> currentSeasonEpisode(const std::string& mediaId) {
    auto& defaults = UserDefaults::standard();
    // A position stored for another title reads as nullopt here.
    if (defaults.string(kCurrentSeasonEpisodeTitleKey) != mediaId) return std::nullopt;
    return defaults.string(kCurrentSeasonEpisodeKey);
}

}  // namespace site
