// One click by each language label on a film and an episode: candidate order, the stored
// links against the links page, and the "all" label opening the links screen.

#include "MediaScreenFixture.h"

namespace {

// The "code" of a played protected stream ("/protected/<code>.mp4").
std::string codeOf(const std::string& url) {
    auto slash = url.rfind('/');
    auto dot = url.rfind('.');
    return url.substr(slash + 1, dot - slash - 1);
}

// A links page with one "a.aporte" per (code, host, quality, audio, subtitles).
std::string linksPage(const std::string& site, const std::vector<std::array<std::string, 5>>& rows) {
    std::string html = "<html><body><div id=\"online\">";
    for (const auto& [code, host, calidad, idioma, subs] : rows) {
        html += "<a class=\"aporte\" href=\"" + site + "/aportes/ver/" + code + "\"><span class=\"host\"><img src=\"/h/" +
                host + ".png\"></span><span class=\"videoquality\">" + calidad +
                "</span><span class=\"language\"><img src=\"/l/" + idioma + ".png\">" +
                (subs.empty() ? "" : "<img src=\"/l/" + subs + ".png\">") + "</span></a>";
    }
    return html + "</div></body></html>";
}

}  // namespace

using OneClick = MediaScreenTest;

TEST_F(OneClick, FilmByLabel) {
    struct Case {
        const char* label;
        std::vector<std::string> tried;  // host pages asked, in order
        std::string played;              // code of the stream played; "" when the links screen opens
    };
    // In stored order: the passes put B (powvideo Hd 1080) before A (openload RIP).
    const Case cases[] = {
        {"VOSE", {"badb", "a"}, "a"},
        {"LATINO", {"d"}, "d"},
        {"CASTELLANO", {"e"}, "e"},
        {"TODOS LOS ENLACES - VER/DESCARGAR", {}, ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string id = std::string("f").append(std::to_string(++n));
        auto film = storeFilm(id, {makeLink(id + "a", "openload", "RIP", "english", "spanish", "/ir/a"),
                                   makeLink(id + "b", "powvideo", "Hd 1080", "english", "spanish", "/ir/badb"),
                                   makeLink(id + "c", "streamcloud", "Hd 1080", "english", "spanish", "/ir/c"),
                                   makeLink(id + "n", "openload", "Hd 1080", "english", "", "/ir/n"),
                                   makeLink(id + "d", "openload", "Hd 720", "latino", "", "/ir/d"),
                                   makeLink(id + "f", "powvideo", "RIP", "spanish", "", "/ir/f"),
                                   makeLink(id + "e", "openload", "RIP", "spanish", "english", "/ir/e")},
                           // The links page fails: with stored links nobody is told.
                           site->url() + "/aportes/peli/missing");
        site->serveText("/aportes/peli/missing", "gone", 404);
        service->reset();
        for (const char* name : {"openload", "powvideo"}) resolveHost(name);
        handOff->played.clear();
        segues().clear();
        screen->finalMedia = film;
        screen->actualChapter = nullptr;

        screen->oneClickPlay(c.label);
        ASSERT_TRUE(waitForEnd());
        testkit::pumpFor(100ms);

        std::vector<std::string> tried = resolvedPages("openload");
        for (const auto& page : resolvedPages("powvideo")) tried.push_back(page);
        std::vector<std::string> codes;
        for (const auto& page : tried) codes.push_back(page.substr(page.rfind('/') + 1));
        std::sort(codes.begin(), codes.end());
        auto expected = c.tried;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(codes, expected);
        EXPECT_TRUE(alertTexts().empty());
        EXPECT_EQ(MyMedia::shared().mediaActual, film);
        if (c.played.empty()) {
            EXPECT_EQ(segues(), std::vector<std::string>{"toEnlaces"});
            EXPECT_TRUE(handOff->played.empty());
            EXPECT_TRUE(service->steps("openload").empty());
        } else {
            ASSERT_EQ(handOff->played.size(), 1u);
            EXPECT_EQ(codeOf(handOff->played[0].url), c.played);
            EXPECT_EQ(handOff->played[0].headers,
                      (resolution::HeaderMap{{"X-Stream-Key", testkit::FakeVideoHost::streamKey}}));
            ASSERT_TRUE(screen->enlaceActual);
            EXPECT_EQ(screen->enlaceActual->finalLink(), "/ir/" + c.played);
            EXPECT_EQ(screen->videoDuration, std::optional<double>(120));
            EXPECT_TRUE(segues().empty());
        }
        EXPECT_EQ(overlayParts(), 0);
    }
}

TEST_F(OneClick, EpisodeOrderByHostAndTheAllLabel) {
    auto serie = storeSerie("s1");
    // powvideo Hd 1080 stored before openload RIP: openload is tried first.
    auto episode = storeEpisode("s1e1", {makeLink("p1", "powvideo", "Hd 1080", "latino", "", "/ir/p1"),
                                         makeLink("o1", "openload", "RIP", "latino", "", "/ir/bado1"),
                                         makeLink("o2", "openload", "Hd 720", "latino", "", "/ir/o2")});
    screen->finalMedia = serie;
    screen->actualChapter = episode;
    screen->oneClickPlay("LATINO");
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(resolvedPages("openload"), (std::vector<std::string>{videoHost->page("bado1"), videoHost->page("o2")}));
    EXPECT_TRUE(resolvedPages("powvideo").empty());
    ASSERT_EQ(handOff->played.size(), 1u);
    EXPECT_EQ(codeOf(handOff->played[0].url), "o2");
    EXPECT_EQ(MyMedia::shared().capituloActual, episode);
    EXPECT_EQ(MyMedia::shared().mediaActual, serie);

    // "all": the links screen, with the episode made current first.
    MyMedia::shared().capituloActual = nullptr;
    handOff->played.clear();
    screen->oneClickDownload("TODOS LOS ENLACES - VER/DESCARGAR");
    ASSERT_TRUE(waitForEnd());
    testkit::pumpFor(50ms);
    EXPECT_EQ(segues(), std::vector<std::string>{"toEnlaces"});
    EXPECT_EQ(MyMedia::shared().capituloActual, episode);
    EXPECT_TRUE(handOff->played.empty());
    EXPECT_EQ(overlayParts(), 0);
}

TEST_F(OneClick, LinksPageWhenNothingIsStored) {
    // A film: the page's links are stored, then chosen.
    site->serveText("/aportes/peli/p9", linksPage(site->url(), {{"x1", "vidoza", "Hd 1080", "spanish", ""},
                                                                {"x2", "powvideo", "RIP", "spanish", ""},
                                                                {"x3", "openload", "RIP", "english", ""}}));
    site->serveText("/aportes/ver/x2", "<html><body><div class=\"visit-buttons\"><a href=\"/ir/x2\">v</a></div></body></html>");
    auto film = storeFilm("p9", {}, site->url() + "/aportes/peli/p9");
    screen->finalMedia = film;
    screen->oneClickPlay("CASTELLANO");
    ASSERT_TRUE(waitForEnd());
    ASSERT_EQ(handOff->played.size(), 1u);
    EXPECT_EQ(codeOf(handOff->played[0].url), "x2");
    EXPECT_EQ(film->mediaDetails()->enlaces().count(), 3u);
    // The chain read the link page for the redirect path and stored it.
    EXPECT_EQ(database->object<Enlace>(site->url() + "/aportes/ver/x2")->finalLink(), "/ir/x2");
}

TEST_F(OneClick, ChoosesAmongTheLinksThePageListsNow) {
    // Stored from an earlier visit: l1 (its link page is gone now), l2 (latino), l3. The links page
    // lists l4 and l2 now.
    site->serveText("/aportes/capitulo/s5e1", linksPage(site->url(), {{"l4", "openload", "RIP", "spanish", ""},
                                                                     {"l2", "openload", "RIP", "latino", ""}}));
    site->serveText("/aportes/ver/l1", "gone", 404);
    site->serveText("/aportes/ver/l4", "<html><body><div class=\"visit-buttons\"><a href=\"/ir/l4\">v</a></div></body></html>");
    auto serie = storeSerie("s5");
    auto l2 = makeLink("l2", "openload", "RIP", "latino");
    auto episode = storeEpisode("s5e1", {makeLink("l1", "openload", "Hd 1080", "spanish", "", ""), l2,
                                         makeLink("l3", "openload", "Hd 720", "spanish", "", "/ir/l3")},
                                site->url() + "/aportes/capitulo/s5e1");
    screen->finalMedia = serie;
    screen->actualChapter = episode;
    screen->oneClickPlay("CASTELLANO");
    ASSERT_TRUE(waitForEnd());
    testkit::pumpFor(100ms);

    std::vector<std::string> stored;
    for (const auto& link : episode->enlaces()) stored.push_back(link->href().substr(link->href().rfind('/') + 1));
    EXPECT_EQ(stored, (std::vector<std::string>{"l4", "l2"}));
    EXPECT_EQ(l2->finalLink(), "/ir/l2");  // a kept link keeps what was resolved for it
    ASSERT_EQ(handOff->played.size(), 1u);
    EXPECT_EQ(codeOf(handOff->played[0].url), "l4");
    EXPECT_EQ(resolvedPages("openload"), std::vector<std::string>{videoHost->page("l4")});
    EXPECT_TRUE(site->requestsTo("/ir/l3").empty());
    EXPECT_TRUE(alertTexts().empty());
}

TEST_F(OneClick, RequestsThatEndWithTheNoLinkAlert) {
    struct Case {
        const char* what;
        bool episode;
        std::string linksPage;  // a full text that is no address, or none
    };
    const Case cases[] = {
        {"episode links page is no address", true, "no address"},
        {"film without a links page", false, ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string id = std::string("r").append(std::to_string(++n));
        screen->finalMedia = c.episode ? storeSerie(id) : storeFilm(id, {}, c.linksPage);
        screen->actualChapter = c.episode ? storeEpisode(id + "e", {}, c.linksPage) : nullptr;
        screen->oneClickPlay("VOSE");
        ASSERT_TRUE(waitForEnd());
        testkit::pumpFor(100ms);
        EXPECT_EQ(alertTexts(), std::vector<std::string>{noLink()});
        EXPECT_TRUE(handOff->played.empty());
        EXPECT_EQ(overlayParts(), 0);
        for (const auto& alert : ui::AlertView::visibleAlerts()) alert->hideView();
    }
}

// The links page cannot be had and nothing is stored: the alert says what happened to the
// page, never that no link matches, and "Reintentar" asks again.
TEST_F(OneClick, ALinksPageThatFailsSaysHowAndOffersToTryAgain) {
    struct Case {
        const char* what;
        bool episode;
        int status;  // 0: the site is down
        std::string label;
        std::string message;
    };
    const Case cases[] = {
        {"episode links page answers 404", true, 404, "VOSE", "La web ha respondido con un error (error 404)."},
        {"film links page answers 500", false, 500, "CASTELLANO", "La web no responde ahora (error 500)."},
        {"site down, all the links", true, 0, "TODOS LOS ENLACES - VER/DESCARGAR",
         "No se puede conectar con la web. Comprueba tu conexi\u00f3n."},
        {"site down, a film", false, 0, "LATINO", "No se puede conectar con la web. Comprueba tu conexi\u00f3n."},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string id = std::string("f").append(std::to_string(++n));
        const std::string path = std::string(c.episode ? "/aportes/capitulo/" : "/aportes/peli/") + id;
        if (c.status) site->serveText(path, "error", c.status);
        screen->finalMedia = c.episode ? storeSerie(id) : storeFilm(id, {}, site->url() + path);
        screen->actualChapter = c.episode ? storeEpisode(id + "e", {}, site->url() + path) : nullptr;
        site->setDown(c.status == 0);
        screen->oneClickPlay(c.label);
        ASSERT_TRUE(waitForEnd());
        testkit::pumpFor(100ms);
        auto* alert = failureAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->alertTitle(), "No se ha podido cargar");
        EXPECT_EQ(alert->message(), c.message);
        EXPECT_TRUE(alertTexts().empty());
        EXPECT_TRUE(segues().empty());
        EXPECT_EQ(overlayParts(), 0);

        // The site answers again: "Reintentar" asks the page again and goes on with its links.
        if (c.status == 0) {
            site->setDown(false);
            videoHost->installSiteRedirects(*site);
        }
        site->serveText(path, linksPage(site->url(), {{id + "x", "openload", "RIP", "spanish", "spanish"},
                                                      {id + "y", "openload", "RIP", "english", "spanish"},
                                                      {id + "z", "openload", "RIP", "latino", ""}}));
        for (const char* code : {"x", "y", "z"})
            site->serveText("/aportes/ver/" + id + code, "<html><body><div class=\"visit-buttons\"><a href=\"/ir/" +
                                                             id + code + "\">v</a></div></body></html>");
        handOff->played.clear();
        ASSERT_TRUE(alert->pressAction("Reintentar"));
        ASSERT_TRUE(testkit::waitUntil([&] { return !handOff->played.empty() || !segues().empty(); }, 20s));
        EXPECT_EQ(site->requestsTo(path).size(), c.status ? 2u : 1u);
        segues().clear();
        handOff->played.clear();
    }
}

TEST_F(OneClick, StoredLinksRunOnceAndAFailingPageStaysQuiet) {
    // The links page fails, or the site serves another page in its place (the login form of a
    // lapsed session, a notice): the stored link plays.
    struct Case {
        const char* what;
        std::string body;
        int status;
    };
    const Case cases[] = {
        {"links page answers 500", "error", 500},
        {"the login form in its place", site->page("login.html"), 200},
        {"a notice in its place", site->page("notice.html"), 200},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Names built by appending: GCC 12 warns falsely of an overlap on `"literal" + to_string(n)`.
        const std::string number = std::to_string(++n);
        std::string id = "s2e";
        id += number;
        std::string link = "q";
        link += number;
        std::string serie = "s2-";
        serie += number;
        site->serveText("/aportes/capitulo/" + id, c.body, c.status);
        auto episode = storeEpisode(id, {makeLink(link, "openload", "RIP", "english", "spanish", "/ir/" + link)},
                                    site->url() + "/aportes/capitulo/" + id);
        screen->finalMedia = storeSerie(serie);
        screen->actualChapter = episode;
        // Each case plays once more; the plays of the cases before it do not count as its end.
        handOff->played.clear();
        screen->oneClickPlay("VOSE");
        ASSERT_TRUE(waitForEnd());
        testkit::pumpFor(200ms);
        EXPECT_EQ(handOff->played.size(), 1u);
        EXPECT_EQ(episode->enlaces().count(), 1u);
        EXPECT_EQ(site->requestsTo("/aportes/capitulo/" + id).size(), 1u);
        EXPECT_EQ(resolvedPages("openload").size(), static_cast<std::size_t>(n));
        EXPECT_TRUE(alertTexts().empty());
    }
}

TEST_F(OneClick, FilmWithStoredLinksAndNoLinksPageStillPlays) {
    // The choice has started on the stored links: the missing address ends nothing.
    screen->finalMedia = storeFilm("p2", {makeLink("p2a", "openload", "RIP", "spanish", "", "/ir/p2a")}, "");
    screen->oneClickPlay("CASTELLANO");
    ASSERT_TRUE(waitForEnd());
    testkit::pumpFor(100ms);
    EXPECT_EQ(handOff->played.size(), 1u);
    EXPECT_TRUE(alertTexts().empty());
}
