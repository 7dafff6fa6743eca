/*
 * Copies the kept volume, mute and speed into a new player, and writes each one back whenever the
 * player signals that it changed.
 */
#include "platform/media/player/PlaybackPreferences.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/media/player/Player.h"

#include <cmath>

namespace media {

void restorePlaybackPreferences(Player& player) {
    UserDefaults& defaults = UserDefaults::standard();
    // Values out of range (an edited file) are brought back into it by the player's setters.
    if (defaults.contains(kVolumeDefaultsKey)) player.setVolume(static_cast<double>(defaults.integer(kVolumeDefaultsKey)));
    if (defaults.contains(kMutedDefaultsKey)) player.setMuted(defaults.boolean(kMutedDefaultsKey));
    // Speed is kept in hundredths: a stored 150 becomes a rate of 1.5.
    if (defaults.contains(kRateDefaultsKey))
        player.setRate(static_cast<double>(defaults.integer(kRateDefaultsKey)) / 100.0);
}

void keepPlaybackPreferences(Player& player) {
    // Each lambda captures a pointer, and each connection uses the player itself as its context,
    // so the connections end with the player and never run after it is gone.
    Player* watched = &player;
    QObject::connect(&player, &Player::volumeChanged, &player, [watched] {
        UserDefaults::standard().set(kVolumeDefaultsKey, static_cast<std::int64_t>(std::lround(watched->volume())));
    });
    QObject::connect(&player, &Player::mutedChanged, &player,
                     [watched] { UserDefaults::standard().set(kMutedDefaultsKey, watched->isMuted()); });
    QObject::connect(&player, &Player::rateChanged, &player, [watched] {
        // A rate of 0.75 is stored as 75; lround keeps values such as 1.25 from being cut down by
        // floating-point error.
        UserDefaults::standard().set(kRateDefaultsKey, static_cast<std::int64_t>(std::lround(watched->rate() * 100)));
    });
}

}  // namespace media
