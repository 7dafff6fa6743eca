#include "SiteTest.h"

#include "FakeMediaApi.h"
#include "FakeServer.h"
#include "FakeVersionGate.h"

#include "metadata/NetworkManager.h"

// The site's session cookies never go to another service, and no service's cookie reaches the
// site. Every fake lives on 127.0.0.1 (as the demo world's services do), where a cookie of the
// site's host, whatever the port, would go to each of them.
class ServiceCookies : public SiteTest {};

TEST_F(ServiceCookies, NoServiceGetsTheSitesCookiesAndNoneSetsOneThatReachesTheSite) {
    auto& api = testkit::FakeMediaApi::shared();
    api.reset();
    auto& gate = testkit::FakeVersionGate::shared();
    gate.reset();
    testkit::FakeServer metadata;
    const auto setsCookie = [](const char* cookie, std::string body) {
        return [cookie, body](const httplib::Request&, httplib::Response& res) {
            res.set_header("Set-Cookie", std::string(cookie) + "; Path=/; Max-Age=3600");
            res.set_content(body, "application/json");
        };
    };
    api.server().route("GET", "/media/get/t-1", setsCookie("api=1", R"({"id": "t-1", "title": "Uno"})"));
    gate.server().route("GET", testkit::FakeVersionGate::path, setsCookie("gate=1", "1"));
    metadata.route("GET", "/movie/1", setsCookie("meta=1", "{}"));

    // The site's session, as a sign-in leaves it (every page of the fake site sets it).
    const auto home = fetch(site->url() + "/");
    ASSERT_EQ(home.status, 200);
    saveCookies(home);

    bool media = false;
    Scrapper::shared().getMedia("t-1", [&](bool, std::shared_ptr<Media>) { media = true; });
    bool checked = false;
    Scrapper::shared().checkSession([&](std::optional<std::string>, std::optional<QImage>, bool) { checked = true; });
    bool fetched = false;
    NetworkManager manager;
    manager.manager().get(metadata.url() + "/movie/1", [&](const net::HttpResponse&) { fetched = true; });
    ASSERT_TRUE(testkit::waitUntil([&] { return media && checked && fetched; }));
    fetch(site->url() + "/series/pending");

    struct Seen {
        const char* who;
        std::vector<testkit::RecordedRequest> requests;
    };
    const Seen services[] = {
        {"the media API", api.server().requestsTo("/media/get/t-1")},
        {"the version gate", gate.server().requestsTo(testkit::FakeVersionGate::path)},
        {"a metadata service", metadata.requestsTo("/movie/1")},
    };
    for (const auto& [who, requests] : services) {
        SCOPED_TRACE(who);
        ASSERT_FALSE(requests.empty());
        for (const auto& request : requests) EXPECT_EQ(request.header("Cookie"), "");
    }
    const auto pages = site->requestsTo("/series/pending");
    ASSERT_EQ(pages.size(), 1u);
    const std::string sent = pages[0].header("Cookie");
    EXPECT_NE(sent.find("trevanto_session="), std::string::npos) << sent;
    for (const char* service : {"api=1", "gate=1", "meta=1"}) EXPECT_EQ(sent.find(service), std::string::npos) << sent;
    api.reset();
    gate.reset();
}

// A site page that the site redirected to another host: what that host sets stays that host's,
// never the site's session, nor the session saved for the next launch.
TEST_F(ServiceCookies, ACookieSetAfterARedirectToAnotherHostNeverBecomesTheSites) {
    const auto home = fetch(site->url() + "/");
    ASSERT_EQ(home.status, 200);
    saveCookies(home);
    const auto sessionSent = [&] {
        site->server().clearRequests();
        fetch(site->url() + "/series/pending");
        const auto pages = site->requestsTo("/series/pending");
        return pages.empty() ? std::string("(no request)") : pages[0].header("Cookie");
    };
    const std::string before = sessionSent();
    ASSERT_NE(before.find("trevanto_session="), std::string::npos) << before;

    testkit::FakeServer elsewhere;
    elsewhere.route("GET", "/landing", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Set-Cookie", "trevanto_session=planted; Path=/; Max-Age=3600");
        res.set_content("<html><body>otra</body></html>", "text/html");
    });
    site->server().redirect("/moved", elsewhere.url() + "/landing");
    const auto moved = fetch(site->url() + "/moved");
    ASSERT_EQ(moved.status, 200);
    ASSERT_EQ(moved.url, elsewhere.url() + "/landing");
    saveCookies(moved);

    EXPECT_EQ(sessionSent(), before);
    const auto saved = UserDefaults::standard().dictionaryArray("savedCookies");
    ASSERT_TRUE(saved);
    bool session = false;
    for (const auto& cookie : *saved) {
        const auto value = cookie.find("Value");
        EXPECT_TRUE(value == cookie.end() || value->second != "planted");
        session = session || (cookie.count("Name") && cookie.at("Name") == "trevanto_session");
    }
    EXPECT_TRUE(session);
}
