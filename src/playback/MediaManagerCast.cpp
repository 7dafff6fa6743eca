// The Cast side of a media screen: its Cast button and loading a stream on the receiver.

#include "platform/dispatch/Dispatch.h"
#include "platform/media/cast/CastContext.h"
#include "platform/media/cast/CastControls.h"
#include "playback/CastLoad.h"
#include "playback/MediaManager.h"
#include "playback/StreamHandOff.h"
#include "screens/CastBarButton.h"
#include "site/Scrapper.h"

void MediaManager::addCastButton() { appendCastButton(navigationItem()); }

void MediaManager::castVideo(const std::string& url) {
    // The receiver is told the length of this very stream: a link chosen by hand has not been
    // measured by the automatic chain, so measure it here (999 s when it cannot be read).
    std::weak_ptr<MediaManager> weak = weakSelf();
    auto cast = [weak, url](std::optional<double> seconds) {
        auto self = weak.lock();
        if (!self) return;
        const auto item = playback::castQueueItem(url, self->finalMedia, self->actualChapter,
                                                  seconds && *seconds > 0 ? seconds : std::nullopt);
        if (media::RemoteMediaClient* client = media::connectedMediaClient()) {
            const std::string episodeId = self->actualChapter ? self->actualChapter->id() : std::string();
            client->queueLoadItems({item}, playback::castQueueOptions(), [episodeId](bool failed) {
                // The episode counts as seen once the receiver has taken it.
                if (!failed && !episodeId.empty()) Scrapper::shared().setEpisodeStatus(episodeId, "seen", [](bool) {});
            });
        }
        dispatch::main().async([] { media::CastContext::sharedInstance().presentDefaultExpandedMediaControls(); });
    };
    auto handOff = playback::streamHandOff();
    if (!handOff) return cast(std::nullopt);
    handOff->probeDuration({url, playerHeaders}, std::move(cast));
}
