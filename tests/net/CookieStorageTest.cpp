#include "EventLoop.h"
#include "FakeServer.h"
#include "platform/net/CookieStorage.h"
#include "platform/net/HttpSession.h"
#include "platform/net/UrlSession.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>

using net::CookieStorage;
using net::HttpRequest;
using net::HttpResponse;
using net::HttpSession;

namespace {

// Every test process shares one cookie storage and all fakes live on 127.0.0.1, so each test
// uses cookie names of its own.
HttpResponse fetch(HttpSession& session, const std::string& url) {
    std::optional<HttpResponse> answer;
    session.get(url, [&](const HttpResponse& response) { answer = response; });
    EXPECT_TRUE(testkit::waitUntil([&] { return answer.has_value(); }));
    return answer.value_or(HttpResponse{});
}

void fetchOnUrlSession(const std::string& url) {
    std::atomic<bool> done{false};
    net::UrlSession::shared().get(url, [&](const HttpResponse&) { done = true; });
    EXPECT_TRUE(testkit::waitUntil([&] { return done.load(); }));
}

void setCookies(testkit::FakeServer& server, const std::string& path, std::vector<std::string> cookies) {
    server.route("GET", path, [cookies](const httplib::Request&, httplib::Response& res) {
        for (const auto& cookie : cookies) res.set_header("Set-Cookie", cookie);
        res.set_content("ok", "text/plain");
    });
}

bool sends(const testkit::RecordedRequest& request, const std::string& pair) {
    return request.header("Cookie").find(pair) != std::string::npos;
}

}  // namespace

TEST(CookieStorage, CookiesOfOneAnswerGoWithTheNextRequestOfBothSessions) {
    testkit::FakeServer server;
    setCookies(server, "/login", {"sid1=abc; Path=/", "theme1=dark"});
    setCookies(server, "/elsewhere", {"fromurl1=1; Path=/"});
    HttpSession& session = HttpSession::defaultSession();

    HttpResponse login = fetch(session, server.url() + "/login");
    EXPECT_NE(login.header("Set-Cookie").find("sid1=abc"), std::string::npos);
    fetch(session, server.url() + "/next");
    fetchOnUrlSession(server.url() + "/redirect-path");
    fetchOnUrlSession(server.url() + "/elsewhere");
    fetch(session, server.url() + "/after");

    auto next = server.requestsTo("/next");
    auto redirect = server.requestsTo("/redirect-path");
    auto after = server.requestsTo("/after");
    ASSERT_EQ(next.size(), 1u);
    ASSERT_EQ(redirect.size(), 1u);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_TRUE(sends(next[0], "sid1=abc"));
    EXPECT_TRUE(sends(next[0], "theme1=dark"));
    EXPECT_TRUE(sends(redirect[0], "sid1=abc"));
    EXPECT_TRUE(sends(after[0], "fromurl1=1"));

    QUrl site(QString::fromStdString(server.url() + "/"));
    bool stored = false;
    for (const auto& cookie : CookieStorage::shared().cookiesForUrl(site)) {
        if (cookie.name() == "sid1") stored = cookie.value() == "abc";
    }
    EXPECT_TRUE(stored);
}

TEST(CookieStorage, SessionsCanKeepCookiesToThemselves) {
    testkit::FakeServer server;
    setCookies(server, "/set", {"private2=1"});
    fetch(HttpSession::defaultSession(), server.url() + "/set");

    net::SessionConfiguration quiet = net::SessionConfiguration::standard();
    quiet.sendCookies = false;
    quiet.cookieAcceptPolicy = net::CookieAcceptPolicy::Never;
    HttpSession session(quiet);
    setCookies(server, "/set-refused", {"refused2=1"});
    fetch(session, server.url() + "/quiet");
    fetch(session, server.url() + "/set-refused");
    fetch(HttpSession::defaultSession(), server.url() + "/loud");

    EXPECT_FALSE(sends(server.requestsTo("/quiet").at(0), "private2=1"));
    EXPECT_TRUE(sends(server.requestsTo("/loud").at(0), "private2=1"));
    EXPECT_FALSE(sends(server.requestsTo("/loud").at(0), "refused2=1"));
}

TEST(CookieStorage, CookiesFromAnswerHeadersForTheAddressAskedFor) {
    QUrl url("https://www.example.test/series/pending");
    net::Fields headers = {{"Content-Type", "text/html"},
                           {"Set-Cookie", "a=1; Path=/; HttpOnly\nb=2; Secure; Expires=Wed, 01 Jan 2042 10:00:00 GMT"},
                           {"set-cookie", "c=3; Domain=.example.test"}};
    auto cookies = CookieStorage::cookiesFromHeaders(headers, url);
    ASSERT_EQ(cookies.size(), 3);
    EXPECT_EQ(cookies[0].name(), "a");
    EXPECT_EQ(cookies[0].domain(), "www.example.test");
    EXPECT_EQ(cookies[0].path(), "/");
    EXPECT_EQ(cookies[1].path(), "/series");
    EXPECT_EQ(cookies[2].domain(), ".example.test");

    auto a = CookieStorage::properties(cookies[0]);
    EXPECT_EQ(a["Name"], "a");
    EXPECT_EQ(a["Value"], "1");
    EXPECT_EQ(a["Domain"], "www.example.test");
    EXPECT_EQ(a["Path"], "/");
    EXPECT_EQ(a["HttpOnly"], "TRUE");
    EXPECT_FALSE(a.contains("Expires"));
    auto b = CookieStorage::properties(cookies[1]);
    EXPECT_EQ(b["Secure"], "TRUE");
    EXPECT_EQ(b["Expires"], "2042-01-01T10:00:00Z");

    EXPECT_TRUE(CookieStorage::cookiesFromHeaders({{"Content-Type", "text/html"}}, url).isEmpty());
}

TEST(CookieStorage, StoreListAndDelete) {
    CookieStorage& storage = CookieStorage::shared();
    QUrl url("https://www.store-test.example/login");
    auto cookies = CookieStorage::cookiesFromHeaders({{"Set-Cookie", "s3=1; Path=/"}, {"Set-Cookie", "t3=2"}}, url);
    EXPECT_TRUE(storage.setCookies(cookies, url));
    EXPECT_EQ(storage.cookiesForUrl(QUrl("https://www.store-test.example/")).size(), 2);
    EXPECT_EQ(storage.cookiesForUrl(QUrl("https://other.example/")).size(), 0);

    // A cookie for another domain than the answer's address is refused.
    QUrl foreign("https://www.store-test.example/");
    EXPECT_FALSE(storage.setCookies(CookieStorage::cookiesFromHeaders({{"Set-Cookie", "x3=1; Domain=evil.example"}},
                                                                      foreign),
                                    foreign));

    for (const auto& cookie : storage.cookiesForUrl(QUrl("https://www.store-test.example/"))) {
        EXPECT_TRUE(storage.deleteCookie(cookie));
    }
    EXPECT_TRUE(storage.cookiesForUrl(QUrl("https://www.store-test.example/")).isEmpty());
    for (const auto& cookie : storage.cookies()) EXPECT_NE(cookie.domain(), "www.store-test.example");
}
