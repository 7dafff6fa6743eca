// The video hosts: each link's page on one host, whose player names the host's long clip (ten
// minutes with two audio tracks and subtitles, so the player's keys, tracks and speed have
// something to act on), and the site's redirect paths leading off the site to those pages.

#include "DemoWorld.h"

#include "FakeSite.h"
#include "FakeStreamHost.h"

#include <cstdlib>

namespace demo {

namespace {

// "/page/12" -> 12.
int linkNumber(const std::string& path) { return std::atoi(path.substr(path.rfind('/') + 1).c_str()); }

std::string hostPage(const Link& link, const std::string& stream) {
    return "<!DOCTYPE html>\n<html lang=\"es\"><head><meta charset=\"utf-8\"><title>" + link.host +
           "</title></head>\n<body><div class=\"player\"><video controls data-stream=\"" + stream +
           "\"></video></div><p>" + link.host + ": v&iacute;deo " + std::to_string(link.number) + "</p></body></html>\n";
}

}  // namespace

void serveVideoHosts(DemoWorld& world, testkit::FakeStreamHost& host) {
    const Catalogue& catalogue = world.catalogue();
    const std::string clip = host.longClipUrl();
    host.route("GET", "/page/[0-9]+", [&catalogue, clip](const httplib::Request& req, httplib::Response& res) {
        const Link* link = catalogue.link(linkNumber(req.path));
        if (!link) {
            res.status = 404;
            return;
        }
        res.set_content(hostPage(*link, clip), "text/html; charset=utf-8");
    });
    const std::string pages = host.url() + "/page/";
    testkit::FakeSite::shared().server().route("GET", "/ir/[0-9]+", [pages](const httplib::Request& req,
                                                                           httplib::Response& res) {
        res.status = 302;
        res.set_header("Location", pages + std::to_string(linkNumber(req.path)));
    });
}

}  // namespace demo
