/*
 * Reads a title page's markup into a ScrapedTitle through CSS selectors. readTitlePage collects
 * the form token, synopsis, date and duration, external identifiers, genres, cast, seasons, the
 * current season and episode, the user's vote and, for films, the film link. A missing element
 * leaves its field empty instead of failing. isTitlePage is the check made before reading, and
 * theTVDBLinkPrefixes turns the configured TheTVDB web address into the prefixes stripped from the
 * series identifier.
 */
#include "site/TitlePage.h"

#include "platform/foundation/Settings.h"
#include "platform/html/HtmlDocument.h"
#include "support/text/CleanScrapedText.h"
#include "support/text/TrimText.h"

#include <QUrl>

namespace site {

namespace {

// A missing element gives an empty string, so the field it fills stays empty.
std::string text(const std::optional<HtmlElement>& element) { return element ? element->text() : std::string(); }

// The "href" of the first anchor inside an external-links entry.
std::string externalLink(const HtmlElement& entry) {
    // An entry without an anchor, or an anchor without "href", gives an empty string.
    auto anchor = entry.selectFirst("a");
    return anchor ? anchor->attr("href", "") : std::string();
}

}  // namespace

std::vector<std::string> theTVDBLinkPrefixes() {
    QUrl web(QString::fromStdString(settings::thetvdbWebUrl.value()));
    std::string host = web.host().toStdString();
    // An address without a host yields no prefixes, so the TheTVDB link is then kept whole as the
    // identifier.
    if (host.empty()) return {};
    // QUrl reports -1 when no port is given. Only an explicit port is appended: host h with port
    // 8080 becomes "h:8080".
    if (web.port() != -1) host.append(":").append(std::to_string(web.port()));
    std::vector<std::string> prefixes;
    // Series before movies, each in both schemes.
    for (const char* tab : {"series", "movies"}) {
        for (const char* scheme : {"http://", "https://"}) {
            prefixes.push_back(std::string(scheme) + host + "/?tab=" + tab + "&id=");
        }
    }
    return prefixes;
}

bool isTitlePage(const HtmlNode& page) {
    // Any one of the four selectors matching is enough for the page to count as a title page.
    return page
        .selectFirst(".item-info-container, div.plot.expandable, "
                     "ul.nav.nav-pills.nav-stacked.episode-container.model, div.peli-link button")
        .has_value();
}

void parseCastEntry(const HtmlElement& entry, std::vector<ScrapedCastEntry>& cast) {
    ScrapedCastEntry person;
    // An entry without a name anchor is still pushed, with empty name and link; buildCast leaves
    // such an entry out later.
    if (auto name = entry.selectFirst(".star-text > a")) {
        person.nombre = name->text();
        person.href = name->attr("href", "");
    }
    person.interpreta = text(entry.selectFirst(".text-sub"));
    if (auto image = entry.selectFirst("img")) person.imagen = image->attr("src", "");
    cast.push_back(std::move(person));
}

ScrapedTitle readTitlePage(const HtmlNode& page, const std::string& baseURL) {
    ScrapedTitle title;
    // Without the meta element the token stays empty.
    if (auto token = page.selectFirst("meta[name='_token']")) title.formToken = token->attr("content", "");

    title.sinopsis = text(page.selectFirst("div.plot.expandable"));
    auto info = page.selectAll(".item-info-container > .mini-content");
    // With one info element only the date is set. From two on, the last one is the duration.
    if (!info.empty()) title.fecha = info.front().text();
    if (info.size() >= 2) title.duracion = info.back().text();

    auto external = page.selectAll(".external-links-container > ul > li");
    if (!external.empty()) {
        // The first external entry is read as IMDb, with every occurrence of its prefix removed.
        title.imdb = externalLink(external.front());
        title.imdb = removeAll(title.imdb, kImdbTitlePrefix);
    }
    // With a single external entry no TheTVDB id is read; from two on, the last entry is used.
    if (external.size() >= 2) {
        title.thetvdb = externalLink(external.back());
        for (const auto& prefix : theTVDBLinkPrefixes()) title.thetvdb = removeAll(title.thetvdb, prefix);
        title.thetvdb = removeAll(title.thetvdb, "&lid=16");
    }

    for (const auto& genre : page.selectAll(".genre-container > ul > li")) title.genero.push_back(cleanScrapedText(genre.text()));
    for (const auto& entry : page.selectAll(".star-container")) parseCastEntry(entry, title.artistas);

    // If there are several season lists, the last one wins. A list without a current season gives
    // "0".
    for (const auto& links : page.selectAll(".nav.nav-pills.nav-stacked.season-links")) {
        auto current = links.selectFirst(".current-season");
        title.currentSeason = decimalInteger(current ? current->attr("data-season", "0") : "0");
    }
    NextEpisode next;
    // One NextEpisode is shared by every list, so the position builds up across seasons. It is
    // used only when something was recorded.
    for (const auto& list : page.selectAll("ul.nav.nav-pills.nav-stacked.episode-container.model")) {
        parseSeason(list, baseURL, title.currentSeason, next, title.temporadas);
    }
    if (next.recorded) title.currentSeasonEpisode = next.value;

    if (auto own = page.selectFirst(".user-vote[data-vote]")) {
        const std::int64_t value = decimalInteger(own->attr("data-vote", ""));
        // Only votes from 1 to 10 are taken; any other value leaves userVote empty.
        if (value > 0 && value <= 10) title.userVote = static_cast<long>(value);
    }

    auto button = page.selectFirst("div.peli-link button");
    if (button && button->hasAttr("data-href")) {
        title.isSerie = false;
        title.href = baseURL + button->attr("data-href", "");
        // A film's TheTVDB id is cleared even if one was read above.
        title.thetvdb.clear();
        // Only a link to the film on The Movie Database gives its identifier.
        if (!external.empty()) {
            // With a single external entry this is also the IMDb entry, so only the prefix check
            // lets it become the film's identifier.
            std::string tmdb = externalLink(external.back());
            if (tmdb.starts_with(kTmdbFilmPrefix)) title.themoviedb = removeAll(tmdb, kTmdbFilmPrefix);
        }
    }
    return title;
}

}  // namespace site
