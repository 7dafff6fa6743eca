#include "playback/CustomAVPlayerViewController.h"

#include "playback/MediaManager.h"
#include "screens/CastBarButton.h"

CustomAVPlayerViewController::CustomAVPlayerViewController() = default;

void CustomAVPlayerViewController::viewDidLoad() {
    media::PlayerViewController::viewDidLoad();
    addCastButton();
}

void CustomAVPlayerViewController::addCastButton() { appendCastButton(navigationItem()); }

void CustomAVPlayerViewController::playNextEpisode() {
    if (!rootController || offered_ || isClosing()) return;
    // The next episode is chosen: closing offers nothing more.
    offered_ = true;
    QPointer<MediaManager> root = rootController;
    // It plays once this screen has gone, so its player screen is presented over the media screen.
    dismiss(true, [root] {
        if (root) root->acceptNextCapitulo();
    });
}

void CustomAVPlayerViewController::viewDidDisappear(bool animated) {
    media::PlayerViewController::viewDidDisappear(animated);
    if (!isClosing() || offered_ || !rootController) return;
    offered_ = true;
    rootController->offerNextCapitulo();
}
