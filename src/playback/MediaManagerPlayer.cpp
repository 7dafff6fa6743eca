// The player side of a media screen: presenting the player screen for a stream.

#include "model/Capitulo.h"
#include "model/Media.h"
#include "model/MediaDetails.h"
#include "model/MyMedia.h"
#include "platform/media/player/Player.h"
#include "playback/CustomAVPlayerViewController.h"
#include "playback/MediaManager.h"
#include "playback/PlayerHandOff.h"
#include "site/Scrapper.h"
#include "support/ErrorAlert.h"

#include <QPointer>

namespace {

constexpr double kForwardBufferSeconds = 7200;

}  // namespace

void MediaManager::presentPlayer(const std::string& url) {
    // The audio session has no counterpart here: the desktop plays through the default output.
    if (!playback::isStreamAddress(url)) {
        showErrorAlert();
        return;
    }
    auto player = std::make_shared<media::Player>(media::MediaItem{url, playerHeaders, kForwardBufferSeconds});
    player->setAutomaticallyWaitsToMinimizeStalling(false);
    auto screen = std::make_unique<CustomAVPlayerViewController>();
    screen->rootController = this;
    screen->setPlayer(std::move(player));
    screen->setNowPlaying(nowPlaying());
    screen->setAllowsPictureInPicturePlayback(true);
    screen->setEntersFullScreenWhenPlaybackBegins(true);
    QPointer<CustomAVPlayerViewController> presented(screen.get());
    QPointer<MediaManager> self(this);
    present(std::move(screen), true, [self, presented] {
        if (self && presented) self->playerPresented(*presented);
    });
}

media::NowPlaying MediaManager::nowPlaying() const {
    media::NowPlaying item;
    if (!finalMedia) return item;
    item.artworkUrl = finalMedia->poster();
    auto details = finalMedia->mediaDetails();
    // The links screen plays the episode the app holds as current, without one of its own.
    const auto episode = actualChapter ? actualChapter : MyMedia::shared().capituloActual;
    if (details && details->isSerie() && episode) {
        item.series = finalMedia->title();
        item.title = episode->nombre();
        item.season = static_cast<int>(episode->temporada());
        item.episode = static_cast<int>(episode->capitulo());
    } else {
        item.title = finalMedia->title();
    }
    return item;
}

void MediaManager::playerPresented(CustomAVPlayerViewController& player) {
    if (actualChapter) Scrapper::shared().setEpisodeStatus(actualChapter->id(), "seen", [](bool) {});
    if (player.player()) player.player()->play();
}
