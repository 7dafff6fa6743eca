#pragma once

#include <cstddef>
#include <string>

namespace media {

// A text a stream reports about itself (a track's title or language tag), fit to be shown: no
// control characters (terminal escape sequences go whole), no marks that turn the direction of
// the text around it (bidi overrides, embeddings, isolates and marks), blanks at both ends
// trimmed and runs of blanks (tabs and line breaks too) made one, and at most `maxCharacters` characters (a longer text ends in "…" within that bound).
std::string streamText(const std::string& text, std::size_t maxCharacters);

// The bounds of a track's title and language tag as the app keeps them.
inline constexpr std::size_t kTrackTitleCharacters = 80;
inline constexpr std::size_t kTrackLanguageCharacters = 35;

}  // namespace media
