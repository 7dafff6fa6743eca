// The candidate chain: candidates tried in order until one resolves; a failing redirect, a link
// page gone or without a path moves on; no candidate left ends with one alert.

#include "MediaScreenFixture.h"

#include "playback/resolution/CandidateChain.h"

using CandidateChain = MediaScreenTest;

TEST_F(CandidateChain, TriesCandidatesInOrderUntilOneResolves) {
    auto serie = storeSerie("c1");
    // bad: the service fails; dead: the stream is not served; good: resolves.
    auto first = makeLink("c1a", "openload", "RIP", "english", "spanish", "/ir/bad1");
    auto second = makeLink("c1b", "openload", "RIP", "english", "spanish", "/ir/dead2");
    auto third = makeLink("c1c", "powvideo", "RIP", "english", "spanish", "/ir2/good3");  // two hops at the host
    auto episode = storeEpisode("c1e", {third, first, second});
    screen->finalMedia = serie;
    screen->actualChapter = episode;
    // Seeded with a header no host sends, so the check below shows the chain replaces
    // playerHeaders with the winning host's headers instead of adding to them.
    screen->playerHeaders = {{"Old", "header"}};
    screen->oneClickPlay("VOSE");
    ASSERT_TRUE(waitForEnd());

    EXPECT_EQ(resolvedPages("openload"), (std::vector<std::string>{videoHost->page("bad1"), videoHost->page("dead2")}));
    EXPECT_EQ(resolvedPages("powvideo"), std::vector<std::string>{videoHost->page("good3")});
    // Exactly one hand-off: the candidates that failed hand nothing to the player.
    ASSERT_EQ(handOff->played.size(), 1u);
    EXPECT_EQ(handOff->played[0].url, videoHost->protectedStream("good3"));
    EXPECT_EQ(handOff->played[0].screen, screen.get());
    // The probe asked for the stream with its headers, which the host needs.
    ASSERT_EQ(handOff->probed.size(), 2u);
    EXPECT_EQ(handOff->probed[1].headers, (resolution::HeaderMap{{"X-Stream-Key", testkit::FakeVideoHost::streamKey}}));
    EXPECT_EQ(screen->playerHeaders, (resolution::HeaderMap{{"X-Stream-Key", testkit::FakeVideoHost::streamKey}}));
    EXPECT_EQ(screen->enlaceActual->href(), third->href());
    // The chain does not store the host pages it reached.
    for (const auto& link : {first, second, third}) EXPECT_EQ(link->hostLink(), "");
    EXPECT_TRUE(alertTexts().empty());
}

TEST_F(CandidateChain, FailingRedirectsMoveOn) {
    // A redirect path that is no address, one whose redirect gets no answer, then one that works.
    site->server().route("GET", "/ir-dead/.*", [](const httplib::Request&, httplib::Response& res) {
        res.status = 302;
        res.set_header("Location", "http://127.0.0.1:1/nothing");
    });
    // The first path contains a space, so it is no address and the chain moves on without reaching
    // the video host.
    auto film = storeFilm("c2", {makeLink("c2a", "openload", "Hd 1080", "latino", "", "/ir con espacio"),
                                 makeLink("c2b", "openload", "Hd 720", "latino", "", "/ir-dead/x"),
                                 makeLink("c2c", "openload", "RIP", "latino", "", "/ir/ok")});
    screen->finalMedia = film;
    screen->oneClickPlay("LATINO");
    ASSERT_TRUE(waitForEnd());
    // Only "ok" reaches the video host, because the first two candidates fail before any host page
    // exists.
    EXPECT_EQ(resolvedPages("openload"), std::vector<std::string>{videoHost->page("ok")});
    ASSERT_EQ(handOff->played.size(), 1u);
    // The redirect that gets no answer is requested once, with no retry.
    EXPECT_EQ(site->requestsTo("/ir-dead/x").size(), 1u);
}

TEST_F(CandidateChain, EndingsShowOneAlert) {
    struct Case {
        const char* what;
        std::vector<std::shared_ptr<Enlace>> links;
    };
    // These serve the cases whose links have an empty redirect path, where the chain reads
    // /aportes/ver/<id> first.
    site->serveText("/aportes/ver/gone", "no", 404);
    site->serveText("/aportes/ver/nopath", "<html><body><p>sin enlace</p></body></html>");
    std::vector<Case> cases{
        {"no link matches", {makeLink("e1", "streamcloud", "RIP", "latino")}},
        {"every candidate fails", {makeLink("e2", "openload", "RIP", "latino", "", "/ir/bad2"),
                                   makeLink("e3", "powvideo", "RIP", "latino", "", "/ir/dead3")}},
        {"the only link page answers 404", {makeLink("gone", "openload", "RIP", "latino", "", "")}},
        {"the only link page has no path", {makeLink("nopath", "openload", "RIP", "latino", "", "")}},
    };
    // Gives each case a fresh film id (c31, c32, and so on) so stored films never collide.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with the service cleared and the same two hosts set up again, so no
        // steps carry over from the case before.
        service->reset();
        for (const char* name : {"openload", "powvideo"}) resolveHost(name);
        screen->finalMedia = storeFilm(std::string("c3").append(std::to_string(++n)), c.links);
        screen->oneClickPlay("LATINO");
        ASSERT_TRUE(waitForEnd());
        // Pumps on after the end so that a second alert, if one came, would be counted.
        testkit::pumpFor(150ms);
        EXPECT_EQ(alertTexts(), std::vector<std::string>{noLink()});
        EXPECT_TRUE(handOff->played.empty());
        EXPECT_EQ(overlayParts(), 0);
        // Hides the alerts so the next case starts with none showing.
        for (const auto& alert : ui::AlertView::visibleAlerts()) alert->hideView();
    }
}

TEST_F(CandidateChain, ALinkPageGoneOrWithoutAPathIsSkipped) {
    site->serveText("/aportes/ver/gone", "no", 404);
    site->serveText("/aportes/ver/nopath", "<html><body><p>sin enlace</p></body></html>");
    struct Case {
        const char* what;
        const char* first;
        const char* next;
    };
    // In each case the first link has no stored path, so its link page is read first and fails.
    // The second link, with a redirect, must then play.
    const Case cases[] = {{"link page answers 404", "gone", "e4"}, {"link page without a path", "nopath", "e5"}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        handOff->played.clear();
        screen->finalMedia = storeFilm(std::string("c5").append(std::to_string(++n)),
                                       {makeLink(c.first, "openload", "Hd 1080", "latino", "", ""),
                                        makeLink(c.next, "openload", "RIP", "latino", "", std::string("/ir/") + c.next)});
        screen->oneClickPlay("LATINO");
        ASSERT_TRUE(waitForEnd());
        testkit::pumpFor(100ms);
        EXPECT_EQ(site->requestsTo(std::string("/aportes/ver/") + c.first).size(), 1u);
        ASSERT_EQ(handOff->played.size(), 1u);
        EXPECT_EQ(handOff->played[0].url, videoHost->protectedStream(c.next));
        EXPECT_TRUE(alertTexts().empty());
    }
}

TEST_F(CandidateChain, ClosedScreenStopsItsChain) {
    // With the pages closed, the first request waits. The screen is destroyed during that wait,
    // and reopening afterwards shows the chain reached no step, hand-off or alert.
    site->pages().close();
    auto film = storeFilm("c4", {makeLink("c4a", "openload", "RIP", "latino", "", "")});
    screen->finalMedia = film;
    screen->oneClickPlay("LATINO");
    testkit::pumpFor(50ms);
    screen.reset();
    site->pages().open();
    testkit::pumpFor(300ms);
    EXPECT_TRUE(service->steps("openload").empty());
    EXPECT_TRUE(handOff->played.empty());
    EXPECT_TRUE(alertTexts().empty());
}

// The site fails as a whole on a candidate's way (its link page or the site's redirect): the
// chain ends there with what happened; the other candidates, which go through the same site,
// are not tried, and no-link is never said.
TEST_F(CandidateChain, TheSiteFailingEndsTheChainWithWhatHappened) {
    struct Case {
        const char* what;
        bool storedPaths;  // the redirect paths are stored: the site's redirect is the first request
        int status;        // 0: the site is down
        std::string message;
    };
    // Status 0 stands for the site being down; the others serve that error code on both the link
    // pages and the redirects.
    const Case cases[] = {
        {"down, link pages to read", false, 0, "No se puede conectar con la web. Comprueba tu conexi\u00f3n."},
        {"down, redirects to follow", true, 0, "No se puede conectar con la web. Comprueba tu conexi\u00f3n."},
        {"503 on the link page", false, 503, "La web no responde ahora (error 503)."},
        {"502 on the redirect", true, 502, "La web no responde ahora (error 502)."},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string id = std::string("c6").append(std::to_string(++n));
        std::vector<std::shared_ptr<Enlace>> links;
        // Two links per case, a and b. storedPaths decides whether the first request for each is
        // its /ir-fail/ redirect or its /aportes/ver/ page.
        for (const char* code : {"a", "b"}) {
            const std::string link = id + code;
            links.push_back(makeLink(link, "openload", "RIP", "latino", "", c.storedPaths ? "/ir-fail/" + link : ""));
        }
        // Error pages are served only for the status cases; a down site comes from setDown
        // instead.
        if (c.status) {
            site->serveText("/aportes/ver/.*", "error", c.status);
            site->serveText("/ir-fail/.*", "error", c.status);
        }
        screen->finalMedia = storeFilm(id, links);
        site->setDown(c.status == 0);
        screen->oneClickPlay("LATINO");
        ASSERT_TRUE(waitForEnd());
        testkit::pumpFor(100ms);
        // The site comes back up right after the run, so the checks and the next case reach it
        // again.
        site->setDown(false);
        auto* alert = failureAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->message(), c.message);
        // The failure shows in its own alert, and none of the alertTexts ones appears, so no-link
        // is never said.
        EXPECT_TRUE(alertTexts().empty());
        EXPECT_TRUE(handOff->played.empty());
        EXPECT_EQ(overlayParts(), 0);
        // Only with a status is there a server that logged requests: a down site records none to
        // count.
        if (c.status) {
            // One candidate asked, the other left alone.
            const auto asked = site->requestsTo(c.storedPaths ? "/ir-fail/" + id + "a" : "/aportes/ver/" + id + "a");
            EXPECT_EQ(asked.size(), 1u);
            EXPECT_TRUE(site->requestsTo(c.storedPaths ? "/ir-fail/" + id + "b" : "/aportes/ver/" + id + "b").empty());
        }
        dismissFailureAlert();
        // Resets the site and installs the video host's redirects again, so every case starts from
        // the same routes.
        site->reset();
        videoHost->installSiteRedirects(*site);
    }
}
