/*
 * Tests how an episode's or film's links page becomes stored Enlace rows, and how one link's own
 * page yields its final path. The fixture stores a Capitulo or Media through write. Each load
 * helper then fetches a URL with site::getPage and hands the answer to parseEnlacesPage,
 * parseMediaEnlacesPage or parseFinalLink, with a reference to the stored object, the account
 * session and a done flag where the handler takes one. Whether the completion ran, and with what
 * failure value, is recorded in an Outcome. The helpers block in testkit::waitUntil until the page
 * callback has run, so the assertions that follow see the state the handler left.
 */
#include "SessionLapses.h"
#include "SiteTest.h"

#include "site/LinksPages.h"

namespace {

// Records a handler's completion: called stays false if the completion never runs, and failed
// holds the last value it was given.
struct Outcome {
    bool called = false;
    bool failed = false;
};

// Flattens a stored link list into its hrefs in list order, so a whole list, its order included,
// can be compared with one EXPECT_EQ.
std::vector<std::string> hrefs(const db::List<Enlace>& list) {
    std::vector<std::string> out;
    for (const auto& link : list) out.push_back(link->href());
    return out;
}

}  // namespace

class LinksPages : public SiteTest {
protected:
    std::shared_ptr<Capitulo> storeEpisode(const std::string& id) {
        // The episode's href is the fake site's /aportes/capitulo/<id> path, so
        // loadEpisodeLinks(episode, episode->href()) reads whatever the site serves there.
        auto episode = Capitulo::initFromScrape(id, 1, 2, "Piloto", "", "", site->url() + "/aportes/capitulo/" + id, "4");
        write([&] { database->add(episode); });
        return episode;
    }

    std::shared_ptr<Media> storeFilm(const std::string& id, bool withDetails) {
        auto film = Media::initFromScrape(id, "Volver", "2006", "", "7.6", site->url() + "/peli/" + id);
        // Without details the film has no links list to fill;
        // FilmWithoutDetailsIsAFailureAndStoresNothing relies on this to make the handler fail.
        if (withDetails) {
            auto details = MediaDetails::initFromScrape("", "", "", "", "", "", "", false, site->url() + "/aportes/peli/" + id);
            // The details take the film's id and have their href at /aportes/peli/<id>, the
            // address the film cases pass to loadFilmLinks.
            details->setId(id);
            film->setMediaDetails(details);
        }
        write([&] { database->add(film); });
        return film;
    }

    // Fetches `url` and hands the answer to the episode's links-page handler.
    Outcome loadEpisodeLinks(const std::shared_ptr<Capitulo>& episode, const std::string& url, DoneFlag done = nullptr) {
        // A null flag becomes a fresh false one, so the completion is expected by default;
        // DoneFlagSilencesTheAnswerButLinksAreStored passes true instead.
        if (!done) done = std::make_shared<bool>(false);
        Outcome outcome;
        // Set after parseEnlacesPage returns, not by the completion: with a true done flag the
        // completion never runs, and waiting on it would time out.
        bool answered = false;
        db::ThreadSafeReference<Capitulo> reference(episode);
        site::getPage(url, [&, reference, done](const net::HttpResponse& answer) {
            parseEnlacesPage(answer, reference, site::Account::shared().session(), done, [&](bool failed) {
                outcome.called = true;
                outcome.failed = failed;
            });
            answered = true;
        });
        // The Outcome and answered are locals captured by reference, so the helper must not return
        // before the callback has written them.
        EXPECT_TRUE(testkit::waitUntil([&] { return answered; }));
        return outcome;
    }

    // Same flow for a film through parseMediaEnlacesPage, always with a false done flag, so its
    // completion is expected to run.
    Outcome loadFilmLinks(const std::shared_ptr<Media>& film, const std::string& url) {
        Outcome outcome;
        bool answered = false;
        db::ThreadSafeReference<Media> reference(film);
        site::getPage(url, [&, reference](const net::HttpResponse& answer) {
            parseMediaEnlacesPage(answer, reference, site::Account::shared().session(), std::make_shared<bool>(false), [&](bool failed) {
                outcome.called = true;
                outcome.failed = failed;
            });
            answered = true;
        });
        EXPECT_TRUE(testkit::waitUntil([&] { return answered; }));
        return outcome;
    }

    // Unlike the other helpers, waits on outcome.called itself, so parseFinalLink must call its
    // completion on success and failure alike.
    Outcome loadFinalLink(const std::shared_ptr<Enlace>& link) {
        Outcome outcome;
        site::getPage(link->href(), [&](const net::HttpResponse& answer) {
            parseFinalLink(answer, link, [&](bool failed) {
                outcome.called = true;
                outcome.failed = failed;
            });
        });
        EXPECT_TRUE(testkit::waitUntil([&] { return outcome.called; }));
        return outcome;
    }
};

TEST_F(LinksPages, EpisodePageStoresItsLinksInPageOrder) {
    auto episode = storeEpisode("c-1");
    auto outcome = loadEpisodeLinks(episode, episode->href());
    ASSERT_TRUE(outcome.called);
    EXPECT_FALSE(outcome.failed);

    // The anchor without an address is skipped; the "#download" links are not online links.
    const std::string base = site->url() + "/aportes/ver/";
    // The default page at the episode's path gives three online links, stored in page order and
    // keyed by href.
    ASSERT_EQ(hrefs(episode->enlaces()), (std::vector<std::string>{base + "9001", base + "9002", base + "9003"}));
    // No row exists under an empty href, so the skipped anchor left nothing behind.
    EXPECT_FALSE(database->object<Enlace>(""));

    auto first = episode->enlaces()[0];
    EXPECT_EQ(first->host(), "openload");
    EXPECT_EQ(first->uploader(), "pepe_99");
    EXPECT_EQ(first->calidad(), "HD 720");
    EXPECT_EQ(first->sonido(), "Excelente");
    EXPECT_EQ(first->idioma(), "spanish");
    EXPECT_EQ(first->subtitulos(), "english");  // the third language image is not read
    // A freshly scraped link has not been through its own link page, so both resolved fields start
    // empty.
    EXPECT_EQ(first->finalLink(), "");
    EXPECT_EQ(first->hostLink(), "");

    auto second = episode->enlaces()[1];
    EXPECT_EQ(second->host(), "powvideo");
    EXPECT_EQ(second->idioma(), "latino");
    EXPECT_EQ(second->subtitulos(), "");

    auto bare = episode->enlaces()[2];
    // The third row lacks those parts; each missing field comes back as an empty string, and the
    // page still succeeds.
    EXPECT_EQ(bare->host(), "");
    EXPECT_EQ(bare->uploader(), "");
    EXPECT_EQ(bare->calidad(), "SD");
    EXPECT_EQ(bare->idioma(), "");

    // Reading a links page also saves the session's cookies; two entries end up under
    // savedCookies.
    EXPECT_EQ(UserDefaults::standard().dictionaryArray("savedCookies")->size(), 2u);
}

TEST_F(LinksPages, RescrapingUpdatesInPlaceAndKeepsResolvedFields) {
    auto episode = storeEpisode("c-1");
    auto other = storeEpisode("c-2");
    const std::string href = site->url() + "/aportes/ver/9002";
    // Already stored under another episode, resolved, with values the page has changed since.
    auto known = Enlace::initFromScrape("oldhost", "old", "old", "old", "old", "old", href);
    // known belongs to other, not to episode, and already carries resolved fields; its href is one
    // that episode's page lists.
    write([&] {
        other->enlaces().append(known);
        known->setFinalLink("/ir/resuelto");
        known->setHostLink("https://host.example/v/1");
    });

    // Loading twice shows that a second pass neither duplicates rows nor loses what the first
    // stored.
    ASSERT_FALSE(loadEpisodeLinks(episode, episode->href()).failed);
    ASSERT_FALSE(loadEpisodeLinks(episode, episode->href()).failed);

    EXPECT_EQ(episode->enlaces().count(), 3u);
    EXPECT_EQ(episode->enlaces()[1]->href(), href);
    // The row is shared: it takes its page position in episode's list and stays in other's list as
    // well.
    EXPECT_EQ(hrefs(other->enlaces()), std::vector<std::string>{href});
    auto stored = database->object<Enlace>(href);
    // The scraped fields take the page's new values, while finalLink and hostLink, which the page
    // does not carry, keep the resolved ones.
    EXPECT_EQ(stored->host(), "powvideo");
    EXPECT_EQ(stored->calidad(), "DVD Rip");
    EXPECT_EQ(stored->finalLink(), "/ir/resuelto");
    EXPECT_EQ(stored->hostLink(), "https://host.example/v/1");
}

TEST_F(LinksPages, APageAnswerMakesTheListExactlyThePagesLinks) {
    // A links page written as the site writes it: one "a.aporte" per code, in page order.
    auto page = [&](std::vector<std::string> codes) {
        std::string html = "<html><body><div id=\"online\">";
        for (const auto& code : codes)
            html += "<a class=\"aporte\" href=\"" + site->url() + "/aportes/ver/" + code +
                    "\"><span class=\"host\"><img src=\"/h/openload.png\"></span></a>";
        return html + "</div></body></html>";
    };
    const std::string base = site->url() + "/aportes/ver/";
    struct Case {
        const char* what;
        std::vector<std::string> before;  // the codes the page listed
        std::vector<std::string> now;     // the codes it lists now (an address twice counts once)
        std::vector<std::string> stored;  // the episode's list after the answer
    };
    // Worked example: before l1, l2, l3 and now l4, l2 leaves l4, l2; l2 keeps its /ir/l2 path
    // from the first pass, and l4, being new, has an empty one.
    const Case cases[] = {
        {"links dropped, one added before a kept one", {"l1", "l2", "l3"}, {"l4", "l2"}, {"l4", "l2"}},
        {"same links in another order", {"l1", "l2"}, {"l2", "l1"}, {"l2", "l1"}},
        {"a link listed twice", {"l1"}, {"l5", "l1", "l5"}, {"l5", "l1"}},
        {"no link left", {"l1", "l2"}, {}, {}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh episode per case keeps the lists apart; n gives ids x-1, x-2 and so on.
        auto episode = storeEpisode("x-" + std::to_string(++n));
        const std::string path = "/aportes/capitulo/" + episode->id();
        site->serveText(path, page(c.before));
        ASSERT_FALSE(loadEpisodeLinks(episode, episode->href()).failed);
        // What the chain resolved for a link stays with it.
        write([&] {
            // Each link gets a path built from its code, for example base + l2 gets /ir/l2, so the
            // second pass can tell kept rows from new ones.
            for (const auto& link : episode->enlaces()) link->setFinalLink("/ir/" + link->href().substr(base.size()));
        });

        site->serveText(path, page(c.now));
        ASSERT_FALSE(loadEpisodeLinks(episode, episode->href()).failed);
        std::vector<std::string> expected;
        for (const auto& code : c.stored) expected.push_back(base + code);
        EXPECT_EQ(hrefs(episode->enlaces()), expected);
        for (const auto& link : episode->enlaces()) {
            const std::string code = link->href().substr(base.size());
            // Only a code that was on the first page can have kept a path; a code first seen on
            // the second page must start empty.
            const bool known = std::find(c.before.begin(), c.before.end(), code) != c.before.end();
            EXPECT_EQ(link->finalLink(), known ? "/ir/" + code : "") << code;
        }
    }

    // A film's list follows its page the same way.
    auto film = storeFilm("p-9", true);
    site->serveText("/aportes/peli/p-9", page({"f1", "f2", "f3"}));
    ASSERT_FALSE(loadFilmLinks(film, film->mediaDetails()->href()).failed);
    site->serveText("/aportes/peli/p-9", page({"f4", "f2"}));
    ASSERT_FALSE(loadFilmLinks(film, film->mediaDetails()->href()).failed);
    EXPECT_EQ(hrefs(film->mediaDetails()->enlaces()), (std::vector<std::string>{base + "f4", base + "f2"}));
}

TEST_F(LinksPages, DoneFlagSilencesTheAnswerButLinksAreStored) {
    auto episode = storeEpisode("c-1");
    // The list still fills with three links, so a true flag only suppresses the completion, not
    // the storing.
    auto outcome = loadEpisodeLinks(episode, episode->href(), std::make_shared<bool>(true));
    EXPECT_FALSE(outcome.called);
    EXPECT_EQ(episode->enlaces().count(), 3u);
}

TEST_F(LinksPages, FailedPagesStoreNothing) {
    auto episode = storeEpisode("c-1");
    for (int status : {404, 500}) {
        // Both statuses serve the real links page body, so the failure comes from the status
        // alone.
        site->servePage("/aportes/capitulo/c-1", "episode-links.html", status);
        auto outcome = loadEpisodeLinks(episode, episode->href());
        EXPECT_TRUE(outcome.called && outcome.failed) << status;
    }
    EXPECT_EQ(episode->enlaces().count(), 0u);
    // A failed page saves no cookies.
    EXPECT_FALSE(UserDefaults::standard().contains("savedCookies"));

    // With the site down there is no page at all; getPage still answers and the handler still
    // reports a failure.
    site->setDown(true);
    auto outcome = loadEpisodeLinks(episode, episode->href());
    EXPECT_TRUE(outcome.called && outcome.failed);

    // An unusable address never reaches the site and fails the same way.
    site->setDown(false);
    outcome = loadEpisodeLinks(episode, "no es una dirección");
    EXPECT_TRUE(outcome.called && outcome.failed);
    EXPECT_EQ(episode->enlaces().count(), 0u);
}

TEST_F(LinksPages, APageThatIsNotALinksPageKeepsTheStoredLinksAndFails) {
    // An episode's and a film's links l1 and l2 are stored; the site then serves another page
    // in place of their links pages, with status 200.
    const std::string base = site->url() + "/aportes/ver/";
    const std::vector<std::string> stored{base + "l1", base + "l2"};
    const std::string linksPage = "<html><body><div id=\"online\"><a class=\"aporte\" href=\"" + stored[0] +
                                  "\"></a><a class=\"aporte\" href=\"" + stored[1] + "\"></a></div></body></html>";
    auto episode = storeEpisode("c-1");
    auto film = storeFilm("p-1", true);
    site->serveText("/aportes/capitulo/c-1", linksPage);
    site->serveText("/aportes/peli/p-1", linksPage);
    ASSERT_FALSE(loadEpisodeLinks(episode, episode->href()).failed);
    ASSERT_FALSE(loadFilmLinks(film, film->mediaDetails()->href()).failed);
    ASSERT_EQ(hrefs(episode->enlaces()), stored);
    ASSERT_EQ(hrefs(film->mediaDetails()->enlaces()), stored);
    struct Case {
        const char* what;
        std::string body;
        bool signedIn;  // whether the app believes the user is signed in
        int lapses;     // lapses reported by the two pages
    };
    const Case cases[] = {
        {"the login form: the session has lapsed", site->page("login.html"), true, 1},
        {"the login form after a sign-out", site->page("login.html"), false, 0},
        {"a maintenance notice", site->page("notice.html"), true, 0},
        {"an error page", site->page("error-page.html"), true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // signedIn tells SessionLapses whether the app is signed in; only the signed-in login form
        // case expects a lapse.
        testkit::SessionLapses lapses(c.signedIn);
        site->serveText("/aportes/capitulo/c-1", c.body);
        site->serveText("/aportes/peli/p-1", c.body);
        auto outcome = loadEpisodeLinks(episode, episode->href());
        EXPECT_TRUE(outcome.called && outcome.failed);
        outcome = loadFilmLinks(film, film->mediaDetails()->href());
        EXPECT_TRUE(outcome.called && outcome.failed);
        EXPECT_EQ(hrefs(episode->enlaces()), stored);
        EXPECT_EQ(hrefs(film->mediaDetails()->enlaces()), stored);
        // A login form served for both the episode and the film, while signed in, counts as one
        // lapse, not two.
        EXPECT_EQ(lapses.count(), c.lapses);
    }

    // A links page whose container holds no link is the site's answer: the list empties.
    site->serveText("/aportes/capitulo/c-1", "<html><body><div id=\"online\"></div></body></html>");
    // The container is present but empty, so this is read as a real answer: success, and the
    // stored list empties.
    ASSERT_FALSE(loadEpisodeLinks(episode, episode->href()).failed);
    EXPECT_EQ(episode->enlaces().count(), 0u);
}

TEST_F(LinksPages, FilmPageListsLinksUnderTheDetails) {
    auto film = storeFilm("p-1", true);
    auto outcome = loadFilmLinks(film, film->mediaDetails()->href());
    ASSERT_TRUE(outcome.called);
    EXPECT_FALSE(outcome.failed);
    auto links = film->mediaDetails()->enlaces();
    ASSERT_EQ(links.count(), 2u);
    EXPECT_EQ(links[0]->host(), "streamplay");
    EXPECT_EQ(links[0]->idioma(), "english");
    EXPECT_EQ(links[0]->subtitulos(), "spanish");
    EXPECT_EQ(links[1]->uploader(), "marta");
}

TEST_F(LinksPages, FilmWithoutDetailsIsAFailureAndStoresNothing) {
    auto film = storeFilm("p-2", false);
    auto outcome = loadFilmLinks(film, site->url() + "/aportes/peli/p-2");
    EXPECT_TRUE(outcome.called && outcome.failed);
    // The handler fails before storing anything: no Enlace exists in the database at all.
    EXPECT_EQ(database->objects<Enlace>().count(), 0u);
}

TEST_F(LinksPages, LinkPageGivesTheFirstVisitButtonsPath) {
    auto link = Enlace::initFromScrape("openload", "", "", "", "", "", site->url() + "/aportes/ver/9001");
    write([&] { database->add(link); });
    auto outcome = loadFinalLink(link);
    EXPECT_FALSE(outcome.failed);
    EXPECT_EQ(link->finalLink(), "/ir/a1b2c3d4");

    // A page without a usable path stores the empty path and is still a success.
    site->serveText("/aportes/ver/9001", "<html><body><div class='visit-buttons'><span>-</span></div>"
                                         "<div class='visit-buttons'><a href='/ir/x'>x</a></div></body></html>");
    // Only the first visit-buttons block counts; it holds no anchor, so the /ir/x in the second
    // block is not taken.
    outcome = loadFinalLink(link);
    EXPECT_FALSE(outcome.failed);
    EXPECT_EQ(link->finalLink(), "");

    write([&] { link->setFinalLink("/ir/guardado"); });
    // A 500 answer fails and leaves the path stored just before as it was.
    site->servePage("/aportes/ver/9001", "link.html", 500);
    outcome = loadFinalLink(link);
    EXPECT_TRUE(outcome.failed);
    EXPECT_EQ(link->finalLink(), "/ir/guardado");
}
