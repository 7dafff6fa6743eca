#pragma once

#include "platform/media/cast/CastDevice.h"

#include <QObject>

#include <memory>
#include <string>
#include <vector>

namespace media {

class AvahiBrowser;
class CastDeviceScanner;

// Reports of a device scanner; every operation has an empty default.
class DeviceScannerListener {
public:
    virtual ~DeviceScannerListener() = default;
    virtual void deviceDidComeOnline(const CastDevicePtr& device) { (void)device; }
    virtual void deviceDidGoOffline(const CastDevicePtr& device) { (void)device; }
    virtual void deviceDidChange(const CastDevicePtr& device) { (void)device; }
};

// Which receivers a scanner keeps: those that can run the given application.
struct DiscoveryCriteria {
    std::string applicationID = kDefaultMediaReceiverApplicationID;
};

// Finds Cast receivers: through mDNS ("_googlecast._tcp" over Avahi's client library) and
// from the setting of receivers added by address, for networks without mDNS. Every
// receiver runs the default media receiver, so the criteria keep all of them.
//
// Reports arrive on the GUI thread. A device that goes offline is reported with the very
// object that came online; a change is reported with a new object that replaces it.
class CastDeviceScanner : public QObject {
    Q_OBJECT
public:
    explicit CastDeviceScanner(DiscoveryCriteria criteria = {});
    ~CastDeviceScanner() override;

    const DiscoveryCriteria& criteria() const { return criteria_; }
    // The receivers of the setting at once; the network's (mDNS, through Avahi) once the
    // launch's first frame is drawn (platform/foundation/FirstFrameGate.h).
    void startScan();
    void stopScan();
    bool isScanning() const { return scanning_; }
    // The devices online now, in the order they came online.
    const std::vector<CastDevicePtr>& devices() const { return devices_; }

    // Listeners are not owned; a listener removes itself before it goes.
    void addListener(DeviceScannerListener* listener);
    void removeListener(DeviceScannerListener* listener);

    // What discovery reports (mDNS, the setting, and tests): a receiver with this id was
    // seen; a new id comes online, a known one with other values changes.
    void deviceFound(CastDevice device);
    void deviceLost(const std::string& deviceID);

private:
    template <class Report>
    void tell(Report report);
    void browse();

    DiscoveryCriteria criteria_;
    bool scanning_ = false;
    std::vector<CastDevicePtr> devices_;
    std::vector<DeviceScannerListener*> listeners_;
    std::unique_ptr<AvahiBrowser> browser_;
};

// The receivers of the setting "host[:port][=name]", comma separated; a bad item is skipped.
std::vector<CastDevice> receiversFromSetting(const std::string& text);

}  // namespace media
