#pragma once
// The large series the store benchmarks write: 10 seasons x 25 episodes x 20 links. `version`
// is appended to a few texts, so that storing it again changes stored rows.

#include "model/Media.h"

#include <memory>
#include <string>

namespace bench {

inline std::shared_ptr<Media> bigSeries(const std::string& id, const std::string& version = "") {
    auto media = Media::initFromScrape(id, "Serie grande" + version, "2010", "", "", "/serie/" + id);
    auto details = MediaDetails::initFromScrape("Sinopsis" + version, "", "", "", "", "", "", true, "");
    details->setId(id);
    for (int s = 1; s <= 10; ++s) {
        auto season = Temporada::initFromScrape(s);
        season->setId(id + "T" + std::to_string(s));
        for (int e = 1; e <= 25; ++e) {
            auto episodeId = id + "-" + std::to_string(s) + "x" + std::to_string(e);
            auto episode = Capitulo::initFromScrape(episodeId, s, e, "Episodio" + version, "", "", "/e/" + episodeId, "20");
            for (int l = 0; l < 20; ++l)
                episode->enlaces().append(Enlace::initFromScrape("host" + std::to_string(l % 4), "uploader", "HD",
                                                                 "Buena", "Español" + version, "",
                                                                 "/l/" + episodeId + "/" + std::to_string(l)));
            season->capitulos().append(episode);
        }
        details->temporadas().append(season);
    }
    media->setMediaDetails(details);
    return media;
}

}  // namespace bench
