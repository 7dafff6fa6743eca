// A link chosen by hand: the stored host page reused, or found through the redirect, stored
// and reported; failures end with the common error alert.

#include "MediaScreenFixture.h"

using ManualResolution = MediaScreenTest;

// A link that already carries its host page goes straight to the descriptor service. Its redirect
// path is never requested and nothing is posted to the API.
TEST_F(ManualResolution, StoredHostPageIsReused) {
    auto link = makeLink("m1", "openload", "RIP", "latino");
    link->setHostLink(videoHost->page("m1"));
    storeFilm("m1", {link});
    screen->finalMedia = database->object<Media>("m1");
    screen->playerHeaders = {{"Old", "x"}};
    screen->playEnlace(link);
    ASSERT_TRUE(waitForEnd());
    ASSERT_EQ(handOff->played.size(), 1u);
    EXPECT_EQ(handOff->played[0].url, videoHost->protectedStream("m1"));
    // The played headers are exactly the stream's own; the "Old" entry set on the screen
    // beforehand is not merged in.
    EXPECT_EQ(handOff->played[0].headers, (resolution::HeaderMap{{"X-Stream-Key", testkit::FakeVideoHost::streamKey}}));
    EXPECT_TRUE(site->requestsTo("/ir/m1").empty());
    testkit::pumpFor(50ms);
    EXPECT_TRUE(api->postedLinks().empty());
}

TEST_F(ManualResolution, HostPageFoundIsStoredAndReportedEvenWhenTheExchangeFails) {
    struct Case {
        const char* code;
        bool plays;
    };
    // "m2" resolves. For "badm3", the fixture's service answers 500 because the code starts with
    // "bad". In both cases the host page reached through the redirect is stored and posted.
    for (const Case c : {Case{"m2", true}, Case{"badm3", false}}) {
        SCOPED_TRACE(c.code);
        api->reset();
        handOff->played.clear();
        auto link = makeLink(c.code, "openload", "RIP", "latino");
        storeFilm(c.code, {link});
        screen->finalMedia = database->object<Media>(c.code);
        screen->playEnlace(link);
        ASSERT_TRUE(waitForEnd());
        // Gives the API post time to arrive before the stored host page and the posts are checked.
        testkit::pumpFor(100ms);
        EXPECT_EQ(link->hostLink(), videoHost->page(c.code));
        ASSERT_TRUE(testkit::waitUntil([&] { return api->postedLinks().size() == 1; }));
        EXPECT_EQ(api->postedLinks()[0]["hostLink"], videoHost->page(c.code));
        EXPECT_EQ(handOff->played.size(), c.plays ? 1u : 0u);
        // Only the case whose exchange fails ends in the common default error alert; the
        // successful one shows no alert.
        EXPECT_EQ(alertTexts(), c.plays ? std::vector<std::string>{} : std::vector<std::string>{defaultError()});
        EXPECT_EQ(overlayParts(), 0);
        for (const auto& alert : ui::AlertView::visibleAlerts()) alert->hideView();
    }
}

TEST_F(ManualResolution, WithoutPathOrHostPageTheLinkPageComesFirst) {
    // link.html gives "/ir/a1b2c3d4".
    auto link = makeLink("9001", "openload", "RIP", "latino", "", "");
    storeFilm("m4", {link});
    screen->finalMedia = database->object<Media>("m4");
    screen->playEnlace(link);
    ASSERT_TRUE(waitForEnd());
    // With no stored path, the link page is read first. The path it yields is kept on the link as
    // finalLink, and then followed to host page "a1b2c3d4".
    EXPECT_EQ(link->finalLink(), "/ir/a1b2c3d4");
    EXPECT_EQ(link->hostLink(), videoHost->page("a1b2c3d4"));
    ASSERT_EQ(handOff->played.size(), 1u);
    // No request to the site root is made, so an empty path is never followed as a relative
    // address.
    EXPECT_TRUE(site->requestsTo("/").empty());

    // A link page without a path: the error alert; the site's home page is never followed.
    site->serveText("/aportes/ver/nada", "<html><body></body></html>");
    auto lost = makeLink("nada", "openload", "RIP", "latino", "", "");
    storeFilm("m5", {lost});
    handOff->played.clear();
    screen->playEnlace(lost);
    ASSERT_TRUE(waitForEnd());
    testkit::pumpFor(50ms);
    EXPECT_EQ(alertTexts(), std::vector<std::string>{defaultError()});
    // A failed lookup leaves the host page empty rather than storing anything.
    EXPECT_EQ(lost->hostLink(), "");
    EXPECT_TRUE(site->requestsTo("/").empty());
    EXPECT_TRUE(handOff->played.empty());
}

TEST_F(ManualResolution, ResultsWithoutAddressOrHeaders) {
    auto withoutUrl = makeLink("m6", "vidoza", "RIP", "latino");
    withoutUrl->setHostLink(videoHost->page("m6"));
    auto withoutHeaders = makeLink("m7", "vidoza", "RIP", "latino");
    withoutHeaders->setHostLink(videoHost->page("m7"));
    storeFilm("m6", {withoutUrl, withoutHeaders});
    screen->finalMedia = database->object<Media>("m6");
    // Replaces the fixture's vidoza handler. It answers every step with a result and never with an
    // instruction. The m6 page gets a result with no "url", and any other page gets a stream with
    // no headers.
    service->handle("vidoza", [this](const testkit::FakeDescriptorService::Step& step) {
        const std::string page = step.body.value("url", std::string());
        if (page == videoHost->page("m6")) return testkit::FakeDescriptorService::Reply(nlohmann::json{{"result", {{"other", 1}}}});
        return testkit::FakeDescriptorService::Reply(nlohmann::json{{"result", {{"url", videoHost->stream("m7")}}}});
    });

    screen->playEnlace(withoutUrl);
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(alertTexts(), std::vector<std::string>{defaultError()});
    EXPECT_TRUE(handOff->played.empty());
    for (const auto& alert : ui::AlertView::visibleAlerts()) alert->hideView();

    // Every result brings its own headers: none here, whatever an earlier stream needed.
    screen->playerHeaders = {{"X-Stream-Key", "earlier"}};
    screen->playEnlace(withoutHeaders);
    ASSERT_TRUE(waitForEnd());
    ASSERT_EQ(handOff->played.size(), 1u);
    EXPECT_TRUE(handOff->played[0].headers.empty());
    // The screen's headers are replaced by the empty set from this result, not kept from the
    // earlier stream.
    EXPECT_TRUE(screen->playerHeaders.empty());
}
