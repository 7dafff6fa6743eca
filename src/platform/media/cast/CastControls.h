#pragma once

#include "platform/media/cast/RemoteMediaClient.h"

#include <optional>

namespace media {

// What the cast control surfaces (the mini bar and the expanded controls) share.

// The media client of the connected session; null while none is connected.
RemoteMediaClient* connectedMediaClient();

// Whether the receiver reports that it plays.
bool isPlaying(const std::optional<MediaStatus>& status);

// The play/pause button's action: pauses media that plays and plays any other.
void togglePlayPause(RemoteMediaClient& client);

}  // namespace media
