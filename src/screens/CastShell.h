#pragma once

#include "platform/media/cast/MiniMediaControlsView.h"
#include "platform/ui/controllers/ViewController.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <string>

// What the app shell asks of the Cast sender: the shared context with the default media
// receiver, the expanded controls, a route for log messages, and the container that shows the
// mini media controls under a screen.
namespace castshell {

using Logger = std::function<void(const std::string& message, const std::string& function)>;

// The shared context launches the default media receiver.
void setUpSharedContext();
void enableExpandedControls();
// Where the Cast sender's log messages go (the application delegate).
void setLogger(Logger logger);
void log(const std::string& message, const std::string& function);

// A screen with the Cast mini media controls below it; the bar shows only while casting and
// only when the item is enabled.
class CastContainerViewController : public ui::ViewController {
    Q_OBJECT
public:
    explicit CastContainerViewController(std::unique_ptr<ui::ViewController> content);

    ui::ViewController* contentViewController() const { return content_; }
    bool miniMediaControlsItemEnabled() const { return miniEnabled_; }
    void setMiniMediaControlsItemEnabled(bool enabled);
    media::MiniMediaControlsView* miniMediaControls() const { return mini_; }

    void loadView() override;

private:
    void layout();
    ui::ViewController* content_ = nullptr;
    QPointer<media::MiniMediaControlsView> mini_;
    bool miniEnabled_ = false;
};

// The screen inside a Cast container with its mini media controls item enabled.
std::unique_ptr<ui::ViewController> containerWithMiniControls(std::unique_ptr<ui::ViewController> screen);

// The screen a Cast container holds, or the screen itself when it is no container.
ui::ViewController* unwrapped(ui::ViewController* screen);

}  // namespace castshell
