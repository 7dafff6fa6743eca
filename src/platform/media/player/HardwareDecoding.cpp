/*
 * Probes the device files that video decoders work through, then maps the asked hwdec setting onto
 * mpv's two option values; Player's constructor passes the probe's result straight to the mapping.
 */
#include "platform/media/player/HardwareDecoding.h"

#include <filesystem>
#include <system_error>

namespace media {

DecodingDevices findDecodingDevices() {
    DecodingDevices devices;
    std::error_code error;
    // The error-code overload turns a missing /dev/dri into an empty loop instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
        if (entry.path().filename().string().rfind("renderD", 0) == 0) {
            devices.renderNode = true;
            break;
        }
    }
    devices.nvidia = std::filesystem::exists("/dev/nvidiactl", error);
    return devices;
}

HardwareDecodingOptions hardwareDecodingOptions(const std::string& asked, const DecodingDevices& devices) {
    if (asked.empty() || asked == "no" || (!devices.renderNode && !devices.nvidia)) return {"no", "no"};
    // Asked "auto-safe" with only a render node, this gives {"auto-safe", "vaapi"}; with NVIDIA's
    // device the interop is empty.
    return {asked, devices.nvidia ? "" : "vaapi"};
}

}  // namespace media
