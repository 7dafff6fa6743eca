#pragma once

#include "platform/ui/controllers/ViewController.h"

#include <QUrl>

namespace ui {

// The in-app browser: on the desktop the page opens in the system browser when the screen
// first appears; the screen shows the address and a button that closes it.
class BrowserViewController : public ViewController {
    Q_OBJECT
public:
    explicit BrowserViewController(QUrl url);

    const QUrl& url() const { return url_; }
    bool hasOpened() const { return opened_; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    // Escape and back close it, as its button does.
    bool performKeyCommand(KeyCommand command) override;

private:
    QUrl url_;
    bool opened_ = false;
};

}  // namespace ui
