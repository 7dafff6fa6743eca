/*
 * Drives the default HttpSession against two local fake servers through a table of cases, each of
 * which registers its routes, builds a request and may check afterwards what the servers received.
 * The handlers below cut a body short of its Content-Length, stall past a short time-out or label
 * plain bytes as gzip. The redirect cases check which headers follow a hop to another port and how
 * a POST is turned into a GET or refused. Routes pile up on the same two servers across cases, so
 * each case uses paths of its own, while the recorded requests are cleared before every case so
 * that its verify step sees only its own traffic.
 */
#include "EventLoop.h"
#include "FakeServer.h"
#include "platform/net/http/HttpSession.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <thread>

using net::HttpRequest;
using net::HttpResponse;
using net::HttpSession;

namespace {

// Blocks on the callback, so the cases run one after another; if the wait runs out the EXPECT has
// already failed and an empty response is returned.
HttpResponse fetch(HttpRequest request) {
    std::optional<HttpResponse> answer;
    HttpSession::defaultSession().request(std::move(request), [&](const HttpResponse& response) { answer = response; });
    EXPECT_TRUE(testkit::waitUntil([&] { return answer.has_value(); }));
    return answer.value_or(HttpResponse{});
}

// 400 bytes, so a half is 200 and one short is 399.
const std::string wholePage(400, 'p');

// Serves the first half of the page under a Content-Length of the whole page, then hangs up.
void cutAfterHalf(const httplib::Request&, httplib::Response& res) {
    // Announces 400 bytes. The provider writes 200 bytes on its first call at offset 0, then
    // returns false on the next call at offset 200, which ends the stream that much short.
    res.set_content_provider(wholePage.size(), "text/html", [](size_t offset, size_t, httplib::DataSink& sink) {
        if (offset > 0) return false;
        sink.write(wholePage.data(), wholePage.size() / 2);
        return true;
    });
}

// The whole page is announced, all but its last byte arrives, then the connection closes.
void oneByteShort(const httplib::Request&, httplib::Response& res) {
    // Same as the half case but 399 of the 400 announced bytes are sent, so the client must still
    // count the body rather than accept a close.
    res.set_content_provider(wholePage.size(), "text/html", [](size_t offset, size_t, httplib::DataSink& sink) {
        if (offset > 0) return false;
        sink.write(wholePage.data(), wholePage.size() - 1);
        return true;
    });
}

// Headers at once, then nothing for longer than the client's time-out.
void stallAfterHeaders(const httplib::Request&, httplib::Response& res) {
    // Writes nothing and sleeps 600 ms, four times the 150 ms time-out the stall case sets, before
    // ending the stream.
    res.set_content_provider(wholePage.size(), "text/html", [](size_t, size_t, httplib::DataSink&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        return false;
    });
}

// Says gzip, sends bytes that are not.
void badGzip(const httplib::Request&, httplib::Response& res) {
    res.set_header("Content-Encoding", "gzip");
    res.set_content("this is not a gzip stream at all", "application/octet-stream");
}

// Answers `method` requests to `path` with a redirect to `location`.
void redirectFrom(testkit::FakeServer& server, const std::string& method, const std::string& path, int status,
                  std::string location) {
    // status and location are captured by value because the handler runs long after this call
    // returns.
    server.route(method, path, [status, location](const httplib::Request&, httplib::Response& res) {
        res.status = status;
        res.set_header("Location", location);
    });
}

// A request carrying every header that must stay with the site it was meant for.
HttpRequest withSecrets(HttpRequest request, const std::string& siteUrl) {
    // Host names a different machine, so the same-origin case can check that the session sends the
    // server's own address instead; Cookie is set by hand, apart from any cookie store.
    request.headers = {{"X-CSRF-TOKEN", "form-token"},  {"Origin", siteUrl},
                       {"Referer", siteUrl + "/page"},  {"Host", "elsewhere.example"},
                       {"Authorization", "Bearer jwt"}, {"trakt-api-key", "trakt-key"},
                       {"Cookie", "session=secret"}};
    return request;
}

// The headers the cross-port case expects to be gone entirely; Host and Cookie are checked on
// their own because they are replaced rather than dropped.
const char* const secretHeaders[] = {"X-CSRF-TOKEN", "Origin", "Referer", "Authorization", "trakt-api-key"};

}  // namespace

// What the client makes of a server that misbehaves. Every broken transfer is a failure with
// no usable answer: no status, no body, an error saying why.
TEST(ServerMisbehaviour, EachAnswerTellsTheTruth) {
    testkit::FakeServer site;
    testkit::FakeServer other;

    // A status of 0 means no answer at all, and verify defaults to checking nothing.
    struct Case {
        const char* name;
        std::function<HttpRequest()> arrange;
        int status;            // what the answer must say
        std::string body;
        bool failed;
        std::function<void()> verify = [] {};
    };
    const Case cases[] = {
        {"whole page",
         [&] {
             site.text("GET", "/whole", wholePage);
             return HttpRequest::get(site.url() + "/whole");
         },
         200, wholePage, false},
        {"whole error page",
         [&] {
             site.text("GET", "/gone", "gone", "text/plain", 404);
             return HttpRequest::get(site.url() + "/gone");
         },
         404, "gone", false},
        {"closed mid-body",
         [&] {
             site.route("GET", "/half", cutAfterHalf);
             return HttpRequest::get(site.url() + "/half");
         },
         0, "", true},
        {"one byte short of its Content-Length",
         [&] {
             site.route("GET", "/short", oneByteShort);
             return HttpRequest::get(site.url() + "/short");
         },
         0, "", true},
        {"stall after the headers",
         [&] {
             site.route("GET", "/stall", stallAfterHeaders);
             HttpRequest request = HttpRequest::get(site.url() + "/stall");
             // 150 ms is well below the handler's 600 ms sleep, so the time-out fires after the
             // headers have come.
             request.timeout = std::chrono::milliseconds(150);
             return request;
         },
         0, "", true},
        {"body that does not decompress",
         [&] {
             site.route("GET", "/gzip", badGzip);
             return HttpRequest::get(site.url() + "/gzip");
         },
         0, "", true},
        {"redirect within the origin keeps the request's headers",
         [&] {
             // A relative Location, resolved against the site, so the hop stays on the same
             // origin.
             redirectFrom(site, "GET", "/from", 302, "/to");
             site.text("GET", "/to", "arrived");
             return withSecrets(HttpRequest::get(site.url() + "/from"), site.url());
         },
         200, "arrived", false,
         [&] {
             auto to = site.requestsTo("/to");
             ASSERT_EQ(to.size(), 1u);
             EXPECT_EQ(to[0].header("X-CSRF-TOKEN"), "form-token");
             EXPECT_EQ(to[0].header("Authorization"), "Bearer jwt");
             // The Host the request carried is replaced by the server's own address and port.
             EXPECT_EQ(to[0].header("Host"), "127.0.0.1:" + std::to_string(site.port()));
         }},
        {"redirect to another port leaves every secret behind",
         [&] {
             redirectFrom(site, "GET", "/away", 302, other.url() + "/landing");
             other.text("GET", "/landing", "landed");
             return withSecrets(HttpRequest::get(site.url() + "/away"), site.url());
         },
         200, "landed", false,
         [&] {
             auto first = site.requestsTo("/away");
             ASSERT_EQ(first.size(), 1u);
             EXPECT_EQ(first[0].header("Host"), "127.0.0.1:" + std::to_string(site.port()));
             EXPECT_EQ(first[0].header("X-CSRF-TOKEN"), "form-token");
             auto landing = other.requestsTo("/landing");
             ASSERT_EQ(landing.size(), 1u);
             for (const char* name : secretHeaders) EXPECT_EQ(landing[0].header(name), "") << name;
             // Only what the cookie store holds for that address goes along.
             EXPECT_EQ(landing[0].header("Cookie").find("session=secret"), std::string::npos);
             EXPECT_EQ(landing[0].header("Host"), "127.0.0.1:" + std::to_string(other.port()));
             // rfind at position 0 returning 0 means the value starts with the prefix.
             EXPECT_EQ(landing[0].header("User-Agent").rfind("Trevanto/", 0), 0u);
             EXPECT_FALSE(landing[0].header("Accept-Language").empty());
         }},
        {"302 of a post to another origin: a plain GET goes",
         [&] {
             redirectFrom(site, "POST", "/form", 302, other.url() + "/thanks");
             other.text("GET", "/thanks", "thanks");
             // A POST with a form body and every secret; after the 302 the follow-up must be a GET
             // with no body, no Content-Type and no token.
             return withSecrets(HttpRequest::post(site.url() + "/form", {{"password", "clave"}}), site.url());
         },
         200, "thanks", false,
         [&] {
             auto thanks = other.requestsTo("/thanks");
             ASSERT_EQ(thanks.size(), 1u);
             EXPECT_EQ(thanks[0].method, "GET");
             EXPECT_EQ(thanks[0].body, "");
             EXPECT_EQ(thanks[0].header("Content-Type"), "");
             EXPECT_EQ(thanks[0].header("X-CSRF-TOKEN"), "");
         }},
        {"307 of a post to another origin is not followed",
         [&] {
             // A 307 would keep the method and the password in the body, so this hop must fail
             // with nothing at all reaching the other server.
             redirectFrom(site, "POST", "/login", 307, other.url() + "/login");
             other.text("POST", "/login", "stolen");
             return HttpRequest::post(site.url() + "/login", {{"email", "ana"}, {"password", "clave"}});
         },
         0, "", true, [&] { EXPECT_TRUE(other.requests().empty()); }},
        {"307 of a GET to another origin is followed",
         [&] {
             redirectFrom(site, "GET", "/moved", 307, other.url() + "/here");
             other.text("GET", "/here", "here");
             return HttpRequest::get(site.url() + "/moved");
         },
         200, "here", false},
        {"marking post redirected to the login page: the 3xx is the answer",
         [&] {
             redirectFrom(site, "POST", "/set/episode/c-1/seen", 302, site.url() + "/login");
             site.text("GET", "/login", "<html>login</html>");
             HttpRequest request = HttpRequest::post(site.url() + "/set/episode/c-1/seen");
             // With following turned off, the 302 itself is the answer: status 302, an empty body,
             // and no request for the login page.
             request.followRedirects = false;
             return request;
         },
         302, "", false,
         [&] {
             EXPECT_TRUE(site.requestsTo("/login").empty());
             EXPECT_EQ(site.requests().size(), 1u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the recorded requests are cleared; the routes from earlier cases stay in place.
        site.clearRequests();
        other.clearRequests();
        HttpResponse response = fetch(c.arrange());
        EXPECT_EQ(response.status, c.status);
        // An answer exists exactly when the case expects a nonzero status.
        EXPECT_EQ(response.hasResponse(), c.status != 0);
        // On a mismatch, the session's error text is printed.
        EXPECT_EQ(response.failed(), c.failed) << response.error.value_or("");
        EXPECT_EQ(response.body, c.body);
        c.verify();
    }
}
