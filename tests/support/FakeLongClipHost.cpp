/*
 * Reads the clip fixture once and answers every GET of /long-clip.mp4 with the lambda's own copy
 * of it.
 */
#include "FakeLongClipHost.h"

namespace testkit {

FakeLongClipHost::FakeLongClipHost() {
    const std::string clip = readFixture("media/long-clip.mp4");
    route("GET", "/long-clip\\.mp4", [clip](const httplib::Request&, httplib::Response& res) {
        res.set_content(clip, "video/mp4");
    });
}

}  // namespace testkit
