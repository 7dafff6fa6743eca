// Link host resolution: link page, the site's redirect to the video host, the store on the
// URL session's thread and the post of the link.

#include "ClientFixture.h"
#include "platform/net/http/UrlSession.h"
#include "site/LinkHostResolution.h"

#include <QThread>

#include <mutex>

namespace {

// A video host behind the site's redirect: "/ir/<x>" on the site goes to "/e/<x>" on the
// host, which sends on to "/embed/<x>".
struct VideoHost {
    testkit::FakeServer server;

    explicit VideoHost(testkit::FakeSite& site) {
        // substr(3) drops "/e/", so "/e/xyz" is sent on to "/embed/xyz".
        server.route("GET", "/e/(.*)", [](const httplib::Request& req, httplib::Response& res) {
            res.status = 302;
            res.set_header("Location", "/embed/" + req.path.substr(3));
        });
        // The end of a good chain, a page with a video element.
        server.text("GET", "/embed/.*", "<video></video>");
        // Any "/gone/" path answers 404, the end of a chain that must store nothing.
        server.text("GET", "/gone/.*", "no", "text/html", 404);
        // substr(4) drops "/ir/", so the site's "/ir/xyz" goes to "/e/xyz" on this host and then
        // to "/embed/xyz". The handler captures this, so it reaches this object's server.
        site.server().route("GET", "/ir/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
            res.status = 302;
            res.set_header("Location", server.url() + "/e/" + req.path.substr(4));
        });
    }
    // The address a link's host page should hold after both hops.
    std::string embed(const std::string& code) const { return server.url() + "/embed/" + code; }
};

}  // namespace

class LinkResolution : public ClientTest {
protected:
    // A stored film whose details list `links`.
    std::shared_ptr<Media> filmWithLinks(const std::string& id, const std::vector<std::shared_ptr<Enlace>>& links) {
        auto film = storeTitle(id, site->url() + "/peli/" + id, false);
        // Scraped fields are left empty; only the id and the list of links matter to these tests.
        auto details = MediaDetails::initFromScrape("", "", "", "", "", "", "", false, "");
        details->setId(id);
        // The links are appended, the details added and attached to the film in one write.
        write([&] {
            details->enlaces().append(links);
            database->add(details);
            film->setMediaDetails(details);
        });
        return film;
    }


    void SetUp() override {
        ClientTest::SetUp();
        // Made after the base SetUp, which resets the fake site, so the "/ir/" route is added to a
        // site already reset.
        host = std::make_unique<VideoHost>(*site);
    }
    std::unique_ptr<VideoHost> host;
};

TEST_F(LinkResolution, PostedTitleGetsItsHostPagesThroughTheRedirect) {
    // One link without a redirect path (its link page gives "/ir/a1b2c3d4"), one with a path
    // but no host page, one that is done already.
    auto fresh = storeLink(site->url() + "/aportes/ver/9001");
    // halfway has a redirect path but no host page; done has both and must be left as it is.
    auto halfway = storeLink(site->url() + "/aportes/ver/9002", "/ir/xyz");
    auto done = storeLink(site->url() + "/aportes/ver/9003", "/ir/old", "https://host.test/old");
    auto film = filmWithLinks("lr1", {fresh, halfway, done});

    Scrapper::shared().updateMedia(film);
    // Two posts are expected because done is skipped; fresh and halfway are the two resolved.
    ASSERT_TRUE(testkit::waitUntil([&] { return api->postedLinks().size() == 2; }));
    // A short pump lets any further post arrive, so the count check below would see it.
    testkit::pumpFor(50ms);

    EXPECT_EQ(fresh->finalLink(), "/ir/a1b2c3d4");
    EXPECT_EQ(fresh->hostLink(), host->embed("a1b2c3d4"));
    EXPECT_EQ(halfway->hostLink(), host->embed("xyz"));
    EXPECT_EQ(done->hostLink(), "https://host.test/old");
    std::vector<std::string> posted;
    // Posts can arrive in any order, so the host pages are sorted before comparing.
    for (const auto& record : api->postedLinks()) posted.push_back(record["hostLink"]);
    std::sort(posted.begin(), posted.end());
    EXPECT_EQ(posted, (std::vector<std::string>{host->embed("a1b2c3d4"), host->embed("xyz")}));
    EXPECT_EQ(api->postedLinks().size(), 2u);
    // done's link page is never fetched.
    EXPECT_TRUE(site->requestsTo("/aportes/ver/9003").empty());
}

TEST_F(LinkResolution, RedirectCompletesOnTheSessionThreadAndStoresInItsOwnHandle) {
    auto link = storeLink(site->url() + "/aportes/ver/1", "/ir/hilo");
    std::mutex mutex;
    QThread* thread = nullptr;
    std::string seenThere;
    std::atomic<bool> finished = false;
    Scrapper::shared().followLinkRedirect(link, false, [&] {
        std::lock_guard lock(mutex);
        thread = QThread::currentThread();
        // The session thread's own handle already holds the host page.
        auto handle = db::Database::open();
        auto there = handle ? handle->object<Enlace>(site->url() + "/aportes/ver/1") : nullptr;
        seenThere = there ? there->hostLink() : "";
        finished = true;
    });
    // finished is atomic; the mutex guards thread and seenThere, which are written on the session
    // thread and read here.
    ASSERT_TRUE(testkit::waitUntil([&] { return finished.load(); }));
    std::lock_guard lock(mutex);
    EXPECT_EQ(thread, net::UrlSession::shared().thread());
    EXPECT_NE(thread, QThread::currentThread());
    EXPECT_EQ(seenThere, host->embed("hilo"));
    EXPECT_EQ(link->hostLink(), host->embed("hilo"));
    ASSERT_TRUE(testkit::waitUntil([&] { return api->postedLinks().size() == 1; }));
}

TEST_F(LinkResolution, ChainsThatStoreNothing) {
    struct Case {
        const char* what;
        std::string finalLink;  // stored before; empty: fetched from the link page
        std::string linkPage;   // body of the link page ("" when not fetched)
        // Used only when linkPage is not empty.
        int linkPageStatus;
    };
    const std::vector<Case> cases{
        {"link page without a redirect path", "", "<html><body><p>nada</p></body></html>", 200},
        {"link page answers 500", "", "<html></html>", 500},
        {"redirect ends on an error page", "/gone-site/1", "", 0},
        {"path to another host", "//otro.example.test/ir/1", "", 0},
        {"absolute address elsewhere", "http://otro.example.test/ir/1", "", 0},
    };
    // A redirect that ends on a 404 of the video host.
    site->server().redirect("/gone-site/1", host->server.url() + "/gone/1");
    // n gives each case its own href and link page.
    int n = 0;
    for (const auto& c : cases) {
        std::string href = site->url() + "/aportes/nada/" + std::to_string(++n);
        // Cases with an empty page serve nothing; they have a stored finalLink, so their link page
        // is not fetched.
        if (!c.linkPage.empty()) site->serveText("/aportes/nada/" + std::to_string(n), c.linkPage, c.linkPageStatus);
        auto link = storeLink(href, c.finalLink);
        std::atomic<bool> finished = false;
        Scrapper::shared().resolveLinkHost(link, site::LinkVariant::Title, [&] { finished = true; });
        ASSERT_TRUE(testkit::waitUntil([&] { return finished.load(); })) << c.what;
        EXPECT_EQ(link->hostLink(), "") << c.what;
    }
    testkit::pumpFor(50ms);
    // A failed chain posts nothing either.
    EXPECT_TRUE(api->postedLinks().empty());
    // The site's home page is never requested as a redirect.
    EXPECT_TRUE(site->requestsTo("/").empty());
}

TEST_F(LinkResolution, StaleHostPagesByVariant) {
    // After a fresh redirect path, a host page naming the site is replaced for a title and
    // kept for an episode; a stored path with a host page is left alone.
    struct Case {
        const char* what;
        site::LinkVariant variant;
        std::string finalLink;
        std::string hostLink;
        bool replaced;
    };
    const std::vector<Case> cases{
        {"title, fresh path, stale host", site::LinkVariant::Title, "", "https://trevanto.example/x", true},
        {"episode, fresh path, stale host", site::LinkVariant::Episode, "", "https://trevanto.example/x", false},
        {"title, stored path and host", site::LinkVariant::Title, "/ir/q", "https://trevanto.example/x", false},
        {"episode, empty host", site::LinkVariant::Episode, "", "", true},
    };
    int n = 0;
    for (const auto& c : cases) {
        // With an empty finalLink, the site's link page gives "/ir/a1b2c3d4" as in the first test,
        // so a replaced host page becomes host->embed("a1b2c3d4").
        auto link = storeLink(site->url() + "/aportes/ver/v" + std::to_string(++n), c.finalLink, c.hostLink);
        std::atomic<bool> finished = false;
        Scrapper::shared().resolveLinkHost(link, c.variant, [&] { finished = true; });
        ASSERT_TRUE(testkit::waitUntil([&] { return finished.load(); })) << c.what;
        EXPECT_EQ(link->hostLink(), c.replaced ? host->embed("a1b2c3d4") : c.hostLink) << c.what;
    }
}

TEST_F(LinkResolution, AFewLinksOfATitleAtATime) {
    // While closed, the gate holds each "/ir/" request inside the handler below.
    testkit::Gate gate;
    gate.close();
    std::atomic<int> arrived = 0;
    // Replaces the VideoHost's "/ir/" route with one that counts and then blocks before answering.
    site->server().route("GET", "/ir/(.*)", [&](const httplib::Request& req, httplib::Response& res) {
        ++arrived;
        gate.wait();
        res.status = 302;
        res.set_header("Location", host->server.url() + "/e/" + req.path.substr(4));
    });
    std::vector<std::shared_ptr<Enlace>> links;
    // Nine links, each with its path already stored, so each resolution goes straight to "/ir/".
    for (int i = 0; i < 9; ++i) links.push_back(storeLink(site->url() + "/aportes/ver/c" + std::to_string(i), "/ir/c" + std::to_string(i)));
    auto film = filmWithLinks("cap", links);

    Scrapper::shared().updateMedia(film);
    ASSERT_TRUE(testkit::waitUntil([&] { return arrived.load() == int(site::kLinksInFlight); }));
    // A further 150 ms shows that no more requests start while those are held, so at most
    // kLinksInFlight run at once.
    testkit::pumpFor(150ms);
    EXPECT_EQ(arrived.load(), int(site::kLinksInFlight));
    // Opening releases the held handlers, and the remaining links follow.
    gate.open();
    ASSERT_TRUE(testkit::waitUntil([&] { return api->postedLinks().size() == links.size(); }));
    for (const auto& link : links) EXPECT_FALSE(link->hostLink().empty()) << link->href();
}

TEST(RedirectAddress, StaysOnTheSite) {
    auto& site = testkit::FakeSite::shared();
    struct Case {
        std::string finalLink;
        std::optional<std::string> address;
    };
    // Relative paths with or without a leading slash, and a percent escape, give an address on the
    // site. Empty input, a protocol-relative path, an absolute address and a raw space give
    // nullopt.
    for (const auto& c : std::vector<Case>{{"/ir/abc", site.url() + "/ir/abc"},
                                           {"ir/abc", site.url() + "/ir/abc"},
                                           {"/ir/a%20b", site.url() + "/ir/a%20b"},
                                           {"", std::nullopt},
                                           {"//evil.example/x", std::nullopt},
                                           {"https://evil.example/x", std::nullopt},
                                           {"/ir/a b", std::nullopt}}) {
        EXPECT_EQ(site::redirectAddress(c.finalLink), c.address) << c.finalLink;
    }
}
