#pragma once

#include "platform/media/cast/CastDevice.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

struct AvahiClient;
struct AvahiThreadedPoll;

namespace media {

// Browses one mDNS service type through the Avahi daemon and resolves what it finds into
// Cast devices (address, port, and the TXT record's "id", "fn" and "md").
//
// Avahi calls back on its own thread; `found` and `lost` run there and must hand over to
// the GUI thread themselves. Destroying the browser stops that thread first, so no call
// comes afterwards. Without a running daemon the browser simply finds nothing (it waits
// for the daemon to appear).
class AvahiBrowser {
public:
    using Found = std::function<void(CastDevice)>;
    using Lost = std::function<void(std::string deviceID)>;

    // Null when Avahi's client cannot be created at all.
    static std::unique_ptr<AvahiBrowser> start(const std::string& serviceType, Found found, Lost lost);
    ~AvahiBrowser();
    AvahiBrowser(const AvahiBrowser&) = delete;
    AvahiBrowser& operator=(const AvahiBrowser&) = delete;

private:
    AvahiBrowser(std::string serviceType, Found found, Lost lost);
    static void clientChanged(AvahiClient* client, int state, void* self);
    void browse(AvahiClient* client);

    std::string serviceType_;
    Found found_;
    Lost lost_;
    AvahiThreadedPoll* poll_ = nullptr;
    AvahiClient* client_ = nullptr;
    bool browsing_ = false;
    // Service name -> device id, for removals (touched on Avahi's thread only).
    std::map<std::string, std::string> ids_;

    friend struct AvahiCallbacks;
};

}  // namespace media
