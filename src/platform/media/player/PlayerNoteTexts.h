#pragma once

#include <string>

namespace media {

// The texts of the player's on-screen notes and controls (Spanish, decimal comma).

// "1x", "1,25x", "0,5x".
std::string rateText(double rate);
// "Velocidad 1,25x".
std::string rateNote(double rate);
// "Volumen 60 %"; "Silencio" when muted.
std::string volumeNote(double volume, bool muted);
// "+10 s", "-10 s".
std::string skipNote(double seconds);

}  // namespace media
