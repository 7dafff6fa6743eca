#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace media {

// A Cast receiver on the network. The scanner hands out shared objects: a device that
// changes is reported as a new object with the same id; two objects are equal when they
// name the same receiver (same id).
struct CastDevice {
    std::string deviceID;
    std::string friendlyName;
    std::string modelName;
    std::string host;  // address or host name the channel connects to
    uint16_t port = 8009;

    bool operator==(const CastDevice& other) const { return deviceID == other.deviceID; }
};

using CastDevicePtr = std::shared_ptr<const CastDevice>;

// Equality of two optional devices: both absent, or both present and equal.
inline bool sameDevice(const CastDevicePtr& a, const CastDevicePtr& b) {
    if (!a || !b) return !a && !b;
    return *a == *b;
}

// The application id of the default media receiver.
inline constexpr const char* kDefaultMediaReceiverApplicationID = "CC1AD845";

}  // namespace media
