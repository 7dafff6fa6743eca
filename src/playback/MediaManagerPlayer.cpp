// The player side of a media screen: presenting the player screen for a stream, with what it
// plays for the desktop's media panel, the next episode and where the account left it.

#include "model/Capitulo.h"
#include "model/Media.h"
#include "model/MediaDetails.h"
#include "model/MyMedia.h"
#include "model/ResumePositions.h"
#include "platform/db/ObjectDatabase.h"
#include "platform/media/player/Player.h"
#include "platform/media/player/ResumeNoteView.h"
#include "playback/CustomAVPlayerViewController.h"
#include "playback/MediaManager.h"
#include "playback/NextEpisode.h"
#include "playback/PlayerHandOff.h"
#include "playback/ResumeRecorder.h"
#include "site/Scrapper.h"
#include "support/ErrorAlert.h"

#include <QPointer>

namespace {

constexpr double kForwardBufferSeconds = 7200;

bool isSeries(const std::shared_ptr<Media>& title) {
    auto details = title ? title->mediaDetails() : nullptr;
    return details && details->isSerie();
}

}  // namespace

std::shared_ptr<Capitulo> MediaManager::playingEpisode() const {
    if (actualChapter) return actualChapter;
    // The links screen plays the episode the app holds as the current one.
    return isSeries(finalMedia) ? MyMedia::shared().capituloActual : nullptr;
}

std::optional<std::string> MediaManager::resumeKey() const {
    if (auto episode = playingEpisode()) return resume::episodeKey(episode->id());
    if (finalMedia) return resume::filmKey(finalMedia->id());
    return std::nullopt;
}

bool MediaManager::hasNextCapitulo() const {
    auto current = MyMedia::shared().capituloActual;
    auto series = MyMedia::shared().mediaActual;
    auto details = series ? series->mediaDetails() : nullptr;
    return isSeries(finalMedia) && current && details && playback::findNextCapitulo(*details, *current);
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

void MediaManager::presentPlayer(const std::string& url) {
    // The audio session has no counterpart here: the desktop plays through the default output.
    if (!playback::isStreamAddress(url)) {
        showErrorAlert();
        return;
    }
    media::MediaItem item{url, playerHeaders, kForwardBufferSeconds};
    const auto key = resumeKey();
    std::optional<double> resumedAt;
    if (auto database = key ? db::Database::open() : nullptr) resumedAt = resume::storedPosition(*database, *key);
    if (resumedAt) item.startPosition = *resumedAt;
    auto player = std::make_shared<media::Player>(std::move(item));
    player->setAutomaticallyWaitsToMinimizeStalling(false);
    auto screen = std::make_unique<CustomAVPlayerViewController>();
    screen->rootController = this;
    if (key) new ResumeRecorder(*player, *key, screen.get());  // a Qt child of the screen
    screen->setPlayer(std::move(player));
    screen->setNowPlaying(nowPlaying());
    screen->setAllowsPictureInPicturePlayback(true);
    screen->setEntersFullScreenWhenPlaybackBegins(true);
    if (resumedAt) media::ResumeNoteView::addTo(*screen, *resumedAt);
    QPointer<CustomAVPlayerViewController> presented(screen.get());
    QPointer<MediaManager> self(this);
    present(std::move(screen), true, [self, presented] {
        if (self && presented) self->playerPresented(*presented);
    });
}

void MediaManager::playerPresented(CustomAVPlayerViewController& player) {
    if (actualChapter) Scrapper::shared().setEpisodeStatus(actualChapter->id(), "seen", [](bool) {});
    if (player.player()) player.player()->play();
}
