#pragma once

#include <QMenu>

#include <memory>
#include <vector>

namespace media {

class Player;

// The menu of the player's tracks button, built from what the stream reports at the moment
// it opens: "Audio" (each audio track by its Spanish language name), "Subtítulos"
// ("Desactivados" and each subtitle track) and "Velocidad" (0.5x to 2x); the choice in force
// is checked, and choosing an entry sets it on the player.
// Each group's heading is a disabled entry of its own that carries this property (true).
std::unique_ptr<QMenu> makeTracksMenu(Player& player);
inline constexpr const char* kMenuHeadingProperty = "menuHeading";

// The speeds the menu and the keys offer, slowest first.
const std::vector<double>& playbackRates();

}  // namespace media
