#pragma once

namespace media {

class Player;

// Volume, mute and speed are this computer's, kept between plays in the user defaults (not the
// account's: signing out keeps them).
//
// restorePlaybackPreferences gives a new player the kept values (none kept: mpv's own, full
// volume at 1x); keepPlaybackPreferences then writes the player's values whenever they change,
// for as long as the player lives.
void restorePlaybackPreferences(Player& player);
void keepPlaybackPreferences(Player& player);

// The user-defaults keys: volume in points (0-100), mute as a flag, speed in hundredths.
inline constexpr const char* kVolumeDefaultsKey = "playerVolume";
inline constexpr const char* kMutedDefaultsKey = "playerMuted";
inline constexpr const char* kRateDefaultsKey = "playerSpeedPercent";

}  // namespace media
