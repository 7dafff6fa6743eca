#pragma once

#include "platform/media/cast/CastDeviceScanner.h"
#include "platform/media/cast/CastSessionManager.h"

#include <memory>
#include <string>

namespace media {

// The process's Cast sender: the receiver application to launch, the session manager and
// the scanner behind the Cast button. Created on first use on the GUI thread, kept for the
// whole process; the session's connection closes when the application's event loop ends.
class CastContext {
public:
    static CastContext& sharedInstance();

    // The application launched on a receiver (the default media receiver unless set).
    void setReceiverApplicationID(std::string applicationID);
    const std::string& receiverApplicationID() const { return sessionManager_.applicationID(); }

    CastSessionManager& sessionManager() { return sessionManager_; }
    // The scanner of the Cast buttons; it scans from its first use.
    CastDeviceScanner& discoveryScanner();

    // Whether presentDefaultExpandedMediaControls shows anything.
    void setUseDefaultExpandedMediaControls(bool use) { useExpandedControls_ = use; }
    bool useDefaultExpandedMediaControls() const { return useExpandedControls_; }
    // Presents the expanded controls over the key window's topmost screen.
    void presentDefaultExpandedMediaControls();

private:
    CastContext();

    CastSessionManager sessionManager_;
    std::unique_ptr<CastDeviceScanner> scanner_;
    bool useExpandedControls_ = true;
};

}  // namespace media
