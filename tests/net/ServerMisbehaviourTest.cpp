#include "EventLoop.h"
#include "FakeServer.h"
#include "platform/net/HttpSession.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <thread>

using net::HttpRequest;
using net::HttpResponse;
using net::HttpSession;

namespace {

HttpResponse fetch(HttpRequest request) {
    std::optional<HttpResponse> answer;
    HttpSession::defaultSession().request(std::move(request), [&](const HttpResponse& response) { answer = response; });
    EXPECT_TRUE(testkit::waitUntil([&] { return answer.has_value(); }));
    return answer.value_or(HttpResponse{});
}

const std::string wholePage(400, 'p');

// Serves the first half of the page under a Content-Length of the whole page, then hangs up.
void cutAfterHalf(const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(wholePage.size(), "text/html", [](size_t offset, size_t, httplib::DataSink& sink) {
        if (offset > 0) return false;
        sink.write(wholePage.data(), wholePage.size() / 2);
        return true;
    });
}

// A chunked page whose last chunk never comes: the connection closes after the first one.
void cutChunked(const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("text/html", [](size_t offset, httplib::DataSink& sink) {
        if (offset > 0) return false;
        sink.write(wholePage.data(), wholePage.size() / 2);
        return true;
    });
}

// Headers at once, then nothing for longer than the client's time-out.
void stallAfterHeaders(const httplib::Request&, httplib::Response& res) {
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

}  // namespace

// What the client makes of a server that misbehaves. Every broken transfer is a failure with
// no usable answer: no status, no body, an error saying why.
TEST(ServerMisbehaviour, EachAnswerTellsTheTruth) {
    testkit::FakeServer site;
    testkit::FakeServer other;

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
        {"closed mid-body (Content-Length)",
         [&] {
             site.route("GET", "/half", cutAfterHalf);
             return HttpRequest::get(site.url() + "/half");
         },
         0, "", true},
        {"closed mid-body (chunked)",
         [&] {
             site.route("GET", "/chunks", cutChunked);
             return HttpRequest::get(site.url() + "/chunks");
         },
         0, "", true},
        {"stall after the headers",
         [&] {
             site.route("GET", "/stall", stallAfterHeaders);
             HttpRequest request = HttpRequest::get(site.url() + "/stall");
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        site.clearRequests();
        other.clearRequests();
        HttpResponse response = fetch(c.arrange());
        EXPECT_EQ(response.status, c.status);
        EXPECT_EQ(response.hasResponse(), c.status != 0);
        EXPECT_EQ(response.failed(), c.failed) << response.error.value_or("");
        EXPECT_EQ(response.body, c.body);
        c.verify();
    }
}
