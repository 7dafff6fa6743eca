// A request whose wait the user leaves is dropped: the site holds the page the request waits
// for, the user leaves, the page comes, and nothing plays, downloads, opens or alerts; the
// steps after the held page (the descriptor exchange) are never taken. Each request also runs
// without leaving, to show that the held page alone does not stop it.

#include "LoadTimeLimit.h"
#include "MediaScreenFixture.h"

#include "model/Temporada.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/Wait.h"

#include <functional>

namespace {

struct Request {
    const char* name;
    // The path the site holds; the request waits for it.
    const char* heldPath;
    // Stores what the request needs and starts it.
    std::function<void()> start;
};

}  // namespace

class LeftRequest : public MediaScreenTest {
protected:
    // A series "sl" whose season 1 holds episode 1 (current, played with an openload link) and
    // episode 2, whose one openload link has no redirect path yet: its link page is read first.
    void storeSeriesToGoOn() {
        auto serie = storeSerie("sl");
        auto played = makeLink("slp", "openload", "RIP", "latino");
        auto next = makeLink("sln", "openload", "RIP", "latino", "", "");
        auto first = std::make_shared<Capitulo>();
        first->setId("sl-1");
        first->setTemporada(1);
        first->setCapitulo(1);
        auto second = std::make_shared<Capitulo>();
        second->setId("sl-2");
        second->setTemporada(1);
        second->setCapitulo(2);
        auto season = Temporada::initFromScrape(1);
        season->setId("sl-t1");
        write([&] {
            database->add(played);
            database->add(next);
            second->enlaces().append(next);
            database->add(first);
            database->add(second);
            season->capitulos().append(first);
            season->capitulos().append(second);
            database->add(season);
            serie->mediaDetails()->temporadas().append(season);
        });
        screen->finalMedia = serie;
        screen->enlaceActual = played;
        MyMedia::shared().mediaActual = serie;
        MyMedia::shared().capituloActual = first;
    }
};

TEST_F(LeftRequest, ALeftWaitDropsItsRequestAndItsLateAnswerChangesNothing) {
    const Request requests[] = {
        {"one click: the links page", "/aportes/peli/lc",
         [this] {
             // Stored links with their redirect paths; the links page is asked first.
             site->serveText("/aportes/peli/lc", "<html><body></body></html>");
             screen->finalMedia = storeFilm("lc", {makeLink("lca", "openload", "RIP", "latino")},
                                                site->url() + "/aportes/peli/lc");
             screen->oneClickPlay("LATINO");
         }},
        {"one click download: the links page", "/aportes/peli/ld",
         [this] {
             site->serveText("/aportes/peli/ld", "<html><body></body></html>");
             screen->finalMedia = storeFilm("ld", {makeLink("lda", "openload", "RIP", "latino")},
                                                site->url() + "/aportes/peli/ld");
             screen->oneClickDownload("LATINO");
         }},
        {"one click: a candidate's link page", "/aportes/ver/lp",
         [this] {
             // No links page; the one candidate has no redirect path: its link page is read.
             screen->finalMedia = storeFilm("lp", {makeLink("lp", "openload", "RIP", "latino", "", "")});
             screen->oneClickPlay("LATINO");
         }},
        {"a link chosen by hand: its link page", "/aportes/ver/lm",
         [this] {
             auto link = makeLink("lm", "openload", "RIP", "latino", "", "");
             screen->finalMedia = storeFilm("lm", {link});
             screen->beginRequest();
             screen->playEnlace(link);
         }},
        {"the next episode: its link's page", "/aportes/ver/sln",
         [this] {
             storeSeriesToGoOn();
             screen->playNextCapitulo();
         }},
    };
    for (const auto& request : requests) {
        for (const bool leave : {false, true}) {
            SCOPED_TRACE(std::string(request.name) + (leave ? ", left" : ", waited for"));
            service->reset();
            resolveHost("openload");
            handOff->played.clear();
            handOff->probed.clear();
            segues().clear();
            const std::size_t asked = site->requestsTo(request.heldPath).size();

            site->pages().close();
            request.start();
            ASSERT_TRUE(testkit::waitUntil([&] {
                return site->requestsTo(request.heldPath).size() > asked && overlayParts() > 0;
            }));
            if (leave) {
                EXPECT_TRUE(ui::leaveWaitsIn(*screen->view()));
                testkit::pumpFor(20ms);
                EXPECT_EQ(overlayParts(), 0);
            }
            site->pages().open();

            if (!leave) {
                // Waited for: the request goes on past the held page to the host and ends.
                ASSERT_TRUE(waitForEnd());
                EXPECT_FALSE(service->steps("openload").empty());
                EXPECT_FALSE(handOff->probed.empty() && handOff->played.empty());
            } else {
                // The held page has been answered; what would follow it has had its time.
                ASSERT_TRUE(testkit::waitUntil([&] { return site->server().answering() == 0; }));
                testkit::pumpFor(600ms);
                EXPECT_TRUE(service->steps("openload").empty());
                EXPECT_TRUE(handOff->probed.empty());
                EXPECT_TRUE(handOff->played.empty());
                EXPECT_TRUE(segues().empty());
                EXPECT_EQ(alertTexts(), std::vector<std::string>{});
            }
            testkit::pumpFor(50ms);
            EXPECT_EQ(overlayParts(), 0);
            for (const auto& alert : ui::AlertView::visibleAlerts()) alert->hideView();
        }
    }
}

// A request left and a new one started on the same screen: the new one runs to its end, the
// old one's late answer does nothing to it.
TEST_F(LeftRequest, ANewRequestAfterALeftOneRunsAlone) {
    site->serveText("/aportes/peli/ln", "<html><body></body></html>");
    screen->finalMedia = storeFilm("ln", {makeLink("lna", "openload", "RIP", "latino")}, site->url() + "/aportes/peli/ln");
    site->pages().close();
    screen->oneClickPlay("LATINO");
    ASSERT_TRUE(testkit::waitUntil([&] { return !site->requestsTo("/aportes/peli/ln").empty() && overlayParts() > 0; }));
    ASSERT_TRUE(ui::leaveWaitsIn(*screen->view()));
    screen->oneClickPlay("LATINO");
    ASSERT_TRUE(testkit::waitUntil([&] { return site->requestsTo("/aportes/peli/ln").size() == 2 && overlayParts() > 0; }));
    site->pages().open();
    ASSERT_TRUE(waitForEnd());
    testkit::pumpFor(400ms);
    EXPECT_EQ(handOff->played.size(), 1u);
    EXPECT_EQ(resolvedPages("openload").size(), 1u);
    EXPECT_TRUE(alertTexts().empty());
    EXPECT_EQ(overlayParts(), 0);
}

// A request the site holds past the load time limit ends by itself: its wait goes, an alert
// says what did not come and offers "Reintentar"; the held answer, when it comes, plays and
// opens nothing; trying again runs the same request to its end.
TEST_F(LeftRequest, ARequestHeldPastTheTimeLimitSaysSoAndIsTriedAgain) {
    testkit::ShortLoadTimeLimit limit(300ms);
    struct Held {
        const char* name;
        const char* heldPath;
        std::function<void()> start;
        std::string message;
        bool opensTheLinks;  // "TODOS LOS ENLACES": the links screen, else a play
    };
    const Held requests[] = {
        {"a play", "/aportes/peli/tp",
         [this] {
             site->serveText("/aportes/peli/tp", "<html><body></body></html>");
             screen->finalMedia = storeFilm("tp", {makeLink("tpa", "openload", "RIP", "latino")},
                                                site->url() + "/aportes/peli/tp");
             screen->oneClickPlay("LATINO");
         },
         "No ha llegado el v\u00eddeo. Comprueba tu conexi\u00f3n e int\u00e9ntalo de nuevo.", false},
        {"the links", "/aportes/peli/tl",
         [this] {
             site->serveText("/aportes/peli/tl", "<html><body></body></html>");
             screen->finalMedia = storeFilm("tl", {makeLink("tla", "openload", "RIP", "latino")},
                                                site->url() + "/aportes/peli/tl");
             screen->oneClickPlay("TODOS LOS ENLACES - VER/DESCARGAR");
         },
         "No han llegado los enlaces. Comprueba tu conexi\u00f3n e int\u00e9ntalo de nuevo.", true},
    };
    for (const auto& request : requests) {
        SCOPED_TRACE(request.name);
        resolveHost("openload");
        handOff->played.clear();
        segues().clear();
        site->pages().close();
        request.start();
        ui::AlertController* alert = nullptr;
        ASSERT_TRUE(testkit::waitUntil([&] {
            alert = dynamic_cast<ui::AlertController*>(screen->presentedViewController());
            return alert != nullptr;
        }));
        EXPECT_EQ(alert->alertTitle(), "No se ha podido cargar");
        EXPECT_EQ(alert->message(), request.message);
        EXPECT_EQ(overlayParts(), 0);
        site->pages().open();
        ASSERT_TRUE(testkit::waitUntil([&] { return site->server().answering() == 0; }));
        testkit::pumpFor(300ms);
        EXPECT_TRUE(handOff->played.empty());
        EXPECT_TRUE(segues().empty());
        EXPECT_EQ(alertTexts(), std::vector<std::string>{});

        ASSERT_TRUE(alert->pressAction("Reintentar"));
        ASSERT_TRUE(waitForEnd());
        if (request.opensTheLinks) {
            EXPECT_EQ(segues(), std::vector<std::string>{"toEnlaces"});
        } else {
            EXPECT_EQ(handOff->played.size(), 1u);
        }
        EXPECT_TRUE(testkit::waitUntil([&] { return overlayParts() == 0; }));
        ASSERT_TRUE(testkit::waitUntil([&] { return screen->presentedViewController() == nullptr; }));
    }
}
