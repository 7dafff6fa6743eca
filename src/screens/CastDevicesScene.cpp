/*
 * Wraps the Cast device list in a panel presented over full screen, with the list centred at its
 * preferred size over a dimmed backdrop. It also registers the scene and segue that build the
 * panel. The panel lays the list out whenever its root lays out and whenever the list reports a
 * new preferred size. A touch that reaches the panel, or Escape, dismisses it.
 */
#include "screens/CastDevicesScene.h"

#include "platform/media/cast/CastButton.h"
#include "platform/ui/controls/LayoutView.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/core/Theme.h"
#include "playback/GoogleCastTableViewController.h"

CastDevicesPanel::CastDevicesPanel(std::unique_ptr<GoogleCastTableViewController> list) {
    setModalPresentationStyle(ui::ModalPresentationStyle::overFullScreen);
    // Without a list the panel shows only the dimmed backdrop.
    if (!list) return;
    // The size callback holds the panel weakly, so a size change that arrives after the panel is
    // gone does nothing.
    QPointer<CastDevicesPanel> self(this);
    list->preferredContentSizeChanged = [self](ui::Size) {
        if (self) self->layout();
    };
    list_ = static_cast<GoogleCastTableViewController*>(addChildViewController(std::move(list)));
}

void CastDevicesPanel::loadView() {
    auto root = std::make_unique<ui::LayoutView>([this] { layout(); });
    root->setBackgroundColor(ui::theme::color(ui::theme::dimmedBackground));
    if (list_) root->addSubview(list_->view());
    setView(std::move(root));
}

void CastDevicesPanel::layout() {
    ui::View* root = viewIfLoaded();
    // The size callback can fire before loadView or before the list's view exists, so layout waits
    // for both.
    if (!root || !list_ || !list_->isViewLoaded()) return;
    const ui::Rect bounds = root->bounds();
    const ui::Size size = list_->preferredContentSize().boundedTo(bounds.size());
    // The list is centred on both axes, so a 320-wide list in a 400-wide root sits at x 40.
    list_->viewIfLoaded()->setFrame(ui::Rect((bounds.width() - size.width()) / 2, (bounds.height() - size.height()) / 2,
                                             size.width(), size.height()));
}

void CastDevicesPanel::touchesBegan(const std::vector<ui::Point>&) { dismiss(true); }

bool CastDevicesPanel::performKeyCommand(ui::KeyCommand command) {
    if (command != ui::KeyCommand::escape) return false;
    dismiss(true);
    return true;
}

void registerCastDevicesScene(ui::Storyboard& board) {
    board.registerScene("GoogleCastTableViewController", [] { return std::make_unique<GoogleCastTableViewController>(); });
    board.registerSegue("", media::CastButton::deviceListSegue, "GoogleCastTableViewController",
                        [](ui::ViewController& source, std::unique_ptr<ui::ViewController> destination) {
                            // The destination is re-owned as the list type, and its first owner is
                            // released only after the cast succeeds. A controller of another type
                            // stays owned by destination and is deleted with it.
                            std::unique_ptr<GoogleCastTableViewController> list(
                                dynamic_cast<GoogleCastTableViewController*>(destination.get()));
                            if (!list) return;
                            destination.release();
                            source.present(std::make_unique<CastDevicesPanel>(std::move(list)), true);
                        });
}
