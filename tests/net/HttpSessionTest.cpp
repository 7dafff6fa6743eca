/*
 * Tests the HTTP session end to end against a local fake server that records every request it
 * receives. Each test sends requests and pumps the event loop until the completion has run. It
 * then checks what the server saw (method, target, body, headers) and what the response reports:
 * status, decoded text, JSON, images, redirects and failures. A response with no answer is told
 * apart from one with a failing status. Completions must run on the main queue and never inside
 * the call that starts the request.
 */
#include "EventLoop.h"
#include "FakeServer.h"
#include "PictureBomb.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/net/http/HttpSession.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <thread>

using net::HttpMethod;
using net::HttpRequest;
using net::HttpResponse;
using net::HttpSession;

namespace {

// Runs one request on `session` and pumps the event loop until its completion ran.
HttpResponse fetch(HttpSession& session, HttpRequest request) {
    // The completion captures `answer` by reference, so the wait must end before returning. If the
    // wait times out, the expectation fails and a default response is returned, so the caller's
    // checks fail instead of reading an empty optional.
    std::optional<HttpResponse> answer;
    session.request(std::move(request), [&](const HttpResponse& response) { answer = response; });
    EXPECT_TRUE(testkit::waitUntil([&] { return answer.has_value(); }));
    return answer.value_or(HttpResponse{});
}

// Routes to the shared default session, which most tests below use.
HttpResponse fetch(HttpRequest request) {
    return fetch(HttpSession::defaultSession(), std::move(request));
}

}  // namespace

TEST(HttpSession, MethodsAndUrlEncodingAsTheServerReceivesThem) {
    testkit::FakeServer server;
    // Worked trace of the expected encoding: '+' becomes %2B, space %20, '&' %26, '=' %3D, '/' %2F
    // and '?' %3F. Each non-ASCII byte is percent-encoded, so space is never sent as '+'.
    const net::Fields parameters = {{"q", "a+b c&d=\xC3\xA9/?"}, {"n", "1"}};
    const std::string encoded = "q=a%2Bb%20c%26d%3D%C3%A9%2F%3F&n=1";
    struct Case {
        HttpMethod method;
        const char* name;
        bool inQuery;
    };
    // GET, HEAD and DELETE carry the parameters in the query; POST, PUT, PATCH and OPTIONS carry
    // them as a form body.
    for (const auto& c : {Case{HttpMethod::Get, "GET", true}, Case{HttpMethod::Head, "HEAD", true},
                          Case{HttpMethod::Delete, "DELETE", true}, Case{HttpMethod::Post, "POST", false},
                          Case{HttpMethod::Put, "PUT", false}, Case{HttpMethod::Patch, "PATCH", false},
                          Case{HttpMethod::Options, "OPTIONS", false}}) {
        SCOPED_TRACE(c.name);
        // Clearing first makes `received[0]` this case's request alone.
        server.clearRequests();
        HttpRequest request = HttpRequest::get(server.url() + "/echo", parameters);
        // Overwriting the method after `get` sends the same parameters through each method's
        // encoding path.
        request.method = c.method;
        HttpResponse response = fetch(request);
        EXPECT_TRUE(response.hasResponse()) << response.error.value_or("");
        auto received = server.requests();
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].method, c.name);
        if (c.inQuery) {
            EXPECT_EQ(received[0].target, "/echo?" + encoded);
            EXPECT_EQ(received[0].body, "");
        } else if (c.method == HttpMethod::Options) {
            EXPECT_EQ(received[0].target, "/echo");  // the fake server does not read OPTIONS bodies
            continue;
        } else {
            EXPECT_EQ(received[0].target, "/echo");
            EXPECT_EQ(received[0].body, encoded);
            EXPECT_EQ(received[0].header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
        }
        // The server decodes the query or form body back to the original value, so this checks the
        // round trip rather than the encoded text.
        EXPECT_EQ(received[0].param("q"), "a+b c&d=\xC3\xA9/?");
    }

    // Parameters join a query the address already has.
    server.clearRequests();
    fetch(HttpRequest::get(server.url() + "/echo?page=2", {{"k", "v w"}}));
    // The existing `page=2` stays first and the parameter is appended after '&', with its space as
    // %20.
    EXPECT_EQ(server.requests().at(0).target, "/echo?page=2&k=v%20w");
}

TEST(HttpSession, JsonEncodingAndHeaders) {
    testkit::FakeServer server;
    HttpRequest request = HttpRequest::postJson(server.url() + "/descriptor/host",
                                                {{"url", "http://h/x?a=1"}, {"step", "1"}, {"data", ""}});
    // Per-request headers are sent alongside the session's default ones, which the checks below
    // also expect.
    request.headers = {{"X-CSRF-TOKEN", "tok"}, {"Referer", "https://www.example.test"}};
    fetch(request);

    HttpRequest fromParameters = HttpRequest::post(server.url() + "/p", {{"a", "1"}, {"b", "x y"}});
    // `post` would form-encode these fields; switching the encoding sends the same fields as a
    // JSON object instead.
    fromParameters.encoding = net::ParameterEncoding::Json;
    fetch(fromParameters);

    auto received = server.requests();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].header("Content-Type"), "application/json");
    EXPECT_EQ(nlohmann::json::parse(received[0].body),
              (nlohmann::json{{"url", "http://h/x?a=1"}, {"step", "1"}, {"data", ""}}));
    EXPECT_EQ(received[0].header("X-CSRF-TOKEN"), "tok");
    EXPECT_EQ(received[0].header("Referer"), "https://www.example.test");
    // `rfind` with position 0 can only match at the start, so this checks a prefix.
    EXPECT_EQ(received[0].header("User-Agent").rfind("Trevanto/", 0), 0u);
    EXPECT_FALSE(received[0].header("Accept-Language").empty());
    EXPECT_EQ(nlohmann::json::parse(received[1].body), (nlohmann::json{{"a", "1"}, {"b", "x y"}}));
}

TEST(HttpSession, ASessionSendsItsOwnDefaultHeaders) {
    testkit::FakeServer server;
    net::SessionConfiguration config = net::SessionConfiguration::standard();
    // The lower-case name replaces the standard User-Agent rather than adding a second one, as the
    // server's single value shows.
    config.setHeader("user-agent", "HostAgent/2.0");
    config.setHeader("X-Extra", "1");
    auto session = std::make_unique<HttpSession>(config);
    HttpRequest request = HttpRequest::get(server.url() + "/ua");
    // A request header overrides the session default of the same name.
    request.headers = {{"X-Extra", "2"}};
    std::optional<HttpResponse> answer;
    session->request(request, [&](const HttpResponse& response) { answer = response; });
    session.reset();  // a released session still completes its requests
    ASSERT_TRUE(testkit::waitUntil([&] { return answer.has_value(); }));
    auto received = server.requests();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].header("User-Agent"), "HostAgent/2.0");
    EXPECT_EQ(received[0].header("X-Extra"), "2");
    // The request's X-Extra replaces the default instead of adding to it, so the sent headers
    // number exactly as many as the defaults.
    EXPECT_EQ(answer->requestHeaders.size(), config.defaultHeaders.size());
}

TEST(HttpSession, TextIsDecodedWithTheDeclaredCharsetElseLatin1) {
    testkit::FakeServer server;
    server.text("GET", "/latin1", "caf\xE9", "text/plain; charset=ISO-8859-1");
    server.text("GET", "/cp1252", "\x80 5", "text/html; charset=windows-1252");
    server.text("GET", "/none", "caf\xE9", "text/plain");
    server.text("GET", "/utf8", "caf\xC3\xA9", "text/html; Charset=\"UTF-8\"");
    server.text("GET", "/unknown", "caf\xE9", "text/html; charset=x-nobody-knows");
    server.text("GET", "/bad-utf8", "caf\xE9!", "text/html; charset=utf-8");
    struct Case {
        const char* path;
        const char* text;
    };
    // Expected texts are UTF-8. A missing or unknown charset falls back to Latin-1. Windows-1252
    // maps 0x80 differently from Latin-1. A byte invalid in declared UTF-8 becomes the replacement
    // character rather than triggering a Latin-1 fallback.
    for (const auto& c : {Case{"/latin1", "caf\xC3\xA9"}, Case{"/cp1252", "\xE2\x82\xAC 5"},
                          Case{"/none", "caf\xC3\xA9"}, Case{"/utf8", "caf\xC3\xA9"},
                          Case{"/unknown", "caf\xC3\xA9"}, Case{"/bad-utf8", "caf\xEF\xBF\xBD!"}}) {
        SCOPED_TRACE(c.path);
        HttpResponse response = fetch(HttpRequest::get(server.url() + c.path));
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.text(), c.text);
    }
}

TEST(HttpSession, JsonAnswersAllowFragments) {
    testkit::FakeServer server;
    // Top-level numbers and strings are parsed as JSON, not only objects and arrays.
    server.text("GET", "/number", "42", "application/json");
    server.text("GET", "/string", "\"x\"", "application/json");
    server.text("GET", "/object", "{\"a\":[1,\"\xC3\xA9\"]}", "application/json");
    server.text("GET", "/broken", "{\"a\":", "application/json");
    server.text("GET", "/empty", "", "application/json");
    EXPECT_EQ(fetch(HttpRequest::get(server.url() + "/number")).json()->integer(), 42);
    EXPECT_EQ(fetch(HttpRequest::get(server.url() + "/string")).json()->string(), "x");
    EXPECT_EQ((*fetch(HttpRequest::get(server.url() + "/object")).json())["a"][1].string(), "\xC3\xA9");
    EXPECT_FALSE(fetch(HttpRequest::get(server.url() + "/broken")).json().has_value());
    // An empty body is still a successful 200; it simply yields no JSON value.
    HttpResponse empty = fetch(HttpRequest::get(server.url() + "/empty"));
    EXPECT_EQ(empty.status, 200);
    EXPECT_FALSE(empty.failed());
    EXPECT_EQ(empty.body, "");
    EXPECT_EQ(empty.text(), "");
    EXPECT_FALSE(empty.json().has_value());
}

TEST(HttpSession, StatusValidationIsToldApartFromNoResponse) {
    testkit::FakeServer server;
    server.text("GET", "/missing", "gone", "text/plain", 404);
    server.text("GET", "/created", "ok", "text/plain", 201);

    HttpRequest validated = HttpRequest::get(server.url() + "/missing");
    // Validation makes a non-success status count as failure while keeping the status and body
    // readable.
    validated.validateStatus = true;
    HttpResponse response = fetch(validated);
    EXPECT_TRUE(response.hasResponse());
    EXPECT_TRUE(response.failed());
    EXPECT_EQ(response.status, 404);
    EXPECT_EQ(response.text(), "gone");

    // Without validation, a 404 is only a status and not a failure.
    response = fetch(HttpRequest::get(server.url() + "/missing"));
    EXPECT_EQ(response.status, 404);
    EXPECT_FALSE(response.failed());

    validated.url = server.url() + "/created";
    // A 201 passes validation, so the accepted statuses are not limited to 200.
    EXPECT_FALSE(fetch(validated).failed());

    std::string closed;
    {
        // The server is destroyed when the block ends, so nothing listens at this address. The
        // request gets no response, status stays 0, and `requestUrl` still records the address.
        testkit::FakeServer gone;
        closed = gone.url() + "/x";
    }
    response = fetch(HttpRequest::get(closed));
    EXPECT_FALSE(response.hasResponse());
    EXPECT_TRUE(response.failed());
    EXPECT_EQ(response.status, 0);
    EXPECT_EQ(response.requestUrl, closed);
}

TEST(HttpSession, AddressesThatCannotBeFormedFailWithoutResponseAndNeverInline) {
    // Cases: a raw space, raw non-ASCII bytes, a bad percent escape, no scheme, a relative path, a
    // non-HTTP scheme, and an empty address.
    for (const std::string& address :
         {std::string("http://127.0.0.1:1/a b"), std::string("http://127.0.0.1:1/caf\xC3\xA9"),
          std::string("http://127.0.0.1:1/%zz"), std::string("not an address"), std::string("/relative/path"),
          std::string("ftp://127.0.0.1/file"), std::string("")}) {
        SCOPED_TRACE(address);
        std::optional<HttpResponse> answer;
        HttpSession::defaultSession().get(address, [&](const HttpResponse& response) { answer = response; });
        // The failure is known at once, yet the completion must not run inside `get`; it arrives
        // later from the event loop.
        EXPECT_FALSE(answer.has_value());
        ASSERT_TRUE(testkit::waitUntil([&] { return answer.has_value(); }));
        EXPECT_TRUE(answer->failed());
        EXPECT_FALSE(answer->hasResponse());
    }
}

// The completion that takes the response itself gets what `request` answers: a large body
// with its length announced comes whole, on the main queue; an address that cannot be formed
// fails without response, never inside the call.
TEST(HttpSession, ACompletionTakingTheResponseGetsTheWholeAnswer) {
    testkit::FakeServer server;
    // 3,145,745 bytes, not a multiple of 4096. Each 4096th byte gets a letter cycling through the
    // alphabet (offset 4096 gets 'b'; offset 26 × 4096 wraps to 'a'), so a dropped or reordered
    // chunk fails the comparison.
    std::string large(3 * 1024 * 1024 + 17, 'x');
    for (std::size_t i = 0; i < large.size(); i += 4096) large[i] = static_cast<char>('a' + i / 4096 % 26);
    server.text("GET", "/month", large);
    const auto take = [](const std::string& address) {
        std::optional<HttpResponse> answer;
        bool onMain = false;
        // This completion takes the response by value and moves it into `answer`.
        HttpSession::defaultSession().requestTaking(HttpRequest::get(address), [&](HttpResponse response) {
            onMain = dispatch::isMainThread();
            answer = std::move(response);
        });
        EXPECT_FALSE(answer.has_value());
        EXPECT_TRUE(testkit::waitUntil([&] { return answer.has_value(); }));
        EXPECT_TRUE(onMain);
        return answer.value_or(HttpResponse{});
    };
    const HttpResponse whole = take(server.url() + "/month");
    EXPECT_EQ(whole.status, 200);
    EXPECT_FALSE(whole.failed());
    EXPECT_EQ(whole.body.size(), large.size());
    // `==` rather than EXPECT_EQ avoids printing three megabytes on failure.
    EXPECT_TRUE(whole.body == large);
    const HttpResponse unformed = take("http://127.0.0.1:1/a b");
    EXPECT_TRUE(unformed.failed());
    EXPECT_FALSE(unformed.hasResponse());
}

TEST(HttpSession, CompletionsRunOnTheMainQueueWhicheverThreadStarts) {
    testkit::FakeServer server;
    server.text("GET", "/page", "ok");
    std::optional<bool> onMain;
    // The worker thread starts the request and has ended before the loop is pumped, yet the
    // completion must still run on the main thread.
    std::thread worker([&] {
        HttpSession::defaultSession().get(server.url() + "/page", [&](const HttpResponse& response) {
            EXPECT_EQ(response.text(), "ok");
            onMain = dispatch::isMainThread();
        });
    });
    worker.join();
    ASSERT_TRUE(testkit::waitUntil([&] { return onMain.has_value(); }));
    EXPECT_TRUE(*onMain);
}

// Every kind of picture the site, the metadata services and the demo world serve decodes with
// its colours (JPEG and PNG, whatever their pixel layout); other formats are not decoded, nor an
// interlaced PNG past the picture bound (its passes need the whole picture to scale it).
TEST(HttpSession, ImageAnswersDecode) {
    // Serialises a QImage into the byte string the fake server serves.
    auto encoded = [](const QImage& image, const char* format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(image.save(&buffer, format)) << format;
        return bytes.toStdString();
    };
    auto filled = [](QSize size, QImage::Format format, QColor colour) {
        QImage image(size, format);
        image.fill(colour);
        return image;
    };
    // `seeThrough` has alpha 128, so the alpha channel is checked to survive decoding.
    const QColor red(Qt::red), grey(100, 100, 100), green(10, 200, 30), seeThrough(0, 0, 255, 128);
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<QSize> size;  // nullopt: not decoded
        QColor colour = Qt::black;
        // With the default tolerance of 0, colours must match exactly. The JPEG cases allow 8 and
        // 3 because JPEG is lossy, and the 16-bit PNG allows 1 for rounding down to 8 bits.
        int tolerance = 0;
    };
    const Case cases[] = {
        {"PNG", encoded(filled({3, 2}, QImage::Format_RGB32, red), "PNG"), QSize(3, 2), red},
        {"PNG with alpha", encoded(filled({4, 4}, QImage::Format_ARGB32, seeThrough), "PNG"), QSize(4, 4), seeThrough},
        {"PNG with a palette",
         encoded(filled({5, 3}, QImage::Format_RGB32, red).convertToFormat(QImage::Format_Indexed8), "PNG"), QSize(5, 3), red},
        {"grey PNG", encoded(filled({4, 4}, QImage::Format_Grayscale8, grey), "PNG"), QSize(4, 4), grey},
        {"PNG of 16 bits a sample", encoded(filled({4, 4}, QImage::Format_RGBA64, green), "PNG"), QSize(4, 4), green, 1},
        {"interlaced PNG", testkit::blackPng(37, 23, true), QSize(37, 23), Qt::black},
        {"JPEG", encoded(filled({16, 16}, QImage::Format_RGB32, red), "JPEG"), QSize(16, 16), red, 8},
        {"grey JPEG", encoded(filled({16, 16}, QImage::Format_Grayscale8, grey), "JPEG"), QSize(16, 16), grey, 3},
        {"BMP", encoded(filled({4, 4}, QImage::Format_RGB32, red), "BMP"), std::nullopt},
        {"interlaced PNG of 5,700 x 5,700", testkit::blackPng(5700, 5700, true), std::nullopt},
        {"HTML", "<html></html>", std::nullopt},
    };
    testkit::FakeServer server;
    int count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = "/picture-" + std::to_string(++count);
        // Every picture is served as image/png, including the JPEG, BMP and HTML cases. Whether it
        // decodes therefore follows the bytes, not the declared content type.
        server.text("GET", path, c.bytes, "image/png");
        const QImage image = fetch(HttpRequest::get(server.url() + path)).image();
        // A null image is expected exactly when the case has no size.
        ASSERT_EQ(image.isNull(), !c.size);
        if (!c.size) continue;
        EXPECT_EQ(image.size(), *c.size);
        // Checks the first and last pixels, so a partly decoded picture is caught.
        for (const QPoint at : {QPoint(0, 0), QPoint(c.size->width() - 1, c.size->height() - 1)}) {
            const QColor colour = image.pixelColor(at);
            EXPECT_NEAR(colour.red(), c.colour.red(), c.tolerance);
            EXPECT_NEAR(colour.green(), c.colour.green(), c.tolerance);
            EXPECT_NEAR(colour.blue(), c.colour.blue(), c.tolerance);
            EXPECT_NEAR(colour.alpha(), c.colour.alpha(), c.tolerance);
        }
    }
}

TEST(HttpSession, RedirectsAreFollowedToTheFinalAddress) {
    testkit::FakeServer server;
    server.redirect("/old", server.url() + "/new");
    server.text("GET", "/new", "here");
    HttpResponse response = fetch(HttpRequest::get(server.url() + "/old"));
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.text(), "here");
    // `url` is the final address after redirects, while `requestUrl` keeps the address asked for.
    EXPECT_EQ(response.url, server.url() + "/new");
    EXPECT_EQ(response.requestUrl, server.url() + "/old");
}

TEST(HttpSession, RedirectedPostsBecomeGetsExceptOn307) {
    testkit::FakeServer server;
    // These handlers answer with a relative Location, which the session resolves against the
    // server.
    server.route("POST", "/form", [&](const httplib::Request&, httplib::Response& res) {
        res.status = 302;
        res.set_header("Location", "/done");
    });
    server.route("POST", "/keep", [&](const httplib::Request&, httplib::Response& res) {
        res.status = 307;
        res.set_header("Location", "/kept");
    });
    server.text("GET", "/done", "done");
    server.text("POST", "/kept", "kept");
    EXPECT_EQ(fetch(HttpRequest::post(server.url() + "/form", {{"a", "1"}})).text(), "done");
    EXPECT_EQ(fetch(HttpRequest::post(server.url() + "/keep", {{"a", "1"}})).text(), "kept");
    auto done = server.requestsTo("/done");
    auto kept = server.requestsTo("/kept");
    ASSERT_EQ(done.size(), 1u);
    ASSERT_EQ(kept.size(), 1u);
    // After the 302 the follow-up is a GET with no body; after the 307 the method and form body
    // are kept.
    EXPECT_EQ(done[0].method, "GET");
    EXPECT_EQ(done[0].body, "");
    EXPECT_EQ(kept[0].method, "POST");
    EXPECT_EQ(kept[0].body, "a=1");
}

TEST(HttpSession, ARedirectLoopEndsWithoutResponse) {
    testkit::FakeServer server;
    server.redirect("/loop", "/loop");
    HttpResponse response = fetch(HttpRequest::get(server.url() + "/loop"));
    EXPECT_FALSE(response.hasResponse());
    EXPECT_TRUE(response.failed());
    // 17 requests reach the server: the first plus 16 followed redirects before the session gives
    // up.
    EXPECT_EQ(server.requests().size(), 17u);
}

TEST(HttpSession, ATimeOutIsNoResponse) {
    testkit::FakeServer server;
    server.route("GET", "/slow", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        res.set_content("late", "text/plain");
    });
    HttpRequest request = HttpRequest::get(server.url() + "/slow");
    // The handler sleeps 400 ms against a 100 ms timeout, so the request gives up long before the
    // late answer.
    request.timeout = std::chrono::milliseconds(100);
    HttpResponse response = fetch(request);
    EXPECT_FALSE(response.hasResponse());
    EXPECT_TRUE(response.failed());
}
