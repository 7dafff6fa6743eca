/*
 * Hands resolved streams to this machine: the probe turns the player's NaN into an empty result,
 * and the play step checks the address, reports to the media API, then casts to a connected
 * receiver or opens the local player screen.
 */
#include "playback/PlayerHandOff.h"

#include "model/MediaDetails.h"
#include "platform/media/cast/CastContext.h"
#include "platform/media/player/DurationProbe.h"
#include "platform/media/player/MediaItem.h"
#include "playback/MediaManager.h"
#include "site/Scrapper.h"
#include "support/ErrorAlert.h"

#include <cmath>

namespace playback {

bool isStreamAddress(const std::string& url) {
    // rfind at position 0 tests only the prefix, so any "file:" address is refused even when the
    // player could open it.
    return media::isPlayableAddress(url) && url.rfind("file:", 0) != 0;
}

void PlayerHandOff::probeDuration(const StreamRequest& stream, std::function<void(std::optional<double>)> done) {
    media::probeDuration(stream.url, stream.headers, [done = std::move(done)](double seconds) {
        // Only NaN becomes empty; 0 or a negative value is passed on for the caller to reject.
        done(std::isnan(seconds) ? std::nullopt : std::optional<double>(seconds));
    });
}

void PlayerHandOff::playVideo(MediaManager& screen, const StreamRequest& stream) {
    // An address nothing can play ends with the common alert rather than with nothing.
    if (!isStreamAddress(stream.url)) {
        showErrorAlert();
        return;
    }
    // What is watched goes to the media API; the answer is not awaited.
    if (screen.finalMedia) {
        auto details = screen.finalMedia->mediaDetails();
        // A series reports only the current episode, and nothing when none is set.
        if (details && details->isSerie()) {
            if (screen.actualChapter) Scrapper::shared().updateChapter(screen.actualChapter);
        } else {
            Scrapper::shared().updateMedia(screen.finalMedia);
        }
    }
    if (media::CastContext::sharedInstance().sessionManager().hasConnectedSession())
        screen.castVideo(stream.url);
    else
        screen.presentPlayer(stream.url);
}

void registerPlayerHandOff() { setStreamHandOff(std::make_shared<PlayerHandOff>()); }

}  // namespace playback
