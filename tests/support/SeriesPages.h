#pragma once

// A series' title page and media-API record written as the site and the API write them, for
// tests that need episodes, seen marks and a current season of their own.

#include <nlohmann/json.hpp>

#include <set>
#include <string>
#include <vector>

namespace testkit {

struct PageSeason {
    int numero;
    std::vector<int> episodes;  // in page order
    std::set<int> seen = {};
};

// Episode `n` of season `s` of title `id`: "<id>-<s>-<n>".
inline std::string episodeId(const std::string& id, int season, int episode) {
    return id + "-" + std::to_string(season) + "-" + std::to_string(episode);
}

// A series page: synopsis, cast (one entry per name, linked "/star/<name>"), the season
// links with `currentSeason` current, and one episode list per season.
inline std::string seriesPage(const std::string& siteUrl, const std::string& id, const std::string& sinopsis,
                              int currentSeason, const std::vector<PageSeason>& seasons,
                              const std::vector<std::string>& cast = {}) {
    std::string html = "<!DOCTYPE html><html><head><meta name=\"_token\" content=\"" + id +
                       "-token\"><title>Serie</title></head><body><div class=\"container title-page\">"
                       "<div class=\"item-info-container\"><div class=\"mini-content\">2019</div>"
                       "<div class=\"mini-content\">45 min</div></div><div class=\"plot expandable\">" +
                       sinopsis + "</div><div class=\"cast\">";
    for (const auto& name : cast) {
        html += "<div class=\"star-container\"><div class=\"star-text\"><a href=\"" + siteUrl + "/star/" + name +
                "\">" + name + "</a></div><div class=\"text-sub\">Papel</div></div>";
    }
    html += "</div><ul class=\"nav nav-pills nav-stacked season-links\">";
    for (const auto& season : seasons) {
        const std::string n = std::to_string(season.numero);
        html += std::string("<li><a ") + (season.numero == currentSeason ? "class=\"current-season\" " : "") +
                "href=\"#t" + n + "\" data-season=\"" + n + "\">Temporada " + n + "</a></li>";
    }
    html += "</ul>";
    for (const auto& season : seasons) {
        const std::string n = std::to_string(season.numero);
        html += "<ul class=\"nav nav-pills nav-stacked episode-container model\" id=\"t" + n +
                "\"><li class=\"season-header\">Temporada " + n + " <a class=\"mark-all\">Marcar todos</a></li>";
        for (int episode : season.episodes) {
            const std::string eid = episodeId(id, season.numero, episode);
            html += std::string("<li><a class=\"episode model") + (season.seen.count(episode) ? " seen" : "") +
                    "\" data-id=\"" + eid + "\" data-href=\"/aportes/capitulo/" + eid +
                    "\"><div class=\"name\"><span class=\"num\">" + std::to_string(episode) + "</span> Episodio " +
                    std::to_string(episode) + "</div><div class=\"date\">2019</div>"
                    "<div class=\"episode-stat\" data-count=\"3\"></div></a></li>";
        }
        html += "</ul>";
    }
    return html + "</div></body></html>";
}

// The media API's record of the same series: its seasons and episodes in the order given, each
// episode's "visto" as `seen` says and its "image" as `image` (when not empty).
inline nlohmann::json seriesRecord(const std::string& id, const std::vector<PageSeason>& seasons,
                                   const std::string& sinopsis = "Desde la API", const std::string& image = "") {
    auto temporadas = nlohmann::json::array();
    for (const auto& season : seasons) {
        auto capitulos = nlohmann::json::array();
        for (int episode : season.episodes) {
            capitulos.push_back({{"id", episodeId(id, season.numero, episode)},
                                 {"temporada", season.numero},
                                 {"capitulo", episode},
                                 {"nombre", "Episodio " + std::to_string(episode) + " (API)"},
                                 {"image", image},
                                 {"visto", season.seen.count(episode) > 0},
                                 {"enlaces", nlohmann::json::array()}});
        }
        temporadas.push_back({{"id", id + "T" + std::to_string(season.numero)},
                              {"nombre", "Temporada " + std::to_string(season.numero)},
                              {"numero", season.numero},
                              {"capitulos", capitulos}});
    }
    return {{"id", id},
            {"title", "Serie " + id},
            {"year", 2019},
            {"isSerie", true},
            {"mediaDetails",
             {{"id", id}, {"sinopsis", sinopsis}, {"isSerie", true}, {"temporadas", temporadas}}}};
}

}  // namespace testkit
