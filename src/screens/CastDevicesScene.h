#pragma once

#include "platform/ui/controllers/ViewController.h"
#include "playback/GoogleCastTableViewController.h"

#include <QPointer>

#include <memory>

namespace ui {
class Storyboard;
}

// The Cast device list as a panel: the list at the size it prefers (320 points wide, as tall
// as its rows up to 400), centred over the dimmed screen that opened it; a press beside the
// panel closes it, as the list's own cancel action does, and so does Escape.
class CastDevicesPanel : public ui::ViewController {
    Q_OBJECT
public:
    explicit CastDevicesPanel(std::unique_ptr<GoogleCastTableViewController> list);

    GoogleCastTableViewController* list() const { return list_; }

    void loadView() override;
    void touchesBegan(const std::vector<ui::Point>& touches) override;
    bool performKeyCommand(ui::KeyCommand command) override;

private:
    void layout();
    QPointer<GoogleCastTableViewController> list_;
};

// Scene "GoogleCastTableViewController" (the device list) and segue "castDevices" to it from
// any screen with a Cast button; the segue shows the list as a panel.
void registerCastDevicesScene(ui::Storyboard& board);
