#include "playback/CustomAVPlayerViewController.h"

#include "playback/MediaManager.h"
#include "screens/CastBarButton.h"

CustomAVPlayerViewController::CustomAVPlayerViewController() = default;

void CustomAVPlayerViewController::viewDidLoad() {
    media::PlayerViewController::viewDidLoad();
    addCastButton();
}

void CustomAVPlayerViewController::addCastButton() { appendCastButton(navigationItem()); }

void CustomAVPlayerViewController::viewDidDisappear(bool animated) {
    media::PlayerViewController::viewDidDisappear(animated);
    if (!isClosing() || offered_ || !rootController) return;
    offered_ = true;
    rootController->offerNextCapitulo();
}
