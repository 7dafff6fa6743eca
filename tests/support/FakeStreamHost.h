#pragma once

#include "FakeServer.h"

#include <string>

namespace testkit {

// A video host on 127.0.0.1 serving a two-second MP4 (fixtures/media/clip.mp4, 320x180):
//   /clip.mp4            to anyone
//   /guarded/clip.mp4    only with the header "Referer: <requiredReferer()>", else 403
//   /not-a-video.mp4     an HTML page
//   /long.mp4            the long clip (generated at build time, see longClipPath()): ten
//                        minutes, audio in Spanish and in English, Spanish subtitles
// Range requests are answered with 206, as real hosts do.
class FakeStreamHost : public FakeServer {
public:
    FakeStreamHost();

    std::string clipUrl() const { return url() + "/clip.mp4"; }
    std::string guardedUrl() const { return url() + "/guarded/clip.mp4"; }
    std::string notVideoUrl() const { return url() + "/not-a-video.mp4"; }
    std::string longClipUrl() const { return url() + "/long.mp4"; }
    // The long clip's file and length in seconds.
    static std::string longClipPath();
    static constexpr double longClipSeconds = 600.0;
    static std::string requiredReferer() { return "https://embed.host.test/v/42"; }
    // The clip's length in seconds.
    static constexpr double clipSeconds = 2.0;
};

}  // namespace testkit
