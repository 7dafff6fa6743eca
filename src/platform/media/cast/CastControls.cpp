/*
 * Helpers for the cast control surfaces; the media client comes from the process-wide session
 * manager and exists only while its session is connected.
 */
#include "platform/media/cast/CastControls.h"

#include "platform/media/cast/CastContext.h"

namespace media {

RemoteMediaClient* connectedMediaClient() {
    CastSessionManager& manager = CastContext::sharedInstance().sessionManager();
    return manager.hasConnectedSession() ? manager.currentSession()->remoteMediaClient() : nullptr;
}

// Only "PLAYING" counts, so a missing status or any other state makes togglePlayPause call play.
bool isPlaying(const std::optional<MediaStatus>& status) { return status && status->playerState == "PLAYING"; }

void togglePlayPause(RemoteMediaClient& client) {
    if (isPlaying(client.mediaStatus())) client.pause();
    else client.play();
}

}  // namespace media
