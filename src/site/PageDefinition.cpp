/*
 * Builds the one shared address book from the site setting. The base loses its trailing slashes,
 * and each page address is that base followed by its path, computed once at first use.
 */
#include "site/PageDefinition.h"

#include "platform/foundation/Settings.h"

namespace {

std::string siteBase() {
    // A base ending in "//" loses both slashes, so an appended "/login" gives a single separator.
    // An empty setting stays empty.
    std::string base = settings::siteUrl.value();
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base;
}

}  // namespace

const PageDefinition& PageDefinition::shared() {
    // A function-local static: created once on first use, also when threads race for it.
    static const PageDefinition book(siteBase());
    return book;
}

// The list addresses read baseURL, which already holds the base because it is declared first and
// members initialize in declaration order.
PageDefinition::PageDefinition(const std::string& base)
    : baseURL(base),
      login(base + "/login"),
      seriesPending(baseURL + "/series/pending"),
      seriesFavorites(baseURL + "/series/favorites"),
      seriesFollowing(baseURL + "/series/following"),
      seriesSeen(baseURL + "/series/seen"),
      moviesPending(baseURL + "/pelis/pending"),
      moviesFavorites(baseURL + "/pelis/favorites"),
      moviesSeen(baseURL + "/pelis/seen"),
      catalogoNovedades(baseURL + "/pelis/index"),
      catalogoMasVistas(baseURL + "/pelis/top"),
      catalogoTodas(baseURL + "/pelis/all"),
      catalogoSeriesNovedades(baseURL + "/series/index"),
      catalogoSeriesMasVistas(baseURL + "/series/top"),
      catalogoSeriesTodas(baseURL + "/series/all") {}
