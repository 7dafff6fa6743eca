/*
 * Builds the video host's routes and the site redirects that lead to it. Handlers cut codes out of
 * the path by the fixed length of each route's prefix. Page, stream and redirect URLs come from
 * url(), so they name this host's own address. The echo handler is shared across all methods, and
 * every stream route serves the same static bytes.
 */
#include "FakeVideoHost.h"

#include "FakeSite.h"

#include <nlohmann/json.hpp>

namespace testkit {

// The string is built once per process; the length is given explicitly because the literal holds
// NUL bytes, at which a plain C-string constructor would stop.
std::string FakeVideoHost::videoBytes() {
    static const std::string bytes = [] {
        // An "ftyp" box and an empty "mdat" box.
        std::string b("\0\0\0\x18" "ftypisom\0\0\x02\0isomiso2\0\0\0\x08mdat", 32);
        return b;
    }();
    return bytes;
}

FakeVideoHost::FakeVideoHost() {
    server_.route("GET", "/page/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
        // Six characters strip "/page/", leaving the code, which is placed in the player's stream
        // URL.
        const std::string code = req.path.substr(6);
        res.set_content("<html><body><script>player.setup({file: \"" + stream(code) + "\"});</script></body></html>",
                        "text/html; charset=utf-8");
    });
    server_.route("GET", "/go/(.*)", [](const httplib::Request& req, httplib::Response& res) {
        res.status = 302;
        // The Location is relative, so the client resolves it against this host.
        res.set_header("Location", "/page/" + req.path.substr(4));
    });
    server_.route("GET", "/hop1/(.*)", [](const httplib::Request& req, httplib::Response& res) {
        res.status = 302;
        res.set_header("Location", "/hop2/" + req.path.substr(6));
    });
    server_.route("GET", "/hop2/(.*)", [](const httplib::Request& req, httplib::Response& res) {
        res.status = 302;
        res.set_header("Location", "/page/" + req.path.substr(6));
    });
    auto echo = [](const httplib::Request& req, httplib::Response& res) {
        // The query is taken raw from the target after '?' and is not decoded.
        const auto query = req.target.find('?');
        nlohmann::json seen{{"method", req.method},
                            {"query", query == std::string::npos ? std::string() : req.target.substr(query + 1)},
                            {"contentType", req.get_header_value("Content-Type")},
                            {"body", req.body},
                            {"userAgent", req.get_header_value("User-Agent")},
                            {"cookie", req.get_header_value("Cookie")},
                            {"referer", req.get_header_value("Referer")},
                            {"token", req.get_header_value("X-Token")}};
        res.set_content(seen.dump(), "application/json");
    };
    // One handler serves seven methods, so tests can see exactly how each method arrived.
    for (const char* method : {"GET", "POST", "PUT", "PATCH", "DELETE", "OPTIONS", "HEAD"}) {
        server_.route(method, "/echo", echo);
    }
    server_.route("GET", "/cookie/set", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Set-Cookie", std::string("hostsession=") + cookieValue + "; Path=/");
        res.set_content("set", "text/plain");
    });
    server_.route("GET", "/cookie/check", [](const httplib::Request& req, httplib::Response& res) {
        // Any Cookie header that contains "hostsession=h0st" as a substring passes.
        const bool has = req.get_header_value("Cookie").find(std::string("hostsession=") + cookieValue) !=
                         std::string::npos;
        res.status = has ? 200 : 403;
        res.set_content(has ? "cookie ok" : "no cookie", "text/plain");
    });
    server_.route("GET", "/status/([0-9]+)", [](const httplib::Request& req, httplib::Response& res) {
        // Eight characters strip "/status/", so /status/503 answers 503.
        res.status = std::stoi(req.path.substr(8));
        res.set_content("status", "text/plain");
    });
    server_.route("GET", "/big/([0-9]+)", [](const httplib::Request& req, httplib::Response& res) {
        // Not a text type, so the server sends it uncompressed.
        std::string body(std::stoul(req.path.substr(5)) * 1024 * 1024, 'x');
        res.set_content(body, "application/octet-stream");
    });
    server_.route("GET", "/stream/.*", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(videoBytes(), "video/mp4");
    });
    server_.route("GET", "/protected/.*", [](const httplib::Request& req, httplib::Response& res) {
        // Only an exact key match passes; a missing header reads as empty and gets 403.
        if (req.get_header_value("X-Stream-Key") != streamKey) {
            res.status = 403;
            res.set_content("forbidden", "text/plain");
            return;
        }
        res.set_content(videoBytes(), "video/mp4");
    });
}

void FakeVideoHost::installSiteRedirects(FakeSite& site) {
    // The redirects capture this host, so it must outlive the site's server. The prefix is the
    // length of the site's route prefix: "/ir2/abc" cuts 5 characters and redirects to url() +
    // "/hop1/abc".
    auto to = [this](std::string path, std::size_t prefix) {
        return [this, path = std::move(path), prefix](const httplib::Request& req, httplib::Response& res) {
            res.status = 302;
            res.set_header("Location", url() + path + req.path.substr(prefix));
        };
    };
    site.server().route("GET", "/ir/(.*)", to("/page/", 4));
    site.server().route("GET", "/ir2/(.*)", to("/hop1/", 5));
    site.server().route("GET", "/ir-go/(.*)", to("/go/", 7));
}

}  // namespace testkit
