#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace media {

// One audio or subtitle track of what the player plays, as libmpv's "track-list" reports it.
struct MediaTrack {
    enum class Kind { audio, subtitle };
    Kind kind = Kind::audio;
    std::int64_t id = 0;   // libmpv's track id ("aid", "sid"); ids start at 1
    std::string language;  // the stream's tag ("spa", "en", "pt-BR"); empty when untagged
    std::string title;     // the stream's own title; empty when it has none
    bool selected = false;
};

// The name a menu and a note show for a track: its language in Spanish from the tag
// ("Español", "Inglés"), else its title, else "Pista <n>" (n its place among its kind).
// A title that adds to the language follows it in brackets ("Inglés (Comentarios)").
std::string trackName(const MediaTrack& track, int place);

// The Spanish name of a language tag (ISO 639-1 or 639-2, with or without a region), with a
// capital first letter; empty for a tag that names no language.
std::string spanishLanguageName(const std::string& tag);

// The tracks of one kind, in the stream's order.
std::vector<MediaTrack> tracksOfKind(const std::vector<MediaTrack>& tracks, MediaTrack::Kind kind);

}  // namespace media
