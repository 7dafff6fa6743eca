#pragma once

#include "FakeServer.h"

#include <string>

namespace testkit {

// A video host on 127.0.0.1 serving a 100-second MP4 (fixtures/media/long-clip.mp4: 160x90,
// 2 frames a second, no sound, a key frame every 5 s) at /long-clip.mp4, with range requests:
// long enough to pause, seek and resume a play where the two-second clip would have ended.
class FakeLongClipHost : public FakeServer {
public:
    FakeLongClipHost();

    std::string clipUrl() const { return url() + "/long-clip.mp4"; }
    static constexpr double clipSeconds = 100.0;
};

}  // namespace testkit
