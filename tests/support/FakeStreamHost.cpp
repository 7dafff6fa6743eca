/*
 * Registers the stream host's routes when it is built. The short clip is read from its fixture
 * once per host and copied into each handler that serves it, while the long clip is read once per
 * process and shared by every host through one immutable string.
 */
#include "FakeStreamHost.h"

#include <fstream>
#include <memory>
#include <sstream>

namespace testkit {

// The path comes from the TREVANTO_LONG_CLIP compile-time macro, so no lookup happens at run time.
std::string FakeStreamHost::longClipPath() { return TREVANTO_LONG_CLIP; }

namespace {

// Read once per process: hosts come and go in the tests.
std::shared_ptr<const std::string> longClip() {
    static const std::shared_ptr<const std::string> bytes = [] {
        std::ifstream file(FakeStreamHost::longClipPath(), std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return std::make_shared<const std::string>(text.str());
    }();
    return bytes;
}

}  // namespace

FakeStreamHost::FakeStreamHost() {
    const std::string clip = readFixture("media/clip.mp4");
    route("GET", "/clip\\.mp4", [clip](const httplib::Request&, httplib::Response& res) {
        res.set_content(clip, "video/mp4");
    });
    route("GET", "/guarded/clip\\.mp4", [clip](const httplib::Request& req, httplib::Response& res) {
        // The match is exact, and a request without a Referer reads as empty, so it also gets 403.
        if (req.get_header_value("Referer") != requiredReferer()) {
            res.status = 403;
            res.set_content("forbidden", "text/plain");
            return;
        }
        res.set_content(clip, "video/mp4");
    });
    route("GET", "/long\\.mp4", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(*longClip(), "video/mp4");
    });
    // This page is served with a non-video body, so clients can be tested against a wrong content
    // type.
    text("GET", "/not-a-video\\.mp4", "<html><body>Not here</body></html>");
}

}  // namespace testkit
