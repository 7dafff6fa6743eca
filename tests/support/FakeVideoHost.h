#pragma once

#include "FakeServer.h"

#include <string>

namespace testkit {

class FakeSite;

// A video host as the tests see it: its pages, the requests a descriptor service may have the
// client make, redirects, cookies and the stream itself. Routes:
//
//   GET  /page/<code>             the host page; its player names "<host>/stream/<code>.mp4"
//   GET  /go/<code>               302 to /page/<code> (one hop)
//   GET  /hop1/<code>             302 to /hop2/<code>, which 302s to /page/<code> (two hops)
//   any  /echo                    JSON {"method", "query", "contentType", "body", "userAgent",
//                                 "cookie", "referer", "token"} of the request as received
//                                 (HEAD: no body)
//   GET  /cookie/set              sets the cookie "hostsession=h0st" and answers "set"
//   GET  /cookie/check            200 "cookie ok" with that cookie, 403 without
//   GET  /status/<n>              answers status n
//   GET  /big/<n>                 n MiB of "x" (application/octet-stream, sent uncompressed)
//   GET  /stream/<code>.mp4       the stream's bytes (video/mp4)
//   GET  /protected/<code>.mp4    the stream's bytes only with "X-Stream-Key: <streamKey>",
//                                 403 otherwise
class FakeVideoHost {
public:
    FakeVideoHost();

    FakeServer& server() { return server_; }
    std::string url() const { return server_.url(); }

    std::string page(const std::string& code) const { return url() + "/page/" + code; }
    std::string stream(const std::string& code) const { return url() + "/stream/" + code + ".mp4"; }
    std::string protectedStream(const std::string& code) const { return url() + "/protected/" + code + ".mp4"; }

    // The site's redirects to this host: "/ir/<code>" 302s to /page/<code> (the site's own
    // one hop), "/ir2/<code>" to /hop1/<code> (three hops in all), "/ir-go/<code>" to /go/<code>.
    void installSiteRedirects(FakeSite& site);

    static constexpr const char* streamKey = "clave-stream";
    static constexpr const char* cookieValue = "h0st";
    // The bytes every stream serves (the start of an MP4 file).
    static std::string videoBytes();

private:
    FakeServer server_;
};

}  // namespace testkit
