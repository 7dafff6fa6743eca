#pragma once

#include <QKeyEvent>

#include <optional>
#include <string>
#include <vector>

namespace media {

// What a key asks of the player screen.
enum class PlayerCommand {
    playPause,       // Space, K
    back,            // Left, J: 10 s back
    forward,         // Right, L: 10 s ahead
    volumeUp,        // Up: 5 %
    volumeDown,      // Down
    mute,            // M
    fullScreen,      // F
    nextSubtitles,   // C: the next subtitle track, "off" among them
    nextAudio,       // A
    slower,          // [: 0.25x down to 0.5x
    faster,          // ]: 0.25x up to 2x
    normalSpeed,     // Backspace
    toStart,         // Home
    toEnd,           // End: the last seconds
    toPercent,       // 0-9: 0 % to 90 % of the length
    nextEpisode,     // N
    keysPanel,       // ?: shows or hides the panel of keys
};

struct PlayerKey {
    PlayerCommand command;
    int percent = 0;  // toPercent only
};

// The player's keys are one table (PlayerKeys.cpp): each line of the keys panel with the key
// presses it stands for, read by both functions below.

// The command of a key press; none for keys the player leaves alone (with Ctrl, Alt or Meta,
// Escape, Tab, Return).
std::optional<PlayerKey> playerKeyFor(const QKeyEvent& event);

// The keys and what they do, as the keys panel lists them (Spanish).
struct PlayerKeyHelp {
    std::string keys;
    std::string action;
};
const std::vector<PlayerKeyHelp>& playerKeyHelp();

// How far the keys move: seconds of a skip, volume points of a step, speed of a step, and
// the seconds before the end that End goes to.
constexpr double kSkipSeconds = 10;
constexpr double kVolumeStep = 5;
constexpr double kRateStep = 0.25;
constexpr double kEndSeconds = 5;

}  // namespace media
