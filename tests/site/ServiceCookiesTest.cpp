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
