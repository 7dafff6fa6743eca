/*
 * Builds films, series, seasons, episodes and links for the playback tests and stores them through
 * DatabaseTest's database inside write transactions. Objects get fixed ids, "film-1", "serie-1",
 * "s" plus the season number, and "c<season>-<episode>", so tests find them again through
 * episode() and episodeId() instead of keeping pointers. storeSeries ties each episode to its
 * season and each season to the series' details in the same write, and addLinks appends stored
 * link objects to an episode's links. link() only builds an Enlace; nothing is stored until it is
 * passed to addLinks.
 */
#pragma once

#include "DatabaseTest.h"

#include "model/Capitulo.h"
#include "model/Enlace.h"
#include "model/Media.h"
#include "model/MediaDetails.h"
#include "model/Temporada.h"

#include <initializer_list>
#include <string>
#include <tuple>

// Stored films and series for the playback tests.
class PlaybackTest : public DatabaseTest {
protected:
    // The final link is "/go/" followed by the href, so href n3 gives "/go/n3".
    std::shared_ptr<Enlace> link(const std::string& href, const std::string& host, const std::string& idioma,
                                 const std::string& subtitulos = "") {
        auto l = std::make_shared<Enlace>();
        l->setHref(href);
        l->setHost(host);
        l->setIdioma(idioma);
        l->setSubtitulos(subtitulos);
        std::string finalLink = "/go/";
        finalLink += href;
        l->setFinalLink(finalLink);
        return l;
    }

    // Any string can serve as the cover, as the Cast queue test does with "not a url"; the details
    // mark the film as no series.
    std::shared_ptr<Media> storeFilm(const std::string& cover = "https://img.host.test/cover.jpg") {
        auto details = std::make_shared<MediaDetails>();
        details->setId("film-1");
        details->setCover(cover);
        details->setIsSerie(false);
        auto media = std::make_shared<Media>();
        media->setId("film-1");
        media->setTitle("La película");
        media->setMediaDetails(details);
        write([&] { database->add(media); });
        return media;
    }

    // A series whose seasons hold episodes with the given numbers: {season number, {episodes}}.
    std::shared_ptr<Media> storeSeries(std::initializer_list<std::pair<int, std::vector<int>>> seasons) {
        auto details = std::make_shared<MediaDetails>();
        details->setId("serie-1");
        details->setIsSerie(true);
        auto media = std::make_shared<Media>();
        media->setId("serie-1");
        media->setTitle("La serie");
        media->setIsSerie(true);
        media->setMediaDetails(details);
        // The series and all its seasons and episodes are added in a single write.
        write([&] {
            database->add(media);
            for (const auto& [number, episodes] : seasons) {
                auto season = std::make_shared<Temporada>();
                std::string seasonId = "s";
                seasonId += std::to_string(number);
                season->setId(seasonId);
                season->setNumero(number);
                database->add(season);
                for (int e : episodes) {
                    auto episode = std::make_shared<Capitulo>();
                    episode->setId(episodeId(number, e));
                    episode->setTemporada(number);
                    episode->setCapitulo(e);
                    std::string name = "Episodio ";
                    name += std::to_string(number);
                    name += 'x';
                    name += std::to_string(e);
                    episode->setNombre(name);
                    std::string poster = "https://img.host.test/";
                    poster += episodeId(number, e);
                    poster += ".jpg";
                    episode->setPoster(poster);
                    database->add(episode);
                    // Episodes join their season in the order given, so {1, 2, 4} leaves a gap
                    // where 3 would be, which the next-episode test relies on.
                    season->capitulos().append(episode);
                }
                // Seasons join the series' details in the order given, not sorted by number.
                media->mediaDetails()->temporadas().append(season);
            }
        });
        return media;
    }

    // Season 2, episode 3 gives "c2-3"; storeSeries uses the same form for stored ids, so lookups
    // through episode() match.
    static std::string episodeId(int season, int episode) {
        std::string id = "c";
        id += std::to_string(season);
        id += '-';
        id += std::to_string(episode);
        return id;
    }
    // Reads the stored episode back by the id episodeId builds.
    std::shared_ptr<Capitulo> episode(int season, int number) { return database->object<Capitulo>(episodeId(season, number)); }

    // Each link is stored, then fetched back by its href and that fetched object is appended, so
    // the href acts as the link's key.
    void addLinks(const std::shared_ptr<Capitulo>& episode, std::initializer_list<std::shared_ptr<Enlace>> links) {
        write([&] {
            for (const auto& l : links) {
                database->add(l);
                episode->enlaces().append(database->object<Enlace>(l->href()));
            }
        });
    }
};
