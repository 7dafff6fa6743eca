#include "FakeStreamHost.h"

namespace testkit {

FakeStreamHost::FakeStreamHost() {
    const std::string clip = readFixture("media/clip.mp4");
    route("GET", "/clip\\.mp4", [clip](const httplib::Request&, httplib::Response& res) {
        res.set_content(clip, "video/mp4");
    });
    route("GET", "/guarded/clip\\.mp4", [clip](const httplib::Request& req, httplib::Response& res) {
        if (req.get_header_value("Referer") != requiredReferer()) {
            res.status = 403;
            res.set_content("forbidden", "text/plain");
            return;
        }
        res.set_content(clip, "video/mp4");
    });
    text("GET", "/not-a-video\\.mp4", "<html><body>Not here</body></html>");
}

}  // namespace testkit
