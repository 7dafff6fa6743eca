#pragma once

#include <string>

namespace media {

// The GPU devices video decoders work through: a DRM render node (VA-API) or NVIDIA's.
struct DecodingDevices {
    bool renderNode = false;
    bool nvidia = false;
};

// What this machine has (/dev/dri/renderD*, /dev/nvidiactl).
DecodingDevices findDecodingDevices();

// mpv's "hwdec" and "gpu-hwdec-interop" for the hardware decoding asked (the setting's value)
// on a machine with `devices`. Without a device the decoders have nothing to work through: the
// player decodes in software and loads no interop, whose probes (CUDA, VDPAU) only print that
// they found nothing. Without NVIDIA's device, only the VA-API interop is loaded, for the same
// reason. An empty interop leaves mpv's own choice.
struct HardwareDecodingOptions {
    std::string hwdec;
    std::string interop;
};
HardwareDecodingOptions hardwareDecodingOptions(const std::string& asked, const DecodingDevices& devices);

}  // namespace media
