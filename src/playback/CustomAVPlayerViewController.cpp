/*
 * A player screen with a cast button. When there is a next episode, a next-episode action closes
 * the player. After the screen disappears while closing, the root controller is told once to play
 * or to offer the next episode.
 */
#include "playback/CustomAVPlayerViewController.h"

#include "model/Media.h"
#include "model/MediaDetails.h"
#include "playback/MediaManager.h"
#include "screens/CastBarButton.h"

CustomAVPlayerViewController::CustomAVPlayerViewController() = default;

void CustomAVPlayerViewController::viewDidLoad() {
    media::PlayerViewController::viewDidLoad();
    addCastButton();
    if (rootController && rootController->hasNextCapitulo()) {
        setNextEpisodeAction([this] {
            // Ignores repeated presses and presses made while already closing.
            if (nextRequested_ || isClosing()) return;
            nextRequested_ = true;
            close();
        });
    }
}

void CustomAVPlayerViewController::addCastButton() { appendCastButton(navigationItem()); }

void CustomAVPlayerViewController::viewDidDisappear(bool animated) {
    media::PlayerViewController::viewDidDisappear(animated);
    // offered_ makes sure the root controller is told at most once.
    if (!isClosing() || offered_ || !rootController) return;
    offered_ = true;
    // Asked for by key: no question, the next episode plays.
    if (nextRequested_)
        rootController->acceptNextCapitulo();
    else
        rootController->offerNextCapitulo();
}
