/*
 * Declares the expanded-controls screen, a view controller that also listens to the session
 * manager and to a remote media client, so that session reports and status updates drive its
 * redraws.
 */
#pragma once

#include "platform/media/cast/CastSessionManager.h"
#include "platform/ui/controllers/ViewController.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

namespace media {

// The full-screen controls of the media on the connected receiver: where it plays, its
// title and state, play/pause, back and forward 30 s, stop casting, close.
class ExpandedControlsViewController : public ui::ViewController,
                                       public SessionManagerListener,
                                       public RemoteMediaClientListener {
    Q_OBJECT
public:
    ExpandedControlsViewController();
    ~ExpandedControlsViewController() override;

    // These accessors return the subviews, which stay null until viewDidLoad has run.
    ui::Label* deviceLabel() const { return device_; }
    ui::Label* titleLabel() const { return title_; }
    ui::Label* stateLabel() const { return state_; }
    ui::Button* playPauseButton() const { return playPause_; }
    ui::Button* stopButton() const { return stop_; }
    ui::Button* closeButton() const { return close_; }

    void loadView() override;
    void viewDidLoad() override;

    void sessionDidStart(CastSession& session) override;
    void sessionDidEnd(CastSession& session, const std::string& error) override;
    void remoteMediaClientDidUpdateMediaStatus(RemoteMediaClient& client) override;

protected:
    // Also called by the root view on every layout pass, as well as at the end of each refresh.
    void layoutControls();

private:
    // Redraws from the current session and the connected client's status; it does nothing before
    // the view has loaded.
    void refresh();
    // Registers with `client` unless it is already the watched one.
    void watch(RemoteMediaClient* client);

    // The client this controller registered with; not owned, and cleared when the session ends.
    RemoteMediaClient* watched_ = nullptr;
    ui::Label* device_ = nullptr;
    ui::Label* title_ = nullptr;
    ui::Label* state_ = nullptr;
    ui::Button* back_ = nullptr;
    ui::Button* playPause_ = nullptr;
    ui::Button* forward_ = nullptr;
    ui::Button* stop_ = nullptr;
    ui::Button* close_ = nullptr;
};

}  // namespace media
