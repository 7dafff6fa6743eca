#pragma once

#include "model/Capitulo.h"
#include "model/Enlace.h"
#include "model/MediaDetails.h"

#include <memory>
#include <string>

// The pure steps of the next-episode offer: which episode comes next and which of its links
// is most like the link just played.
namespace playback {

// The episode after `current`: the one numbered one higher in its season, else the first
// listed episode of the season numbered one higher, whatever its number. Empty when there is
// none (also when no season has the current episode's number).
std::shared_ptr<Capitulo> findNextCapitulo(const MediaDetails& details, const Capitulo& current);

// The link to play like the template: the first with the template's host, audio and
// subtitles; else the first on "vidoza" or "streamcloud" (exact names) with its audio and
// subtitles. Empty when none is.
struct LinkTemplate {
    std::string host;
    std::string idioma;
    std::string subtitulos;
};
bool matchesCurrentLink(const Enlace& link, const LinkTemplate& like);
bool matchesFallbackHost(const Enlace& link, const LinkTemplate& like);
std::shared_ptr<Enlace> chooseLinkLike(const Capitulo& episode, const LinkTemplate& like);

}  // namespace playback
