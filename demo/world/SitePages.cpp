/*
 * Builds the demo site's HTML pages and its calendar JSON as strings, from the catalogue and an
 * account's marks. Each page opens with head() and closes with kFoot. List, title and links pages
 * carry a page token meta; the single-link and host pages do not. Free text such as names and
 * synopses passes through escape(), while ids, numbers, slugs and the site address are inserted as
 * they are. SiteWorld's routes call these functions, and the addresses written into the pages are
 * the paths those routes answer.
 */
#include "SitePages.h"

#include "platform/foundation/Settings.h"

#include <QDateTime>
#include <QTimeZone>

#include <nlohmann/json.hpp>

namespace demo::pages {

namespace {

// The _token meta is written only for a non-empty token; the title is escaped, the token is not.
std::string head(const std::string& title, const std::string& token = {}) {
    std::string html = "<!DOCTYPE html>\n<html lang=\"es\">\n<head>\n  <meta charset=\"utf-8\">\n";
    if (!token.empty()) html += "  <meta name=\"_token\" content=\"" + token + "\">\n";
    return html + "  <title>" + escape(title) + "</title>\n</head>\n<body>\n";
}

const char* kFoot = "</body>\n</html>\n";

// Films and series live under different paths: a series with slug casa gives <site>/serie/casa.
std::string titleAddress(const std::string& site, const Title& title) {
    return site + (title.isSerie ? "/serie/" : "/peli/") + title.slug;
}

std::string dayText(const QDate& date) { return date.toString("dd/MM/yyyy").toStdString(); }

// Spanish month names, indexed by QDate::month() - 1 because months run from 1 to 12.
const char* kMonths[] = {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio",
                         "agosto", "septiembre", "octubre", "noviembre", "diciembre"};

}  // namespace

// Only &, <, > and " are replaced; every other byte, the single quote and UTF-8 sequences
// included, is copied unchanged.
std::string escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string titleList(const std::string& site, const std::string& pageTitle, const std::vector<const Title*>& titles,
                      bool withKind) {
    // An empty titles vector still gives a whole page with an empty container, and the not-found
    // title answer uses this.
    std::string html = head(pageTitle, "list-page-token") + "<div class=\"container media-list\">\n";
    for (const Title* title : titles) {
        // data-id carries the title id for the list's dropdown; the poster address points at the
        // medium poster route.
        html += "  <div class=\"media-container\">\n"
                "    <div class=\"media-dropdown mini dropdown\" data-id=\"" + title->id + "\">\n"
                "      <a class=\"dropdown-toggle\" href=\"#\">...</a>\n    </div>\n"
                "    <a href=\"" + titleAddress(site, *title) + "\">\n"
                "      <span class=\"media-cover\"><img class=\"media-cover-img\" data-src=\"" + site +
                "/img/posters/medium/" + title->id + ".png\"></span>\n"
                "      <span class=\"media-title\">" + escape(title->title) + "</span>\n";
        // Only the search route passes withKind, so only search results label each title serie or
        // peli.
        if (withKind) html += std::string("      <span class=\"media-sub\">") + (title->isSerie ? "serie" : "peli") + "</span>\n";
        html += "      <span class=\"year\">" + std::to_string(title->year) + "</span>\n"
                "      <span class=\"rating\"><span class=\"value\">" + title->rating + "</span></span>\n"
                "    </a>\n  </div>\n";
    }
    return html + "</div>\n" + kFoot;
}

std::string titlePage(const std::string& site, const Catalogue& catalogue, const Title& title,
                      const AccountState& account) {
    std::string html = head(title.title, "title-page-token");
    html += "<header class=\"navbar\"><a href=\"" + site + "/\">Inicio</a></header>\n"
            "<div class=\"container title-page\">\n  <div class=\"item-info-container\">\n";
    // Series show only the year; films spell out the premiere, so day 7 of month 3 gives "7 de
    // marzo de " followed by the year.
    const std::string date = title.isSerie ? std::to_string(title.year)
                                           : std::to_string(title.premiere.day()) + " de " +
                                                 kMonths[title.premiere.month() - 1] + " de " +
                                                 std::to_string(title.premiere.year());
    // Films of an hour or more are split into hours and minutes, so 125 gives "2 h 5 min"; series
    // always show plain minutes, even past 60.
    const std::string duration = title.minutes >= 60 && !title.isSerie
                                     ? std::to_string(title.minutes / 60) + " h " + std::to_string(title.minutes % 60) + " min"
                                     : std::to_string(title.minutes) + " min";
    html += "    <div class=\"mini-content\">" + date + "</div>\n    <div class=\"mini-content\">" + duration +
            "</div>\n  </div>\n";
    // The account's own vote, on the scale of the title's kind, once it has voted.
    if (const int vote = account.vote(title.id); vote > 0)
        html += "  <div class=\"user-vote\" data-vote=\"" + std::to_string(vote) + "\">Tu voto: " + std::to_string(vote) +
                "</div>\n";
    html += "  <div class=\"plot expandable\">\n    " + escape(title.synopsis) + "\n  </div>\n"
            "  <div class=\"genre-container\">\n    <ul>\n";
    for (const auto& genre : title.genres) html += "      <li>" + escape(genre) + "</li>\n";
    html += "    </ul>\n  </div>\n  <div class=\"cast\">\n";
    for (const auto& role : title.cast) {
        // role.person indexes the catalogue's people; at() throws std::out_of_range for an index
        // past the end.
        const Person& person = catalogue.people().at(static_cast<std::size_t>(role.person));
        html += "    <div class=\"star-container\">\n      <img src=\"" + site + "/img/people/" + person.slug + ".png\">\n"
                "      <div class=\"star-text\"><a href=\"" + site + "/star/" + person.slug + "\">" + escape(person.name) +
                "</a></div>\n      <div class=\"text-sub\">" + escape(role.director ? "Director" : "Como " + role.character) +
                "</div>\n    </div>\n";
    }
    html += "  </div>\n  <div class=\"external-links-container\">\n    <ul>\n"
            "      <li><a href=\"http://www.imdb.com/title/" + title.imdb + "/\">IMDb</a></li>\n";
    if (title.isSerie) {
        // On the web host the app is pointed at (the demo's TheTVDB), so the app reads the series' number.
        html += "      <li><a href=\"" + escape(settings::thetvdbWebUrl.value()) + "/?tab=series&amp;id=" + title.thetvdb +
                "&amp;lid=16\">TheTVDB</a></li>\n";
    } else {
        html += "      <li><a href=\"http://www.themoviedb.org/movie/" + title.tmdb + "-" + title.slug + "\">TMDB</a></li>\n";
    }
    html += "    </ul>\n  </div>\n";
    // Films end here with one button whose data-href is the film's links page; the season and
    // episode lists below are for series only.
    if (!title.isSerie) {
        html += "  <div class=\"peli-link\">\n    <button class=\"btn show-links\" data-href=\"/aportes/peli/" + title.id +
                "\">Ver enlaces</button>\n  </div>\n</div>\n";
        return html + kFoot;
    }
    html += "  <ul class=\"nav nav-pills nav-stacked season-links\">\n";
    for (const auto& season : title.seasons) {
        const std::string n = std::to_string(season.number);
        // Season 0 holds specials: it is "Extra" in the tabs and "Especiales" in its header below.
        const std::string name = season.number == 0 ? "Extra" : "Temporada " + n;
        // Only the season equal to title.currentSeason gets the active tab.
        if (season.number == title.currentSeason) {
            html += "    <li class=\"active\"><a class=\"current-season\" href=\"#t" + n + "\" data-season=\"" + n + "\">" +
                    name + "</a></li>\n";
        } else {
            html += "    <li><a href=\"#t" + n + "\" data-season=\"" + n + "\">" + name + "</a></li>\n";
        }
    }
    html += "  </ul>\n";
    for (const auto& season : title.seasons) {
        const std::string n = std::to_string(season.number);
        // Each season's list has the id t<number>, which its tab's #t<number> link targets.
        html += "  <ul class=\"nav nav-pills nav-stacked episode-container model\" id=\"t" + n + "\">\n"
                "    <li class=\"season-header\">" + std::string(season.number == 0 ? "Especiales" : "Temporada " + n) +
                " <a class=\"mark-all\">Marcar todos</a></li>\n";
        for (const auto& episode : season.episodes) {
            // The seen class comes from the account, so a visitor sees no episode as seen;
            // data-count is the number of the episode's links.
            html += "    <li><a class=\"episode model" + std::string(account.episodeSeen(episode.id) ? " seen" : "") +
                    "\" data-id=\"" + episode.id + "\" data-href=\"/aportes/capitulo/" + episode.id + "\">\n"
                    "      <div class=\"name\"><span class=\"num\">" + std::to_string(episode.number) + "</span> " +
                    escape(episode.name) + "</div>\n      <div class=\"date\">" + dayText(episode.airDate) + "</div>\n"
                    "      <div class=\"episode-stat\" data-count=\"" + std::to_string(episode.links.size()) + "\"></div>\n"
                    "    </a></li>\n";
        }
        html += "  </ul>\n";
    }
    return html + "</div>\n" + kFoot;
}

std::string linksPage(const std::string& site, const std::string& pageTitle, const std::vector<Link>& links) {
    std::string html = head(pageTitle, "links-page-token") + "<div id=\"online\">\n";
    for (const auto& link : links) {
        // Each link points at /aportes/ver/<number>, which is answered with linkPage(); the host
        // and language icons are built from the link's names.
        html += "  <a class=\"aporte\" href=\"" + site + "/aportes/ver/" + std::to_string(link.number) + "\">\n"
                "    <span class=\"host\"><img src=\"" + site + "/images/hosts/" + link.host + ".png\"></span>\n"
                "    <span class=\"right\"><span class=\"uploader\">Subido por <span class=\"fake-link\">" +
                escape(link.uploader) + "</span></span></span>\n"
                "    <span class=\"videoquality\">" + link.quality + "</span>\n"
                "    <span class=\"audioquality\">" + link.audioQuality + "</span>\n    <span class=\"language\">";
        for (const auto& language : link.languages) html += "<img src=\"" + site + "/images/languages/" + language + ".png\">";
        html += "</span>\n  </a>\n";
    }
    return html + "</div>\n" + kFoot;
}

std::string linkPage(const Link& link) {
    // The Visitar button's /ir/<number> is relative to the site, and that route redirects to the
    // host page.
    return head("Enlace") + "<div class=\"link-info\">\n  <div class=\"visit-buttons\">\n    <a class=\"btn\" href=\"/ir/" +
           std::to_string(link.number) + "\">Visitar</a>\n  </div>\n</div>\n" + kFoot;
}

std::string hostPage(const Link& link) {
    // The /video/<number> route serves this page, showing the host's name and the link number.
    return head(link.host) + "<p>" + link.host + ": v&iacute;deo " + std::to_string(link.number) + "</p>\n" + kFoot;
}

std::string calendar(const std::string& site, const Catalogue& catalogue, long long from) {
    // Only the year and month of from count, read in UTC, so from = 0 selects January 1970.
    const QDate month = QDateTime::fromSecsSinceEpoch(from, QTimeZone::utc()).date();
    auto result = nlohmann::json::array();
    for (const auto& title : catalogue.titles()) {
        for (const auto& season : title.seasons) {
            // Specials (season 0) never appear on the calendar.
            if (season.number == 0) continue;
            for (const auto& episode : season.episodes) {
                const QDate day = episode.airDate;
                if (day.year() != month.year() || day.month() != month.month()) continue;
                char code[32];
                // Season 2, episode 5 gives "2x05", which is appended to the title.
                std::snprintf(code, sizeof code, "%dx%02d", episode.season, episode.number);
                // Each episode starts at 20:00 UTC on its air day, given in milliseconds although
                // from is in seconds.
                const long long start = QDateTime(day, QTime(20, 0), QTimeZone::utc()).toMSecsSinceEpoch();
                result.push_back({{"title", title.title + " " + code},
                                  {"url", site + "/serie/" + title.slug},
                                  {"start", start}});
            }
        }
    }
    // With no episode in that month the answer is {"result": []}.
    return nlohmann::json{{"result", result}}.dump();
}

}  // namespace demo::pages
