#pragma once

#include "site/TitlePage.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Artistas;
class Capitulo;
class Media;
class MediaDetails;
class Temporada;

namespace db {
class Database;
}

namespace site {

// Whether a page's seen mark (`pageSeen`) is taken over the stored episode's. By default
// every mark is.
using MarkRule = std::function<bool(const Capitulo& stored, bool pageSeen)>;

// The cover of a title: its poster address with every "medium" replaced by "big".
std::string coverFromPoster(const std::string& poster);

// Standalone model objects built from a title page's values. Texts are cleaned by the
// model's scrape builders, on the first load and on every reload alike. Episodes without an
// id and cast entries without a link are left out: their keys would be shared across titles.
std::vector<std::shared_ptr<Temporada>> buildSeasons(const std::string& mediaId, const std::vector<ScrapedSeason>& seasons);
std::vector<std::shared_ptr<Artistas>> buildCast(const std::vector<ScrapedCastEntry>& cast);
std::shared_ptr<MediaDetails> buildDetails(const Media& media, const ScrapedTitle& title);

// First load of a title without stored details: stores the seasons with their episodes and
// the cast, then the new details linked to the title. False when a write failed (the
// details are then not stored).
// An episode already stored under a page episode's id keeps its mark unless `takeMark` lets
// the page's in.
[[nodiscard]] bool storeNewTitleDetails(db::Database& database, const std::shared_ptr<Media>& media,
                                        const ScrapedTitle& title, const MarkRule& takeMark = {});
// Inside a write transaction: stores `details` and links the title to it.
void storeDetails(db::Database& database, const std::shared_ptr<MediaDetails>& details,
                  const std::shared_ptr<Media>& media);

// Later loads, inside a write transaction: refreshes the stored details in place, replaces
// their genres and cast, merges the page's seasons into the stored ones and adds the seasons
// that are new; seasons end in their numbers' order.
void updateTitleDetails(const std::shared_ptr<Media>& media, const ScrapedTitle& title, db::Database& database,
                        const MarkRule& takeMark = {});

// Merges the page's counterpart of a stored season (same id) into it and takes every season
// with that id out of `fresh`; the counterpart's new episodes join the stored ones, all in
// their numbers' order.
void mergeSeason(const std::shared_ptr<Temporada>& stored, std::vector<std::shared_ptr<Temporada>>& fresh,
                 db::Database& database, const MarkRule& takeMark = {});
// Copies the page's values of the episode with the same id into a stored episode; its image,
// synopsis and links stay, and its seen mark unless `takeMark` lets the page's in.
void mergeEpisode(const std::shared_ptr<Capitulo>& stored, const std::vector<std::shared_ptr<Capitulo>>& fresh,
                  const MarkRule& takeMark = {});

// Orders seasons by number and episodes by number; entries of one number keep their order.
void sortSeasons(std::vector<std::shared_ptr<Temporada>>& seasons);
void sortEpisodes(std::vector<std::shared_ptr<Capitulo>>& episodes);

}  // namespace site
