/*
 * Picks and orders a title's links for automatic play. filterByLanguage keeps links whose audio,
 * and unless subtitles are unrestricted also their subtitles, equal the preferences.
 * orderFilmCandidates or orderEpisodeCandidates then sort the survivors into passes by quality and
 * host. Each pass scans the whole list, so stored order holds within a pass, and because the
 * passes are disjoint no link appears twice.
 */
#include "playback/resolution/LinkChoice.h"

#include <algorithm>
#include <iterator>

namespace resolution {

bool matchesAudioAndSubs(const Enlace& link, const LinkPreferences& preferences) {
    auto audio = preference(preferences, kAudioKey);
    // A missing audio or subs preference rejects every link.
    if (!audio || link.idioma() != *audio) return false;
    auto subs = preference(preferences, kSubsKey);
    return subs && link.subtitulos() == *subs;
}

bool matchesAudio(const Enlace& link, const LinkPreferences& preferences) {
    auto audio = preference(preferences, kAudioKey);
    return audio && link.idioma() == *audio;
}

bool isHostAndCalidad(const Enlace& link, const std::string& host, const std::string& calidad) {
    return link.host() == host && link.calidad() == calidad;
}

bool isHostAndOtherCalidad(const Enlace& link, const std::string& host) {
    if (link.host() != host) return false;
    const std::string calidad = link.calidad();
    return std::none_of(std::begin(kQualities), std::end(kQualities),
                        [&](const char* known) { return calidad == known; });
}

bool isHost(const Enlace& link, const std::string& host) { return link.host() == host; }

Candidates filterByLanguage(const Candidates& links, const LinkPreferences& preferences) {
    // When subs equals kAllLanguages, only audio is compared.
    const bool anySubs = preference(preferences, kSubsKey) == std::optional<std::string>(kAllLanguages);
    Candidates filtered;
    for (const auto& link : links) {
        // Null links are dropped here; the ordering passes rely on this, since appendPass
        // dereferences every element.
        if (!link) continue;
        if (anySubs ? matchesAudio(*link, preferences) : matchesAudioAndSubs(*link, preferences)) {
            filtered.push_back(link);
        }
    }
    return filtered;
}

namespace {

// Appends every link of `from` that meets `pass`, in order.
template <class Pass> void appendPass(Candidates& to, const Candidates& from, Pass pass) {
    // Each link is dereferenced, so `from` must hold no null pointer.
    std::copy_if(from.begin(), from.end(), std::back_inserter(to),
                 [&](const std::shared_ptr<Enlace>& link) { return pass(*link); });
}

}  // namespace

Candidates orderFilmCandidates(const Candidates& filtered) {
    Candidates ordered;
    // For example, an openload "Hd 720" link follows every openload and powvideo "Hd 1080" link,
    // and a link of any third host is in no pass and is dropped.
    for (const char* calidad : kQualities) {
        for (const char* host : {kFirstHost, kSecondHost}) {
            appendPass(ordered, filtered, [&](const Enlace& link) { return isHostAndCalidad(link, host, calidad); });
        }
    }
    for (const char* host : {kFirstHost, kSecondHost}) {
        appendPass(ordered, filtered, [&](const Enlace& link) { return isHostAndOtherCalidad(link, host); });
    }
    return ordered;
}

Candidates orderEpisodeCandidates(const Candidates& filtered) {
    Candidates ordered;
    // Links of any other host match no pass and are dropped.
    for (const char* host : {kFirstHost, kSecondHost}) {
        appendPass(ordered, filtered, [&](const Enlace& link) { return isHost(link, host); });
    }
    return ordered;
}

}  // namespace resolution
