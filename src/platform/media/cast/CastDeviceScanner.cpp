/*
 * Keeps the list of Cast receivers that are online and tells listeners when it changes. startScan
 * first feeds the receivers parsed from the address setting through deviceFound. After the first
 * frame it loads Avahi on a worker and starts a browser on the GUI thread; the browser's found and
 * lost reports are posted back to this object and go through deviceFound and deviceLost, which
 * update devices_ and notify listeners through tell. stopScan drops the browser, and reports
 * already posted then do nothing.
 */
#include "platform/media/cast/CastDeviceScanner.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/FirstFrameGate.h"
#include "platform/foundation/Settings.h"
#include "platform/media/cast/AvahiBrowser.h"
#include "platform/media/runtime/LibAvahi.h"

#include <QPointer>

#include <algorithm>
#include <charconv>

namespace media {

namespace {

// Strips spaces and tabs at both ends; text that is empty or only blanks gives an empty string.
std::string trimmed(std::string text) {
    const auto begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return {};
    const auto end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

}  // namespace

// Each comma-separated item becomes one device with the id "address:host:port":
// "tv.local:8010=Living room" gives host "tv.local", port 8010, name "Living room" and id
// "address:tv.local:8010". Without "=name" the host is the name. Empty items and items with a bad
// host or port are skipped without ending the parse.
std::vector<CastDevice> receiversFromSetting(const std::string& text) {
    std::vector<CastDevice> devices;
    size_t start = 0;
    // start passes text.size() only after the last item, so a trailing comma or a last item
    // skipped by continue ends the loop at the next check.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        std::string item = trimmed(text.substr(start, comma - start));
        start = comma + 1;
        if (item.empty()) continue;
        CastDevice device;
        // The name is cut at the first "=", so the name itself may contain "=".
        if (auto equals = item.find('='); equals != std::string::npos) {
            device.friendlyName = trimmed(item.substr(equals + 1));
            item = trimmed(item.substr(0, equals));
        }
        // "[v6::address]:port", "host:port" or "host".
        std::string host = item;
        std::string port;
        // The host is what lies inside the brackets, a port is read only when ":" follows "]", and
        // an item with "[" but no "]" is skipped.
        if (!item.empty() && item.front() == '[') {
            const auto close = item.find(']');
            if (close == std::string::npos) continue;
            host = item.substr(1, close - 1);
            if (close + 1 < item.size() && item[close + 1] == ':') port = item.substr(close + 2);
        } else if (auto colon = item.rfind(':'); colon != std::string::npos && item.find(':') == colon) {
            host = item.substr(0, colon);
            port = item.substr(colon + 1);
        }
        if (host.empty()) continue;
        if (!port.empty()) {
            unsigned value = 0;
            auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
            // The port must be all digits within 1..65535, so "tv:0", "tv:70000" and "tv:80x" are
            // skipped, while "tv:" keeps the default port.
            if (error != std::errc() || end != port.data() + port.size() || value == 0 || value > 65535) continue;
            device.port = static_cast<uint16_t>(value);
        }
        device.host = host;
        // Two items with the same host and port share an id, so deviceFound reports the later one
        // as a change of the first when their names differ.
        device.deviceID = "address:" + host + ":" + std::to_string(device.port);
        if (device.friendlyName.empty()) device.friendlyName = host;
        devices.push_back(std::move(device));
        if (comma == text.size()) break;
    }
    return devices;
}

CastDeviceScanner::CastDeviceScanner(DiscoveryCriteria criteria) : criteria_(std::move(criteria)) {}

CastDeviceScanner::~CastDeviceScanner() { stopScan(); }

void CastDeviceScanner::startScan() {
    if (scanning_) return;
    scanning_ = true;
    // The setting is read on every start, and its receivers come online before any found through
    // mDNS.
    for (auto& device : receiversFromSetting(settings::castReceivers.value())) deviceFound(std::move(device));
    // Avahi's client is loaded and connects to its daemon after the first frame: the first
    // screen's cast button starts the scan before it is drawn. It is loaded on a worker: libcurl
    // is being loaded on another one then, and the loader lets one thread in at a time, so the
    // GUI thread would wait for both instead of drawing the first lists.
    QPointer<CastDeviceScanner> self(this);
    // The QPointer lets the chain end quietly if the scanner is destroyed before its last step
    // runs.
    startup::afterFirstFrame([self] {
        dispatch::global().async([self] {
            LibAvahi::get();
            dispatch::main().async([self] {
                // The re-check means a stopScan in the meantime starts no browser, and a stop
                // followed by a start, which queues two chains, starts only one.
                if (self && self->scanning_ && !self->browser_) self->browse();
            });
        });
    });
}

void CastDeviceScanner::browse() {
    browser_ = AvahiBrowser::start(
        "_googlecast._tcp",
        [this](CastDevice device) {
            // Reports come on Avahi's thread and are queued to this object's thread. Qt drops them
            // if the scanner is gone, and scanning_ is checked because a report queued before
            // stopScan may run after it.
            QMetaObject::invokeMethod(this, [this, device = std::move(device)]() mutable {
                if (scanning_) deviceFound(std::move(device));
            }, Qt::QueuedConnection);
        },
        [this](std::string deviceID) {
            QMetaObject::invokeMethod(this, [this, deviceID = std::move(deviceID)] {
                if (scanning_) deviceLost(deviceID);
            }, Qt::QueuedConnection);
        });
}

void CastDeviceScanner::stopScan() {
    scanning_ = false;
    browser_.reset();  // stops Avahi's thread: no report comes after this
}

template <class Report>
void CastDeviceScanner::tell(Report report) {
    // A copy is iterated, so a listener may add or remove listeners inside a report; one removed
    // during the round is skipped, and one added is first told on the next report.
    const auto listeners = listeners_;
    for (auto* listener : listeners)
        if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) report(*listener);
}

void CastDeviceScanner::deviceFound(CastDevice device) {
    auto known = std::find_if(devices_.begin(), devices_.end(),
                              [&](const CastDevicePtr& d) { return d->deviceID == device.deviceID; });
    if (known == devices_.end()) {
        auto added = std::make_shared<const CastDevice>(std::move(device));
        devices_.push_back(added);
        tell([&](DeviceScannerListener& l) { l.deviceDidComeOnline(added); });
        return;
    }
    const CastDevice& old = **known;
    if (old.friendlyName == device.friendlyName && old.host == device.host && old.port == device.port &&
        old.modelName == device.modelName)
        return;
    // The new object replaces the old one in place, so devices_ keeps its come-online order while
    // holders of the old pointer keep the old values.
    auto changed = std::make_shared<const CastDevice>(std::move(device));
    *known = changed;
    tell([&](DeviceScannerListener& l) { l.deviceDidChange(changed); });
}

void CastDeviceScanner::deviceLost(const std::string& deviceID) {
    auto known = std::find_if(devices_.begin(), devices_.end(),
                              [&](const CastDevicePtr& d) { return d->deviceID == deviceID; });
    if (known == devices_.end()) return;
    // The object reported is the one last handed out for this id, whether on coming online or on a
    // change.
    CastDevicePtr gone = *known;
    devices_.erase(known);
    tell([&](DeviceScannerListener& l) { l.deviceDidGoOffline(gone); });
}

void CastDeviceScanner::addListener(DeviceScannerListener* listener) {
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void CastDeviceScanner::removeListener(DeviceScannerListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

}  // namespace media
