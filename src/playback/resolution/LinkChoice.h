#pragma once

#include "model/Enlace.h"
#include "playback/resolution/LinkPreferences.h"

#include <memory>
#include <string>
#include <vector>

// The automatic choice of links: which stored links of a film or an episode match the
// languages asked for, and in which order they are tried. Every comparison is of whole
// texts, exact and case-sensitive. Reads live links; call on the thread that owns them.
namespace resolution {

using Candidates = std::vector<std::shared_ptr<Enlace>>;

// The two hosts the automatic choice tries, in this order.
inline constexpr const char* kFirstHost = "openload";
inline constexpr const char* kSecondHost = "powvideo";
// The qualities a film's links are ordered by, best first; any other counts as a fourth.
inline constexpr const char* kQualities[] = {"Hd 1080", "Hd 720", "RIP"};

bool matchesAudioAndSubs(const Enlace& link, const LinkPreferences& preferences);
bool matchesAudio(const Enlace& link, const LinkPreferences& preferences);
bool isHostAndCalidad(const Enlace& link, const std::string& host, const std::string& calidad);
// On the host, with a quality none of kQualities.
bool isHostAndOtherCalidad(const Enlace& link, const std::string& host);
bool isHost(const Enlace& link, const std::string& host);

// The links whose audio (and, unless "subs" is "all", subtitles) match, in stored order.
Candidates filterByLanguage(const Candidates& links, const LinkPreferences& preferences);

// A film's candidates: by quality (kQualities, then any other), within a quality
// "openload" before "powvideo"; other hosts are left out. Stored order within a pass.
Candidates orderFilmCandidates(const Candidates& filtered);
// An episode's candidates: "openload" links, then "powvideo" links, quality ignored.
Candidates orderEpisodeCandidates(const Candidates& filtered);

}  // namespace resolution
