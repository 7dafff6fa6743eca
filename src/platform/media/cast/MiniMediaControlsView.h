#pragma once

#include "platform/media/cast/CastSessionManager.h"
#include "platform/ui/view/View.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

namespace media {

// A thin bar for the bottom of a screen while casting: what plays and a play/pause
// button; a click on the title opens the expanded controls. Hidden without a session.
class MiniMediaControlsView : public ui::View, public SessionManagerListener, public RemoteMediaClientListener {
    Q_OBJECT
public:
    explicit MiniMediaControlsView(const ui::Rect& frame = {});
    ~MiniMediaControlsView() override;

    ui::Label* titleLabel() const { return title_; }
    ui::Button* playPauseButton() const { return playPause_; }
    ui::Button* expandButton() const { return expand_; }

    void layoutSubviews() override;

    void sessionDidStart(CastSession& session) override;
    void sessionDidEnd(CastSession& session, const std::string& error) override;
    void remoteMediaClientDidUpdateMediaStatus(RemoteMediaClient& client) override;

private:
    void refresh();

    RemoteMediaClient* watched_ = nullptr;
    ui::Label* title_ = nullptr;
    ui::Button* expand_ = nullptr;
    ui::Button* playPause_ = nullptr;
};

}  // namespace media
