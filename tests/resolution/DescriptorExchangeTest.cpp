// The descriptor exchange against the fake service and a fake video host on 127.0.0.1.

#include "EventLoop.h"
#include "FakeDescriptorService.h"
#include "FakeJsonService.h"
#include "FakeVideoHost.h"
#include "platform/net/cookies/CookieStorage.h"
#include "playback/resolution/AddressPolicy.h"
#include "playback/resolution/DescriptorExchange.h"
#include "playback/resolution/StreamResult.h"

#include <gtest/gtest.h>

#include <QNetworkCookie>

using namespace std::chrono_literals;
using testkit::FakeDescriptorService;
using nlohmann::json;
using Reply = FakeDescriptorService::Reply;

namespace {

// Filled in by the exchange's callbacks. `calls` counts completions so that run can require
// exactly one. `sessions` holds every session passed to the keep callback, so a test can read each
// session's configuration after the exchange ends.
struct Outcome {
    bool finished = false;
    int calls = 0;
    bool failed = false;
    std::optional<Json> result;
    std::vector<std::shared_ptr<net::HttpSession>> sessions;
};

}  // namespace

class DescriptorExchange : public ::testing::Test {
protected:
    // The fake service is one shared instance, so each test clears its scripts and recorded steps
    // first; otherwise steps posted by an earlier test would be counted here.
    void SetUp() override {
        service = &FakeDescriptorService::shared();
        service->reset();
    }

    // Runs an exchange under the policy of the service's address, or under `policy`.
    Outcome run(const std::string& hostName, const std::string& url,
                const std::optional<resolution::AddressPolicy>& policy = std::nullopt) {
        // Both callbacks share ownership of the outcome, so it stays valid even if a callback runs
        // late; run returns a copy of it at the end.
        auto outcome = std::make_shared<Outcome>();
        auto keep = [outcome](std::shared_ptr<net::HttpSession> s) { outcome->sessions.push_back(s); };
        auto done = [outcome](bool failed, std::optional<Json> result) {
            ++outcome->calls;
            outcome->finished = true;
            outcome->failed = failed;
            outcome->result = std::move(result);
        };
        if (policy) resolution::requestDescriptor(hostName, url, *policy, keep, done);
        else resolution::requestDescriptor(hostName, url, keep, done);
        // Waits up to 20 s for the done callback. On a timeout the failure is recorded, but run
        // still returns whatever the outcome holds.
        EXPECT_TRUE(testkit::waitUntil([&] { return outcome->finished; }, 20s));
        // The loop keeps running 20 ms past completion, so a second, late done callback would
        // still be caught by the count check below.
        testkit::pumpFor(20ms);
        // Zero calls means the wait timed out; two calls means done fired twice.
        EXPECT_EQ(outcome->calls, 1);
        return *outcome;
    }

    // The "data" the client posted as step `n` (1-based) for `hostName`.
    std::string posted(const std::string& hostName, std::size_t n, const char* member = "data") {
        auto steps = service->steps(hostName);
        // Steps are 1-based, so step n is steps[n-1]. A missing step, a body that is not an
        // object, or a missing member all give "<missing>". The calling test's expectation then
        // fails instead of indexing out of range.
        if (steps.size() < n || !steps[n - 1].body.is_object()) return "<missing>";
        return steps[n - 1].body.value(member, std::string("<missing>"));
    }

    // Points at the process-wide instance from shared(); the fixture does not own it.
    FakeDescriptorService* service = nullptr;
    testkit::FakeVideoHost host;
};

TEST_F(DescriptorExchange, ThreeStepsWithRegexCutAndHeaders) {
    // One scripted reply answers each posted step. Step 1 gets a GET to page abc, cut by the
    // pattern "<html><body>". Step 2 gets a JSON-encoded POST to /echo. Step 3 gets the result,
    // which carries a stream header.
    service->script("openload",
                    {{FakeDescriptorService::instruction(host.page("abc"), "GET",
                                                         {{"Referer", "https://site.test/"}, {"User-Agent", "UA-Test/1"}},
                                                         json::object(), "URL", std::string("<html><body>"))},
                     {FakeDescriptorService::instruction(host.url() + "/echo", "POST", {{"X-Token", "t1"}},
                                                         {{"id", "42"}}, "JSON")},
                     {FakeDescriptorService::result(host.protectedStream("abc"),
                                                    {{"X-Stream-Key", testkit::FakeVideoHost::streamKey}})}});
    auto outcome = run("openload", host.page("start"));

    ASSERT_FALSE(outcome.failed);
    ASSERT_TRUE(outcome.result);
    EXPECT_EQ(resolution::streamAddress(*outcome.result), host.protectedStream("abc"));
    EXPECT_EQ(resolution::streamHeaders(*outcome.result),
              (resolution::HeaderMap{{"X-Stream-Key", testkit::FakeVideoHost::streamKey}}));

    auto steps = service->steps("openload");
    ASSERT_EQ(steps.size(), 3u);
    // Step 1 carries the start address, the step number as the string "1", and empty data, because
    // nothing has been fetched yet.
    EXPECT_EQ(steps[0].body, (json{{"url", host.page("start")}, {"step", "1"}, {"data", ""}}));
    EXPECT_EQ(steps[0].contentType, "application/json");
    // Step 2's data is only the prefix that matched the pattern, not the whole page.
    EXPECT_EQ(steps[1].body, (json{{"url", host.page("abc")}, {"step", "2"}, {"data", "<html><body>"}}));
    // Step 3 names the second instruction's address, not the host page.
    EXPECT_EQ(posted("openload", 3, "url"), host.url() + "/echo");
    EXPECT_EQ(posted("openload", 3, "step"), "3");
    // /echo answers with a JSON description of the request it received. That text arrives as step
    // 3's data and is parsed here.
    auto echoed = json::parse(posted("openload", 3));
    EXPECT_EQ(echoed["method"], "POST");
    EXPECT_EQ(echoed["contentType"], "application/json");
    // The body is itself JSON text, the params {"id":"42"}, because the instruction's encoding was
    // "JSON".
    EXPECT_EQ(json::parse(echoed["body"].get<std::string>()), (json{{"id", "42"}}));
    EXPECT_EQ(echoed["token"], "t1");

    // The instructed Referer and User-Agent reached the video host on its single request for
    // /page/abc.
    auto pageRequests = host.server().requestsTo("/page/abc");
    ASSERT_EQ(pageRequests.size(), 1u);
    EXPECT_EQ(pageRequests[0].header("Referer"), "https://site.test/");
    EXPECT_EQ(pageRequests[0].header("User-Agent"), "UA-Test/1");
    // One session per instructed request; the first took the service's user agent.
    ASSERT_EQ(outcome.sessions.size(), 2u);
    // The first instruction's User-Agent header configured that session. The second instruction
    // gave none, so its session keeps the standard agent, and the echo confirms that agent was the
    // one sent.
    EXPECT_EQ(outcome.sessions[0]->configuration().header("User-Agent"), "UA-Test/1");
    EXPECT_EQ(outcome.sessions[1]->configuration().header("User-Agent"),
              net::SessionConfiguration::standard().header("User-Agent"));
    EXPECT_EQ(echoed["userAgent"], net::SessionConfiguration::standard().header("User-Agent"));
}

// Unknown and lower-case method names ("get", "TRACE") are sent as GET. GET and DELETE carry the
// params in the query. POST, PUT, OPTIONS and PATCH carry them in the body, form-encoded unless
// the encoding is exactly "JSON"; lower-case "json" still gives form encoding.
TEST_F(DescriptorExchange, EachMethodAndEncoding) {
    struct Case {
        const char* method;
        const char* encoding;
        const char* seenMethod;
        const char* query;
        const char* body;
        const char* contentType;
    };
    const Case cases[] = {
        {"GET", "URL", "GET", "n=&q=a%20b", "", ""},
        {"get", "URL", "GET", "n=&q=a%20b", "", ""},
        {"TRACE", "URL", "GET", "n=&q=a%20b", "", ""},
        {"DELETE", "URL", "DELETE", "n=&q=a%20b", "", ""},
        {"POST", "URL", "POST", "", "n=&q=a%20b", "application/x-www-form-urlencoded; charset=utf-8"},
        {"POST", "json", "POST", "", "n=&q=a%20b", "application/x-www-form-urlencoded; charset=utf-8"},
        {"PUT", "URL", "PUT", "", "n=&q=a%20b", "application/x-www-form-urlencoded; charset=utf-8"},
        // (The fake server does not read the body of an OPTIONS request.)
        {"OPTIONS", "URL", "OPTIONS", "", nullptr, "application/x-www-form-urlencoded; charset=utf-8"},
        {"POST", "JSON", "POST", "", R"({"n":"","q":"a b"})", "application/json"},
        {"PATCH", "JSON", "PATCH", "", R"({"n":"","q":"a b"})", "application/json"},
    };
    for (const auto& c : cases) {
        // Both recorders are cleared for each case, so step 2 and the echoed request belong to
        // this case only.
        service->reset();
        host.server().clearRequests();
        // The params {"q":"a b","n":1} give "n=&q=a%20b": the number becomes an empty value, n is
        // sorted before q, and the space is percent-encoded.
        service->script("h", {{FakeDescriptorService::instruction(host.url() + "/echo", c.method, json::object(),
                                                                  {{"q", "a b"}, {"n", 1}}, c.encoding)},
                              {FakeDescriptorService::result("https://cdn.test/v.mp4")}});
        auto outcome = run("h", host.page("x"));
        ASSERT_FALSE(outcome.failed) << c.method << " " << c.encoding;
        // Parsing with exceptions off turns bad text into a discarded value; is_object then fails
        // with the method named.
        auto echoed = json::parse(posted("h", 2), nullptr, false);
        ASSERT_TRUE(echoed.is_object()) << c.method;
        EXPECT_EQ(echoed["method"], c.seenMethod) << c.method << " " << c.encoding;
        EXPECT_EQ(echoed["query"], c.query) << c.method << " " << c.encoding;
        // A null body in the table skips the body check.
        if (c.body) {
            EXPECT_EQ(echoed["body"], c.body) << c.method << " " << c.encoding;
        }
        EXPECT_EQ(echoed["contentType"], c.contentType) << c.method << " " << c.encoding;
    }
    // HEAD: the answer has no body, so the next step's data is empty.
    service->reset();
    service->script("h", {{FakeDescriptorService::instruction(host.url() + "/echo", "HEAD")},
                          {FakeDescriptorService::result("https://cdn.test/v.mp4")}});
    ASSERT_FALSE(run("h", host.page("x")).failed);
    EXPECT_EQ(posted("h", 2), "");
    // The last /echo request shows that HEAD itself was sent, not a substitute method.
    ASSERT_FALSE(host.server().requestsTo("/echo").empty());
    EXPECT_EQ(host.server().requestsTo("/echo").back().method, "HEAD");
}

TEST_F(DescriptorExchange, InstructedRedirectsOfOneAndTwoHops) {
    // Within the size limit the answer goes on.
    service->script("h", {{FakeDescriptorService::instruction(host.url() + "/big/15", "GET", json::object(),
                                                              json::object(), "URL", std::string("x{3}"))},
                          {FakeDescriptorService::result("https://cdn.test/v.mp4")}});
    ASSERT_FALSE(run("h", host.page("x")).failed);
    EXPECT_EQ(posted("h", 2), "xxx");
    // Per the test name, /go/r1 redirects once and /hop1/r1 twice; both end at the page that names
    // stream r1.
    for (const char* path : {"/go/r1", "/hop1/r1"}) {
        service->reset();
        service->script("h", {{FakeDescriptorService::instruction(host.url() + path)},
                              {FakeDescriptorService::result("https://cdn.test/v.mp4")}});
        ASSERT_FALSE(run("h", host.page("x")).failed) << path;
        // The answer of the page at the end; the next step names the address instructed.
        EXPECT_NE(posted("h", 2).find(host.stream("r1")), std::string::npos) << path;
        // The url member of step 2 is the address that was instructed, not the final address after
        // the redirects.
        EXPECT_EQ(posted("h", 2, "url"), host.url() + path);
    }
}

TEST_F(DescriptorExchange, CookiesOfTheExchangeStayInIt) {
    // A cookie of the site session for the same host name: it must not go to the video host.
    QUrl hostUrl(QString::fromStdString(host.url()));
    // A cookie in the shared site storage, scoped to the video host's own host name and path "/".
    QNetworkCookie siteCookie("trevanto_session", "secret-session");
    siteCookie.setDomain(hostUrl.host());
    siteCookie.setPath("/");
    // setCookies must accept the cookie; otherwise the checks below would prove nothing.
    ASSERT_TRUE(net::CookieStorage::shared().setCookies({siteCookie}, hostUrl));

    service->script("h", {{FakeDescriptorService::instruction(host.url() + "/cookie/set")},
                          {FakeDescriptorService::instruction(host.url() + "/cookie/check")},
                          {FakeDescriptorService::instruction(host.url() + "/echo")},
                          {FakeDescriptorService::result("https://cdn.test/v.mp4")}});
    auto outcome = run("h", host.page("x"));
    ASSERT_FALSE(outcome.failed);
    // /cookie/set stored a cookie and /cookie/check then saw it, so cookies carry across the
    // instructed requests of one exchange.
    EXPECT_EQ(posted("h", 3), "cookie ok");
    auto echoed = json::parse(posted("h", 4));
    // The echo shows the host's own cookie, matching FakeVideoHost::cookieValue, as the Cookie
    // header. The site cookie stored for the same host is not in it.
    EXPECT_EQ(echoed["cookie"], std::string("hostsession=") + testkit::FakeVideoHost::cookieValue);

    // No cookie named hostsession reached the shared storage after the exchange.
    bool leaked = false;
    for (const auto& cookie : net::CookieStorage::shared().cookies()) {
        if (cookie.name() == "hostsession") leaked = true;
    }
    EXPECT_FALSE(leaked);
    // The site cookie is deleted so later tests start without it.
    EXPECT_TRUE(net::CookieStorage::shared().deleteCookie(siteCookie));

    // A new exchange starts without them.
    service->reset();
    service->script("h", {{FakeDescriptorService::instruction(host.url() + "/cookie/check")},
                          {FakeDescriptorService::result("https://cdn.test/v.mp4")}});
    // The check fails this exchange, because the cookie set in the earlier exchange is not carried
    // into this one.
    EXPECT_TRUE(run("h", host.page("x")).failed);
}

// Each case scripts only the reply to step 1. Every case must fail without a result, after exactly
// one posted step. "unknown step" scripts nothing at all.
TEST_F(DescriptorExchange, Failures) {
    testkit::FakeServer closed;
    const std::string closedUrl = closed.url();
    struct Case {
        const char* what;
        std::vector<Reply> script;
        std::size_t stepsPosted;
    };
    std::vector<Case> cases{
        {"service answers 500", {{FakeDescriptorService::result("u"), 500}}, 1},
        {"reply is not JSON", {{json(), 200, std::string("<html>oops</html>")}}, 1},
        {"reply has neither result nor descriptors", {{json{{"status", "ok"}}}}, 1},
        {"result nested 100,000 deep", {{json(), 200, R"({"result":)" + std::string(100000, '[')}}, 1},
        {"descriptors nested 1,000,000 deep",
         {{json(), 200, R"({"descriptors":)" + std::string(1000000, '[') + std::string(1000000, ']') + "}"}},
         1},
        {"instruction without httpParams",
         {{json{{"descriptors",
                 {{"httpURL", host.page("x")}, {"httpMethod", "GET"}, {"httpAditionalHeaders", json::object()},
                  {"encoding", "URL"}}}}}},
         1},
        {"instructed request answers 404", {{FakeDescriptorService::instruction(host.url() + "/status/404")}}, 1},
        {"instructed request answers 201", {{FakeDescriptorService::instruction(host.url() + "/status/201")}}, 1},
        {"instructed address is not an address", {{FakeDescriptorService::instruction("http://bad host/x")}}, 1},
        {"unknown step", {}, 1},
        {"service reply larger than 16 MiB", {{json(), 200, std::string(17 * 1024 * 1024, ' ') + "{}"}}, 1},
        {"instructed answer larger than 16 MiB", {{FakeDescriptorService::instruction(host.url() + "/big/17")}}, 1},
    };
    for (const auto& c : cases) {
        service->reset();
        service->script("h", c.script);
        auto outcome = run("h", host.page("x"));
        EXPECT_TRUE(outcome.failed) << c.what;
        EXPECT_FALSE(outcome.result) << c.what;
        EXPECT_EQ(service->steps("h").size(), c.stepsPosted) << c.what;
    }
}

TEST_F(DescriptorExchange, StopsAfterFiftySteps) {
    // Every step is answered with another instruction, so no result ever arrives.
    service->handle("h", [&](const FakeDescriptorService::Step&) {
        return Reply{FakeDescriptorService::instruction(host.url() + "/echo")};
    });
    auto outcome = run("h", host.page("x"));
    EXPECT_TRUE(outcome.failed);
    // The exchange stops after the 50th posted step and does not carry out that step's
    // instruction, which leaves 49 requests to /echo.
    EXPECT_EQ(service->steps("h").size(), 50u);
    EXPECT_EQ(host.server().requestsTo("/echo").size(), 49u);
}

TEST_F(DescriptorExchange, ServiceAddressesThatCannotServe) {
    // The service address is saved so it can be restored afterwards; the following tests need the
    // fake service again.
    const std::string saved = service->url();
    for (const std::string& address : {std::string("ftp://127.0.0.1:1"), std::string("http://127.0.0.1:1")}) {
        // Both addresses must fail the exchange: the ftp scheme is not accepted for the endpoint,
        // and the http address is not where the fake service listens.
        testkit::setSetting("TREVANTO_DESCRIPTOR_URL", address);
        auto outcome = run("h", host.page("x"));
        EXPECT_TRUE(outcome.failed) << address;
    }
    testkit::setSetting("TREVANTO_DESCRIPTOR_URL", saved);
    // A host name a path cannot carry as a segment.
    EXPECT_TRUE(run("..", host.page("x")).failed);
    EXPECT_TRUE(service->steps("..").empty());
    // Any other host name arrives as it is stored.
    service->script("open load/2", {{FakeDescriptorService::result("https://cdn.test/v.mp4")}});
    EXPECT_FALSE(run("open load/2", host.page("x")).failed);
}

TEST_F(DescriptorExchange, StreamAddressObeysTheAddressRule) {
    // As under a service on a remote address: the fake service itself is on 127.0.0.1.
    const auto remote = resolution::AddressPolicy::forService("https://api.example.net:5000");
    struct Case {
        std::string stream;
        bool allowed;
    };
    const Case cases[] = {
        {"http://127.0.0.1:" + std::to_string(host.server().port()) + "/v.mp4", false},
        {"http://169.254.169.254/latest/meta-data/", false},
        {"http://[::1]:8080/v.mp4", false},
        {"http://localhost/v.mp4", false},
        {"http://192.168.1.20/v.mp4", false},
        {"https://93.184.216.34/v.mp4", true},
    };
    for (const auto& c : cases) {
        service->reset();
        service->script("h", {{FakeDescriptorService::result(c.stream)}});
        auto outcome = run("h", host.page("x"), remote);
        EXPECT_EQ(outcome.failed, !c.allowed) << c.stream;
        EXPECT_EQ(outcome.result.has_value(), c.allowed) << c.stream;
        if (outcome.result) {
            EXPECT_EQ(resolution::streamAddress(*outcome.result), c.stream);
        }
    }
    // A service on a local address may hand out local streams (a local set-up, the demo).
    service->reset();
    service->script("h", {{FakeDescriptorService::result(host.protectedStream("abc"))}});
    auto local = run("h", host.page("x"));
    ASSERT_FALSE(local.failed);
    EXPECT_EQ(resolution::streamAddress(*local.result), host.protectedStream("abc"));
}

// check decides asynchronously. The callback must not have run when check returns, and the test
// then waits for it. The local-service policy allows addresses the remote one refuses.
TEST(AddressPolicyCheck, RemoteServiceCannotReachTheLocalNetwork) {
    auto remote = resolution::AddressPolicy::forService("https://api.example.net:5000");
    auto local = resolution::AddressPolicy::forService("http://127.0.0.1:5000");
    struct Case {
        const resolution::AddressPolicy* policy;
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {&remote, "http://127.0.0.1:60692/", false},
        {&remote, "http://192.168.1.1/admin", false},
        {&remote, "http://[::1]:8080/", false},
        {&remote, "http://localhost:60692/", false},
        {&remote, "http://169.254.169.254/latest", false},
        {&remote, "https://93.184.216.34/", true},
        {&local, "http://127.0.0.1:60692/", true},
        {&local, "http://192.168.1.1/", true},
    };
    for (const auto& c : cases) {
        std::optional<bool> decided;
        c.policy->check(c.url, [&](bool allowed) { decided = allowed; });
        // The decision is never given synchronously, even for a literal address.
        EXPECT_FALSE(decided) << "decides later: " << c.url;
        ASSERT_TRUE(testkit::waitUntil([&] { return decided.has_value(); })) << c.url;
        EXPECT_EQ(*decided, c.allowed) << c.url;
    }
}
