#pragma once

#include "site/SeasonsPage.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class HtmlDocument;
class HtmlElement;
class HtmlNode;

namespace site {

// One ".star-container" of a title page, as the page writes it (cleaned when it is built).
struct ScrapedCastEntry {
    std::string nombre;
    std::string imagen;
    std::string interpreta;
    std::string href;
};

// Everything a title page says about its title, read before anything is stored.
struct ScrapedTitle {
    std::string formToken;
    std::string sinopsis;
    std::string fecha;
    std::string duracion;
    std::string imdb;
    std::string thetvdb;
    std::string themoviedb;
    std::vector<std::string> genero;
    std::vector<ScrapedCastEntry> artistas;
    std::int64_t currentSeason = 0;
    std::vector<ScrapedSeason> temporadas;
    // Without the film button the page is taken for a series.
    bool isSerie = true;
    // Films: the address of the links page; series: empty.
    std::string href;
    // The episode the user would watch next ("2x3"), when the page names one.
    std::optional<std::string> currentSeasonEpisode;
    // The signed-in account's vote on the title, on the site's scale of its kind (a series 1 to
    // 10, a film 1 to 5: ".user-vote[data-vote]"), when the page gives it.
    std::optional<long> userVote;
};

// True when the page carries the markup of a title page (its info block, synopsis, seasons or
// film button). Error pages and pages served in place of a title page lack all of them.
bool isTitlePage(const HtmlNode& page);

// Reads a title page. `baseURL` is the site's base address that the page's relative
// addresses (links page, episodes) are appended to.
ScrapedTitle readTitlePage(const HtmlNode& page, const std::string& baseURL);

// One cast entry, appended to `cast`.
void parseCastEntry(const HtmlElement& entry, std::vector<ScrapedCastEntry>& cast);

// The external-link prefixes that are cut off to leave a service's bare identifier. TheTVDB's
// are built from its web host setting (settings::thetvdbWebUrl), which also serves the banners.
inline constexpr const char* kImdbTitlePrefix = "http://www.imdb.com/title/";
inline constexpr const char* kTmdbFilmPrefix = "http://www.themoviedb.org/movie/";

// The TheTVDB series and movies link prefixes for the web host setting's host (and port), in
// both "http" and "https": the site writes the links with either scheme.
std::vector<std::string> theTVDBLinkPrefixes();

}  // namespace site
