/*
 * Turns a scraped title page into stored model objects. The build helpers make standalone seasons,
 * episodes, cast and details; storeNewTitleDetails writes them on a first load, and
 * updateTitleDetails merges them into stored details on later loads through mergeSeason and
 * mergeEpisode. Seasons are matched by their composed id and episodes by the page's id. A
 * MarkRule, when given, decides per episode whether the page's seen mark replaces the stored one;
 * without one, the page's mark always wins. Both sorts are stable, so entries with equal numbers
 * keep their order.
 */
#include "site/TitleDetailsStore.h"

#include "model/Artistas.h"
#include "model/Capitulo.h"
#include "model/Media.h"
#include "model/MediaDetails.h"
#include "model/Temporada.h"
#include "platform/db/ObjectDatabase.h"
#include "platform/foundation/Log.h"

#include <algorithm>

namespace site {

std::string coverFromPoster(const std::string& poster) {
    std::string cover = poster;
    const std::string from = "medium", to = "big";
    // The search resumes after the inserted text, so replaced text is never searched again:
    // "a-medium-mediumx" becomes "a-big-bigx". A poster without "medium" comes back unchanged.
    for (auto at = cover.find(from); at != std::string::npos; at = cover.find(from, at + to.size())) {
        cover.replace(at, from.size(), to);
    }
    return cover;
}

std::vector<std::shared_ptr<Temporada>> buildSeasons(const std::string& mediaId,
                                                     const std::vector<ScrapedSeason>& seasons) {
    std::vector<std::shared_ptr<Temporada>> built;
    for (const auto& season : seasons) {
        auto temporada = Temporada::initFromScrape(season.numero);
        // The id is the title id, "T" and the number: title "42", season 3 gives "42T3". Two page
        // seasons with the same number therefore share an id, and mergeSeason takes both out
        // together.
        temporada->setId(mediaId + "T" + std::to_string(season.numero));
        std::vector<std::shared_ptr<Capitulo>> episodes;
        for (const auto& episode : season.capitulos) {
            // An episode is stored under its id: one without cannot be told from another
            // title's and is left out.
            if (episode.id.empty()) continue;
            auto capitulo = Capitulo::initFromScrape(episode.id, season.numero, episode.capitulo, episode.nombre,
                                                     episode.fecha, "", episode.href, episode.numeroEnlaces);
            // The page's mark is set here; storeNewTitleDetails or mergeEpisode may still put the
            // stored mark back.
            capitulo->setVisto(episode.visto);
            episodes.push_back(std::move(capitulo));
        }
        // Sorting by episode number before appending makes the stored order independent of the
        // page's order.
        sortEpisodes(episodes);
        temporada->capitulos().append(episodes);
        built.push_back(std::move(temporada));
    }
    sortSeasons(built);
    return built;
}

std::vector<std::shared_ptr<Artistas>> buildCast(const std::vector<ScrapedCastEntry>& cast) {
    std::vector<std::shared_ptr<Artistas>> built;
    for (const auto& person : cast) {
        auto artista = Artistas::initFromScrape(person.nombre, person.imagen, person.interpreta, person.href);
        // A cast member is stored under its link: one without would be shared by every title
        // that has such an entry, so it is left out.
        if (artista->href().empty()) continue;
        built.push_back(std::move(artista));
    }
    return built;
}

std::shared_ptr<MediaDetails> buildDetails(const Media& media, const ScrapedTitle& title) {
    // The cover is derived from the title's own poster, not from anything on the page.
    return MediaDetails::initFromScrape(title.sinopsis, coverFromPoster(media.poster()), title.fecha, title.duracion,
                                        title.imdb, title.thetvdb, title.themoviedb, title.isSerie, title.href);
}

void storeDetails(db::Database& database, const std::shared_ptr<MediaDetails>& details,
                  const std::shared_ptr<Media>& media) {
    // Caller must be inside a write transaction. The details are added to the database before the
    // title is linked to them.
    database.add(details);
    media->setMediaDetails(details);
}

bool storeNewTitleDetails(db::Database& database, const std::shared_ptr<Media>& media, const ScrapedTitle& title,
                          const MarkRule& takeMark) {
    auto seasons = buildSeasons(media->id(), title.temporadas);
    // Only episodes already stored under the same id are consulted, and new ones keep the page's
    // mark. When the rule returns false, the stored mark is copied onto the built episode before
    // it is written.
    if (takeMark) {
        for (const auto& season : seasons) {
            for (const auto& episode : season->capitulos().toVector()) {
                auto stored = database.object<Capitulo>(episode->id());
                if (stored && !takeMark(*stored, episode->visto())) episode->setVisto(stored->visto());
            }
        }
    }
    auto cast = buildCast(title.artistas);
    // Seasons with their episodes and the cast go in one transaction. If it fails, false is
    // returned before the details are built, so the title gets no details.
    bool stored = database.write([&] {
        database.add(seasons);
        database.add(cast);
    });
    if (!stored) return false;

    // The details point at the same season and cast objects that were just stored and take the
    // title's id.
    auto details = buildDetails(*media, title);
    details->genero().append(title.genero);
    details->setCast(cast);
    details->temporadas().append(seasons);
    details->setId(media->id());
    // The result is that of this second write alone.
    return database.write([&] { storeDetails(database, details, media); });
}

void updateTitleDetails(const std::shared_ptr<Media>& media, const ScrapedTitle& title, db::Database& database,
                        const MarkRule& takeMark) {
    auto details = media->mediaDetails();
    // Without stored details there is nothing to refresh; a first load goes through
    // storeNewTitleDetails instead.
    if (!details) return;
    // Built the same way as on the first load, so a reload stores the same texts.
    auto fresh = buildDetails(*media, title);
    // Only these fields are copied over. The stored details object keeps its identity and its link
    // to the title.
    details->setCover(fresh->cover());
    details->setDuracion(fresh->duracion());
    details->setFecha(fresh->fecha());
    details->setImdb(fresh->imdb());
    details->setThetvdb(fresh->thetvdb());
    details->setSinopsis(fresh->sinopsis());

    // Genres are replaced rather than merged, so a genre the page no longer lists disappears.
    details->genero().removeAll();
    details->genero().append(title.genero);
    auto cast = buildCast(title.artistas);
    database.add(cast);
    details->setCast(cast);

    details->setIsSerie(fresh->isSerie());
    details->setThemoviedb(fresh->themoviedb());
    details->setHref(fresh->href());

    auto seasons = buildSeasons(media->id(), title.temporadas);
    // Each stored season takes its counterpart out of `seasons`, so afterwards `seasons` holds
    // only the page's new ones. With stored 1 and 2 and page 2 and 3, only season 3 is left.
    for (const auto& stored : details->temporadas().toVector()) mergeSeason(stored, seasons, database, takeMark);
    console::debug("aqui");
    database.add(seasons);
    auto all = details->temporadas().toVector();
    // New seasons go after the stored ones. The stable sort then orders them by number, keeping
    // stored seasons ahead of new ones with the same number.
    all.insert(all.end(), seasons.begin(), seasons.end());
    sortSeasons(all);
    // The list is rebuilt from the sorted vector so its stored order matches.
    details->temporadas().removeAll();
    details->temporadas().append(all);
}

void mergeSeason(const std::shared_ptr<Temporada>& stored, std::vector<std::shared_ptr<Temporada>>& fresh,
                 db::Database& database, const MarkRule& takeMark) {
    const std::string id = stored->id();
    auto match = std::find_if(fresh.begin(), fresh.end(), [&](const auto& season) { return season->id() == id; });
    // A season the page no longer shows stays as it is.
    if (match == fresh.end()) return;
    auto counterpart = *match;
    // Every fresh season with this id is erased, not only the first match. A duplicate number on
    // the page is therefore not added again as a new season.
    std::erase_if(fresh, [&](const auto& season) { return season->id() == id; });

    auto freshEpisodes = counterpart->capitulos().toVector();
    auto episodes = stored->capitulos().toVector();
    // Stored episodes take the page's values by id. Those missing from the page stay as they are.
    for (const auto& episode : episodes) mergeEpisode(episode, freshEpisodes, takeMark);
    // Page episodes this season does not already hold are added to the database and joined. Stored
    // 1 and 2 with page 2 and 3 give 1, 2, 3.
    for (const auto& episode : freshEpisodes) {
        const bool listed = std::any_of(episodes.begin(), episodes.end(),
                                        [&](const auto& kept) { return kept->id() == episode->id(); });
        if (listed) continue;
        database.add(episode);
        episodes.push_back(episode);
    }
    // The sort runs again because new episodes were appended at the end.
    sortEpisodes(episodes);
    stored->capitulos().removeAll();
    stored->capitulos().append(episodes);
}

void mergeEpisode(const std::shared_ptr<Capitulo>& stored, const std::vector<std::shared_ptr<Capitulo>>& fresh,
                  const MarkRule& takeMark) {
    const std::string id = stored->id();
    auto match = std::find_if(fresh.begin(), fresh.end(), [&](const auto& episode) { return episode->id() == id; });
    // With no page episode of this id, the stored one is left untouched.
    if (match == fresh.end()) return;
    const auto& page = **match;
    stored->setCapitulo(page.capitulo());
    stored->setFecha(page.fecha());
    stored->setHref(page.href());
    stored->setNombre(page.nombre());
    stored->setNumeroEnlaces(page.numeroEnlaces());
    stored->setPoster(page.poster());
    stored->setTemporada(page.temporada());
    // With no rule, the page's mark always replaces the stored one; with a rule, only when it
    // returns true.
    if (!takeMark || takeMark(*stored, page.visto())) stored->setVisto(page.visto());
}

void sortSeasons(std::vector<std::shared_ptr<Temporada>>& seasons) {
    std::stable_sort(seasons.begin(), seasons.end(),
                     [](const auto& a, const auto& b) { return a->numero() < b->numero(); });
}

void sortEpisodes(std::vector<std::shared_ptr<Capitulo>>& episodes) {
    std::stable_sort(episodes.begin(), episodes.end(),
                     [](const auto& a, const auto& b) { return a->capitulo() < b->capitulo(); });
}

}  // namespace site
