#pragma once

#include "platform/media/cast/CastDeviceScanner.h"
#include "platform/media/cast/CastSessionManager.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Control.h"

#include <QPointer>

namespace media {

// The Cast button: an icon in the tint colour, filled while a session is connected and
// dimmed while none is found. A click opens the device chooser: the receivers found, or,
// while casting, the receiver's name with "Stop casting". When the storyboard of the screen
// that shows the button has the segue `deviceListSegue`, the chooser also offers "Device list",
// which performs it.
class CastButton : public ui::Control, public SessionManagerListener, public DeviceScannerListener {
    Q_OBJECT
public:
    static constexpr const char* deviceListSegue = "castDevices";

    explicit CastButton(const ui::Rect& frame = {});
    ~CastButton() override;

    enum class CastState { noDevicesAvailable, notConnected, connecting, connected };
    CastState castState() const;

    // The chooser on screen, if any (tests press its actions).
    ui::AlertController* chooser() const { return chooser_; }

    void sessionWillStart(CastSession& session) override;
    void sessionDidStart(CastSession& session) override;
    void sessionDidFailToStart(CastSession& session, const std::string& error) override;
    void sessionDidEnd(CastSession& session, const std::string& error) override;
    void deviceDidComeOnline(const CastDevicePtr& device) override;
    void deviceDidGoOffline(const CastDevicePtr& device) override;

protected:
    void draw(QPainter& painter) override;
    void tapped(ui::Point location) override;

private:
    void showChooser();

    QPointer<ui::AlertController> chooser_;
};

}  // namespace media
