#pragma once

#include "platform/media/cast/CastDeviceScanner.h"
#include "platform/media/cast/CastSessionManager.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controls/Control.h"

#include <QPointer>

namespace media {

// The Cast button: an icon in the tint colour, filled while a session is connected and
// dimmed while none is found. A click opens the device chooser: the receivers found, or,
// while casting, the receiver's name with "Stop casting". When the storyboard of the screen
// that shows the button has the segue `deviceListSegue`, the chooser also offers "Device list",
// which performs it. A receiver picked in the chooser that refuses the session (or cannot be
// reached) is reported in an alert, "Could not connect", over the button's screen.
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
    // The alert that said a receiver picked here could not be connected, while it shows.
    ui::AlertController* failureAlert() const { return failureAlert_; }

    void sessionWillStart(CastSession& session) override;
    void sessionDidStart(CastSession& session) override;
    void sessionDidFailToStart(CastSession& session, const std::string& error) override;
    void sessionDidEnd(CastSession& session, const std::string& error) override;
    void deviceDidComeOnline(const CastDevicePtr& device) override;
    void deviceDidGoOffline(const CastDevicePtr& device) override;

protected:
    // A button named "Transmitir" (CastButtonAccessibility.cpp).
    void describeForAccessibility(ui::AccessibleInfo& info) const override;
    void draw(QPainter& painter) override;
    void tapped(ui::Point location) override;

private:
    void showChooser();
    void showFailure(const CastDevicePtr& device, const std::string& error);

    QPointer<ui::AlertController> chooser_;
    QPointer<ui::AlertController> failureAlert_;
    // The receiver picked in this button's chooser whose session is starting.
    CastDevicePtr picked_;
};

}  // namespace media
