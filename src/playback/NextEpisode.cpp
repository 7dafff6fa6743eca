/*
 * Picks the episode after the current one from a title's seasons and, for that episode, the link
 * most like the one just played; each function reads only its arguments.
 */
#include "playback/NextEpisode.h"

#include "model/Temporada.h"

namespace playback {

std::shared_ptr<Capitulo> findNextCapitulo(const MediaDetails& details, const Capitulo& current) {
    std::shared_ptr<Temporada> season;
    std::shared_ptr<Temporada> following;
    // One pass keeps the first season numbered like the current episode's and the first numbered
    // one higher; later seasons with either number are ignored.
    for (const auto& candidate : details.temporadas()) {
        if (!season && candidate->numero() == current.temporada()) season = candidate;
        if (!following && candidate->numero() == current.temporada() + 1) following = candidate;
    }
    if (!season) return nullptr;
    for (const auto& episode : season->capitulos())
        if (episode->capitulo() == current.capitulo() + 1) return episode;
    // Example: season 2 episode 8 with no episode 9 listed gives the first listed episode of
    // season 3, whatever its number; a missing or empty season 3 gives nothing.
    if (!following || following->capitulos().count() == 0) return nullptr;
    return following->capitulos().first();
}

bool matchesCurrentLink(const Enlace& link, const LinkTemplate& like) {
    return link.host() == like.host && link.idioma() == like.idioma && link.subtitulos() == like.subtitulos;
}

bool matchesFallbackHost(const Enlace& link, const LinkTemplate& like) {
    const std::string host = link.host();
    return (host == "vidoza" || host == "streamcloud") && link.idioma() == like.idioma &&
           link.subtitulos() == like.subtitulos;
}

std::shared_ptr<Enlace> chooseLinkLike(const Capitulo& episode, const LinkTemplate& like) {
    const auto links = episode.enlaces();
    // Two passes, so an exact match anywhere beats an earlier link on a fallback host.
    for (const auto& link : links)
        if (matchesCurrentLink(*link, like)) return link;
    for (const auto& link : links)
        if (matchesFallbackHost(*link, like)) return link;
    return nullptr;
}

}  // namespace playback
