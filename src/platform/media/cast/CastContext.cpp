#include "platform/media/cast/CastContext.h"

#include "platform/media/cast/ExpandedControlsViewController.h"
#include "platform/ui/controllers/Window.h"

#include <QCoreApplication>

namespace media {

CastContext::CastContext() : sessionManager_(kDefaultMediaReceiverApplicationID) {
    // The context outlives the application object: its connection to a receiver closes as
    // the event loop ends, while the network and TLS parts of Qt are still there.
    if (QCoreApplication* application = QCoreApplication::instance())
        QObject::connect(application, &QCoreApplication::aboutToQuit, application, [this] { sessionManager_.shutDown(); });
}

CastContext& CastContext::sharedInstance() {
    static CastContext context;
    return context;
}

void CastContext::setReceiverApplicationID(std::string applicationID) {
    sessionManager_.setApplicationID(std::move(applicationID));
    if (scanner_) scanner_.reset();
}

CastDeviceScanner& CastContext::discoveryScanner() {
    if (!scanner_) {
        scanner_ = std::make_unique<CastDeviceScanner>(DiscoveryCriteria{receiverApplicationID()});
        scanner_->startScan();
    }
    return *scanner_;
}

void CastContext::presentDefaultExpandedMediaControls() {
    if (!useExpandedControls_) return;
    ui::Window* window = ui::Window::keyWindow();
    ui::ViewController* top = window ? window->topmostViewController() : nullptr;
    if (!top || dynamic_cast<ExpandedControlsViewController*>(top)) return;
    top->present(std::make_unique<ExpandedControlsViewController>(), true);
}

}  // namespace media
