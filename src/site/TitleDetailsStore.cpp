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
        temporada->setId(mediaId + "T" + std::to_string(season.numero));
        for (const auto& episode : season.capitulos) {
            // An episode is stored under its id: one without cannot be told from another
            // title's and is left out.
            if (episode.id.empty()) continue;
            auto capitulo = Capitulo::initFromScrape(episode.id, season.numero, episode.capitulo, episode.nombre,
                                                     episode.fecha, "", episode.href, episode.numeroEnlaces);
            capitulo->setVisto(episode.visto);
            temporada->capitulos().append(capitulo);
        }
        built.push_back(std::move(temporada));
    }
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
    return MediaDetails::initFromScrape(title.sinopsis, coverFromPoster(media.poster()), title.fecha, title.duracion,
                                        title.imdb, title.thetvdb, title.themoviedb, title.isSerie, title.href);
}

void storeDetails(db::Database& database, const std::shared_ptr<MediaDetails>& details,
                  const std::shared_ptr<Media>& media) {
    database.add(details);
    media->setMediaDetails(details);
}

bool storeNewTitleDetails(db::Database& database, const std::shared_ptr<Media>& media, const ScrapedTitle& title) {
    auto seasons = buildSeasons(media->id(), title.temporadas);
    auto cast = buildCast(title.artistas);
    bool stored = database.write([&] {
        database.add(seasons);
        database.add(cast);
    });
    if (!stored) return false;

    auto details = buildDetails(*media, title);
    details->genero().append(title.genero);
    details->setCast(cast);
    details->temporadas().append(seasons);
    details->setId(media->id());
    return database.write([&] { storeDetails(database, details, media); });
}

void updateTitleDetails(const std::shared_ptr<Media>& media, const ScrapedTitle& title, db::Database& database) {
    auto details = media->mediaDetails();
    if (!details) return;
    // Built the same way as on the first load, so a reload stores the same texts.
    auto fresh = buildDetails(*media, title);
    details->setCover(fresh->cover());
    details->setDuracion(fresh->duracion());
    details->setFecha(fresh->fecha());
    details->setImdb(fresh->imdb());
    details->setThetvdb(fresh->thetvdb());
    details->setSinopsis(fresh->sinopsis());

    details->genero().removeAll();
    details->genero().append(title.genero);
    auto cast = buildCast(title.artistas);
    database.add(cast);
    details->setCast(cast);

    details->setIsSerie(fresh->isSerie());
    details->setThemoviedb(fresh->themoviedb());
    details->setHref(fresh->href());

    auto seasons = buildSeasons(media->id(), title.temporadas);
    for (const auto& stored : details->temporadas().toVector()) mergeSeason(stored, seasons, database);
    console::line("aqui");
    database.add(seasons);
    details->temporadas().append(seasons);
}

void mergeSeason(const std::shared_ptr<Temporada>& stored, std::vector<std::shared_ptr<Temporada>>& fresh,
                 db::Database& database) {
    const std::string id = stored->id();
    auto match = std::find_if(fresh.begin(), fresh.end(), [&](const auto& season) { return season->id() == id; });
    // A season the page no longer shows stays as it is.
    if (match == fresh.end()) return;
    auto counterpart = *match;
    std::erase_if(fresh, [&](const auto& season) { return season->id() == id; });

    auto freshEpisodes = counterpart->capitulos().toVector();
    for (const auto& episode : stored->capitulos().toVector()) mergeEpisode(episode, freshEpisodes);
    for (const auto& episode : freshEpisodes) {
        if (stored->capitulos().filter("id == %@", episode->id()).first()) continue;
        database.add(episode);
        stored->capitulos().append(episode);
    }
}

void mergeEpisode(const std::shared_ptr<Capitulo>& stored, const std::vector<std::shared_ptr<Capitulo>>& fresh) {
    const std::string id = stored->id();
    auto match = std::find_if(fresh.begin(), fresh.end(), [&](const auto& episode) { return episode->id() == id; });
    if (match == fresh.end()) return;
    const auto& page = **match;
    stored->setCapitulo(page.capitulo());
    stored->setFecha(page.fecha());
    stored->setHref(page.href());
    stored->setNombre(page.nombre());
    stored->setNumeroEnlaces(page.numeroEnlaces());
    stored->setPoster(page.poster());
    stored->setTemporada(page.temporada());
    stored->setVisto(page.visto());
}

}  // namespace site
