#include "playback/CustomAVPlayerViewController.h"

#include "platform/media/cast/CastButton.h"
#include "platform/ui/Theme.h"
#include "playback/MediaManager.h"
#include "support/HexColor.h"

CustomAVPlayerViewController::CustomAVPlayerViewController() = default;

void CustomAVPlayerViewController::viewDidLoad() {
    media::PlayerViewController::viewDidLoad();
    addCastButton();
}

void CustomAVPlayerViewController::addCastButton() {
    const double side = ui::theme::size(ui::theme::castButton);
    auto button = std::make_unique<media::CastButton>(ui::Rect(0, 0, side, side));
    button->setTintColor(colorFromHexString("#F96805"));
    ui::BarButtonItems items = navigationItem().rightBarButtonItems();
    items.push_back(std::make_shared<ui::BarButtonItem>(std::move(button)));
    navigationItem().setRightBarButtonItems(std::move(items));
}

void CustomAVPlayerViewController::viewDidDisappear(bool animated) {
    media::PlayerViewController::viewDidDisappear(animated);
    if (!isClosing() || offered_ || !rootController) return;
    offered_ = true;
    rootController->offerNextCapitulo();
}
