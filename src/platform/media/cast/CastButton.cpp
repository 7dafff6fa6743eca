/*
 * Draws the Cast icon from the state of the shared CastContext's session manager and scanner,
 * listening to both for the button's lifetime and redrawing on each event. A tap presents an
 * action sheet over the owning screen, listing receivers or offering to stop the current session.
 * picked_ remembers a receiver chosen in this sheet, so only that session's failure to start is
 * shown, in an alert that waits for the sheet to finish dismissing.
 */
#include "platform/media/cast/CastButton.h"

#include "platform/media/cast/CastContext.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/Storyboard.h"

#include <QPainter>
#include <QPainterPath>

namespace media {

CastButton::CastButton(const ui::Rect& frame) : Control(frame) {
    CastContext& context = CastContext::sharedInstance();
    // Removal in the destructor pairs with this, so neither manager calls a destroyed button.
    context.sessionManager().addListener(this);
    context.discoveryScanner().addListener(this);
}

CastButton::~CastButton() {
    CastContext& context = CastContext::sharedInstance();
    context.sessionManager().removeListener(this);
    context.discoveryScanner().removeListener(this);
}

CastButton::CastState CastButton::castState() const {
    CastContext& context = CastContext::sharedInstance();
    CastSessionManager& manager = context.sessionManager();
    // A connected session wins over one still starting, which wins over the device count.
    if (manager.hasConnectedSession()) return CastState::connected;
    if (manager.currentSession()) return CastState::connecting;
    return context.discoveryScanner().devices().empty() ? CastState::noDevicesAvailable : CastState::notConnected;
}

void CastButton::draw(QPainter& painter) {
    // A screen with waves from its lower left corner; the screen is filled while casting.
    const double side = std::min(frame().width(), frame().height());
    // A centred square of the shorter side: a 40x30 frame gives side 30 and a box at (5, 0).
    const QRectF box((frame().width() - side) / 2, (frame().height() - side) / 2, side, side);
    QColor tint = tintColor().isValid() ? tintColor() : QColor(Qt::white);
    const CastState state = castState();
    if (state == CastState::noDevicesAvailable) tint.setAlphaF(0.5);
    painter.setRenderHint(QPainter::Antialiasing);
    // With u = side/24 the stroke is 2u wide, on a 24-unit grid.
    QPen pen(tint, side / 12.0);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const double u = side / 24.0;
    QPainterPath screen;
    // The outline runs up the left edge, across, down and back to 13u, leaving the lower left
    // corner open for the waves.
    screen.moveTo(box.left() + 2 * u, box.top() + 9 * u);
    screen.lineTo(box.left() + 2 * u, box.top() + 5 * u);
    screen.lineTo(box.right() - 2 * u, box.top() + 5 * u);
    screen.lineTo(box.right() - 2 * u, box.bottom() - 4 * u);
    screen.lineTo(box.left() + 13 * u, box.bottom() - 4 * u);
    painter.drawPath(screen);
    if (state == CastState::connected)
        painter.fillRect(QRectF(box.left() + 6 * u, box.top() + 8 * u, 13 * u, 9 * u), tint);
    const QPointF corner(box.left() + 2 * u, box.bottom() - 4 * u);
    // Arcs of radius 4u and 8u around the corner; angles are in sixteenths of a degree, so 0 to
    // 90*16 is the quarter between 3 and 12 o'clock.
    for (double radius : {4.0, 8.0}) {
        const QRectF arc(corner.x() - radius * u, corner.y() - radius * u, 2 * radius * u, 2 * radius * u);
        painter.drawArc(arc, 0, 90 * 16);
    }
    painter.setBrush(tint);
    // A dot of radius u on the corner, filled with the tint set as brush.
    painter.drawEllipse(corner, u, u);
}

void CastButton::tapped(ui::Point location) {
    Control::tapped(location);
    showChooser();
}

void CastButton::showChooser() {
    ui::ViewController* owner = owningViewController();
    // chooser_ is a QPointer that clears when the sheet is destroyed, so a new one opens only once
    // the last is gone.
    if (!owner || chooser_) return;
    CastContext& context = CastContext::sharedInstance();
    CastSessionManager& manager = context.sessionManager();
    std::unique_ptr<ui::AlertController> sheet;
    if (CastSession* session = manager.currentSession()) {
        sheet = std::make_unique<ui::AlertController>(session->device()->friendlyName, "",
                                                       ui::AlertController::Style::actionSheet);
        // Actions can run after the button is gone: the QPointer then skips the button and the
        // session still ends.
        QPointer<CastButton> self(this);
        sheet->addAction({"Stop casting", ui::AlertActionStyle::destructive, [self](const ui::AlertAction&) {
                              // A session ended by the user while starting is no failure to report.
                              if (self) self->picked_ = nullptr;
                              CastContext::sharedInstance().sessionManager().endSessionAndStopCasting(true);
                          }});
    } else {
        const auto& devices = context.discoveryScanner().devices();
        sheet = std::make_unique<ui::AlertController>("Cast to", devices.empty() ? "No devices available" : "",
                                                       ui::AlertController::Style::actionSheet);
        QPointer<CastButton> self(this);
        for (const auto& device : devices)
            sheet->addAction({device->friendlyName, ui::AlertActionStyle::defaultStyle, [self, device](const ui::AlertAction&) {
                                  // Set before startSession, so a failure reported during that
                                  // call already finds the receiver picked.
                                  if (self) self->picked_ = device;
                                  CastContext::sharedInstance().sessionManager().startSession(device);
                              }});
    }
    // In a navigation bar the button belongs to the stack; the screen on top is the scene.
    ui::ViewController* scene = owner;
    // The top screen of a navigation stack owns the storyboard scene and performs the segue.
    if (auto* stack = dynamic_cast<ui::NavigationController*>(owner); stack && stack->topViewController())
        scene = stack->topViewController();
    ui::Storyboard* board = scene->storyboard();
    if (board && board->hasSegue(scene->sceneIdentifier(), deviceListSegue)) {
        QPointer<ui::ViewController> screen(scene);
        sheet->addAction({"Device list", ui::AlertActionStyle::defaultStyle, [screen](const ui::AlertAction&) {
                              // A scene destroyed before the tap makes the action do nothing.
                              if (screen) screen->performSegue(deviceListSegue, screen.data());
                          }});
    }
    sheet->addAction({"Cancel", ui::AlertActionStyle::cancel, {}});
    sheet->setPopoverSourceView(this);
    // A present() result that is not an AlertController leaves chooser_ null.
    chooser_ = qobject_cast<ui::AlertController*>(owner->present(std::move(sheet), true));
}

void CastButton::showFailure(const CastDevicePtr& device, const std::string& error) {
    ui::ViewController* owner = owningViewController();
    if (!owner || !device) return;
    ui::ViewController* top = owner;
    while (top->presentedViewController()) top = top->presentedViewController();
    if (top->isBeingDismissed()) {
        // The chooser is still going away: the alert follows it.
        connect(top, &QObject::destroyed, this, [this, device, error] { showFailure(device, error); });
        return;
    }
    // "Kitchen" with error "timeout" gives "Kitchen did not accept the connection (timeout)."
    std::string message = device->friendlyName + " did not accept the connection";
    if (!error.empty()) message += " (" + error + ")";
    message += ".";
    auto alert = std::make_unique<ui::AlertController>("Could not connect", message, ui::AlertController::Style::alert);
    alert->addAction({"OK", ui::AlertActionStyle::cancel, {}});
    failureAlert_ = qobject_cast<ui::AlertController*>(top->present(std::move(alert), true));
}

void CastButton::sessionWillStart(CastSession&) { update(); }
void CastButton::sessionDidStart(CastSession& session) {
    // Clearing it here keeps a later failure of a session for the same receiver, started
    // elsewhere, from being reported by this button.
    if (sameDevice(session.device(), picked_)) picked_ = nullptr;
    update();
}
void CastButton::sessionDidFailToStart(CastSession& session, const std::string& error) {
    // Only the receiver picked here: a session started elsewhere (the device list) says so there.
    if (picked_ && sameDevice(session.device(), picked_)) {
        picked_ = nullptr;
        showFailure(session.device(), error);
    }
    update();
}
void CastButton::sessionDidEnd(CastSession&, const std::string&) { update(); }
// Device count changes move the icon between dimmed and not connected.
void CastButton::deviceDidComeOnline(const CastDevicePtr&) { update(); }
void CastButton::deviceDidGoOffline(const CastDevicePtr&) { update(); }

}  // namespace media
