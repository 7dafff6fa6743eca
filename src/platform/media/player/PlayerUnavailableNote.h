#pragma once

namespace ui {
class View;
}  // namespace ui

namespace media {

class Player;

// What the player screen says when its player could not be made: libmpv missing or broken
// (its console lines say which and why).
inline constexpr const char* kPlayerUnavailableText = "No se puede reproducir: falta el reproductor del sistema (libmpv)";

// Shows kPlayerUnavailableText over the player screen's video, in its root view `root`, when
// `player` could not be made (Player::isValid), and takes away a note shown before otherwise.
// The note follows the root's size and lies under the screen's bars, so the close button, Escape
// and back still leave the screen.
void showPlayerUnavailable(ui::View& root, const Player* player);

}  // namespace media
