/*
 * Builds a screen that shows the address and a close button, and hands the address to
 * Application::open the first time the screen appears. The application's opener decides whether
 * anything actually opens. A key command closes the screen only while it is presented.
 */
#include "platform/ui/app/BrowserViewController.h"

#include "platform/ui/app/Application.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/core/DeviceProfile.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Theme.h"

namespace ui {

BrowserViewController::BrowserViewController(QUrl url) : url_(std::move(url)) {}

void BrowserViewController::loadView() {
    const Rect screen = mainScreenBounds();
    auto root = std::make_unique<View>(screen);
    root->setBackgroundColor(theme::color(theme::viewBackground));
    // 16-point margins on both sides; flexibleWidth keeps the label spanning the screen when it
    // resizes.
    auto address = std::make_unique<Label>(Rect(16, 60, screen.width() - 32, 60));
    address->setText(url_.toString().toStdString());
    address->setNumberOfLines(0);
    address->setFont(theme::font(theme::body));
    address->setTextAlignment(TextAlignment::center);
    address->setAutoresizingMask(autoresizing::flexibleWidth);
    root->addSubview(std::move(address));
    auto done = std::make_unique<Button>(Rect(16, 12, 80, 36));
    done->setTitle("Listo");
    done->setTitleFont(theme::font(theme::barButton));
    done->setTintColor(theme::color(theme::accent));
    done->addTarget([this](Control&) { dismiss(true); }, ControlEvent::touchUpInside);
    root->addSubview(std::move(done));
    setView(std::move(root));
}

void BrowserViewController::viewWillAppear(bool) {
    // opened_ keeps each later appearance from opening the address again.
    if (opened_) return;
    opened_ = true;
    Application::shared().open(url_);
}

bool BrowserViewController::performKeyCommand(KeyCommand) {
    // Returns false when not presented or already going, leaving the key to other handlers.
    if (!presentingViewController() || isBeingDismissed()) return false;
    dismiss(true);
    return true;
}

}  // namespace ui
