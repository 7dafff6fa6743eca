// Playing a resolved stream: the duration probe, the player screen with the stream's headers,
// the Cast load, the seen marks, the next-episode offer and the alert endings.

#include "EventLoop.h"
#include "FakeCastReceiver.h"
#include "FakeMediaApi.h"
#include "FakeSite.h"
#include "FakeStreamHost.h"
#include "PlayerScreenFixture.h"
#include "UserInput.h"

#include "model/MyMedia.h"
#include "platform/media/cast/CastContext.h"
#include "platform/media/cast/ExpandedControlsViewController.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/controls/Label.h"
#include "playback/CustomAVPlayerViewController.h"
#include "playback/MediaManager.h"
#include "playback/PlayerHandOff.h"

#include <QPointer>

#include <cstdlib>

using testkit::FakeStreamHost;
using testkit::waitUntil;

namespace {

// Collects the alerts currently visible whose title matches exactly; an empty result means none
// shows.
std::vector<std::shared_ptr<ui::AlertView>> alertsTitled(const std::string& title) {
    std::vector<std::shared_ptr<ui::AlertView>> found;
    for (auto& alert : ui::AlertView::visibleAlerts())
        if (alert->title() == title) found.push_back(alert);
    return found;
}

// Hides every visible alert so a later wait for an alert sees only new ones.
void closeAlerts() {
    for (auto& alert : ui::AlertView::visibleAlerts()) alert->hideView();
}

// Player-screen tests in a 375 by 667 window, with a fake stream host serving clips.
class HandOffTest : public PlayerScreenTest {
protected:
    HandOffTest() : PlayerScreenTest(ui::Rect(0, 0, 375, 667)) {}
    // The Cast session is ended before the base teardown because the session manager is shared and
    // would otherwise carry into the next test.
    void TearDown() override {
        media::CastContext::sharedInstance().sessionManager().endSessionAndStopCasting(false);
        PlayerScreenTest::TearDown();
    }
    // Counts requests the fake site received at the seen path; for id "c1-2" that is
    // "/set/episode/c1-2/seen".
    std::size_t seenMarks(const std::string& id) const {
        return testkit::FakeSite::shared().requestsTo("/set/episode/" + id + "/seen").size();
    }

    FakeStreamHost host;
};

}  // namespace

TEST_F(HandOffTest, ProbeAcceptsReadableStreamsWithTheirHeaders) {
    playback::PlayerHandOff handOff;
    struct Case {
        playback::StreamRequest stream;
        bool readable;
    } cases[] = {
        {{host.clipUrl(), {}}, true},
        {{host.guardedUrl(), {{"Referer", FakeStreamHost::requiredReferer()}}}, true},
        {{host.guardedUrl(), {}}, false},
        {{host.notVideoUrl(), {}}, false},
        {{"", {}}, false},
    };
    // Each case probes and waits for its callback before the next starts, since seconds and done
    // are captured by reference.
    for (const auto& c : cases) {
        std::optional<double> seconds;
        bool done = false;
        handOff.probeDuration(c.stream, [&](std::optional<double> s) {
            seconds = s;
            done = true;
        });
        // The URL is streamed into the failure message so a failing case can be told apart.
        ASSERT_TRUE(waitUntil([&] { return done; })) << c.stream.url;
        EXPECT_EQ(seconds.has_value(), c.readable) << c.stream.url;
        if (c.readable) {
            // A readable stream must report the clip's length within 0.2 seconds.
            EXPECT_NEAR(*seconds, FakeStreamHost::clipSeconds, 0.2);
        }
    }
}

TEST_F(HandOffTest, AFilmPlaysInThePlayerWithItsHeaders) {
    screen->finalMedia = storeFilm();
    write([&] { screen->finalMedia->setStatus("Pending"); });  // in the user's list
    // The headers set on the screen must reach the stream host, since the guarded URL is readable
    // only with the required Referer.
    screen->playerHeaders = {{"Referer", FakeStreamHost::requiredReferer()}};
    screen->playVideo(host.guardedUrl());
    ASSERT_TRUE(waitUntil([&] { return playerScreen() != nullptr; }));
    CustomAVPlayerViewController* player = playerScreen();
    EXPECT_EQ(player->rootController, screen);
    EXPECT_TRUE(player->allowsPictureInPicturePlayback());
    EXPECT_TRUE(player->entersFullScreenWhenPlaybackBegins());
    // Playback is awaited until the player reports it is ready and then checked to be playing.
    ASSERT_TRUE(waitUntil([&] { return player->player()->status() == media::Player::Status::readyToPlay; }));
    EXPECT_TRUE(player->player()->isPlaying());
    // The first request to the guarded clip carried the Referer from playerHeaders.
    EXPECT_EQ(host.requestsTo("/guarded/clip.mp4").at(0).header("Referer"), FakeStreamHost::requiredReferer());
    // The player screen carries the Cast button.
    ASSERT_EQ(player->navigationItem().rightBarButtonItems().size(), 1u);

    // The film is posted to the shared API once the player shows, and no chapter is posted for a
    // film.
    ASSERT_TRUE(waitUntil([] { return testkit::FakeMediaApi::shared().postedMedia().size() == 1; }));
    EXPECT_TRUE(testkit::FakeMediaApi::shared().postedChapters().empty());
    // The shared API gets the film, not the user's list word.
    const auto posted = testkit::FakeMediaApi::shared().postedMedia()[0];
    EXPECT_EQ(posted["id"], "film-1");
    // The status is blank even though the film was stored as Pending.
    EXPECT_EQ(posted["status"], "");
    EXPECT_TRUE(testkit::FakeMediaApi::accountData(posted).empty()) << posted.dump();
    // A film gets no seen marks.
    EXPECT_TRUE(testkit::FakeSite::shared().requestsTo("/set/episode").empty());

    // A film's player closing offers nothing.
    player->close();
    // A short pump gives any offer time to appear before its absence is checked.
    testkit::pumpFor(std::chrono::milliseconds(100));
    EXPECT_TRUE(alertsTitled("\u00a1Ey!").empty());
}

TEST_F(HandOffTest, AnEpisodeIsPostedAndMarkedSeenOnceTheplayerIsShown) {
    screen->finalMedia = storeSeries({{1, {1, 2}}});
    screen->actualChapter = episode(1, 1);
    // Seen before, the episode is still marked seen again when it plays.
    write([&] { screen->actualChapter->setVisto(true); });  // seen before: watched again
    screen->playVideo(host.clipUrl());
    // The seen mark is awaited first; the player is then expected to be up.
    ASSERT_TRUE(waitUntil([&] { return seenMarks(episodeId(1, 1)) == 1; }));
    ASSERT_NE(playerScreen(), nullptr);
    ASSERT_TRUE(waitUntil([] { return testkit::FakeMediaApi::shared().postedChapters().size() == 1; }));
    // The shared API gets the episode, not the user's seen mark.
    const auto posted = testkit::FakeMediaApi::shared().postedChapters()[0];
    EXPECT_EQ(posted["id"], episodeId(1, 1));
    // The posted episode has visto false although it was stored as seen.
    EXPECT_EQ(posted["visto"], false);
    EXPECT_TRUE(testkit::FakeMediaApi::accountData(posted).empty()) << posted.dump();
}

TEST_F(HandOffTest, AnAddressThatIsNoStreamShowsTheCommonAlert) {
    screen->finalMedia = storeFilm();
    // An empty string, text that is no address, and an ftp address each must end in the same error
    // alert without a player.
    for (const std::string url : {"", "not an address", "ftp://127.0.0.1/a.mp4"}) {
        screen->playVideo(url);
        ASSERT_TRUE(waitUntil([] { return !alertsTitled("Error").empty(); })) << url;
        EXPECT_EQ(alertsTitled("Error")[0]->subtitle(), "Ha ocurrido un error; por favor, int\u00e9ntalo de nuevo m\u00e1s tarde");
        EXPECT_EQ(playerScreen(), nullptr);
        // The alert is closed and the loop pumps briefly so the next case waits for its own alert.
        closeAlerts();
        testkit::pumpFor(std::chrono::milliseconds(20));
    }
    // No media is posted when nothing plays.
    EXPECT_TRUE(testkit::FakeMediaApi::shared().postedMedia().empty());
}

TEST_F(HandOffTest, AnEpisodeIsCastWithItsMetadataAndMarkedSeenAfterTheLoad) {
    testkit::FakeCastReceiver receiver("Salón");
    auto& manager = media::CastContext::sharedInstance().sessionManager();
    // A session is connected before playVideo, so the stream goes to the receiver instead of a
    // player.
    manager.startSession(std::make_shared<const media::CastDevice>(receiver.device()));
    ASSERT_TRUE(waitUntil([&] { return manager.hasConnectedSession(); }));

    screen->finalMedia = storeSeries({{1, {1, 2}}});
    screen->actualChapter = episode(1, 2);
    // A link chosen by hand: no automatic duration, so the cast measures its own stream.
    screen->videoDuration = 4321;
    screen->playVideo(host.clipUrl());
    // The load is read from the messages the fake receiver got on the media namespace.
    ASSERT_TRUE(waitUntil([&] { return !receiver.messages("urn:x-cast:com.google.cast.media", "QUEUE_LOAD").empty(); }));
    const auto load = receiver.messages("urn:x-cast:com.google.cast.media", "QUEUE_LOAD")[0].payload;
    const auto& media = load["items"][0]["media"];
    EXPECT_EQ(media["contentId"], host.clipUrl());
    EXPECT_EQ(media["metadata"]["metadataType"], 2);
    EXPECT_EQ(media["metadata"]["title"], "Episodio 1x2");
    // The duration sent is the stream's measured length, not the 4321 set on the screen.
    EXPECT_NEAR(media["duration"].get<double>(), FakeStreamHost::clipSeconds, 0.2);
    EXPECT_EQ(load["repeatMode"], "REPEAT_OFF");
    EXPECT_EQ(load["items"][0]["preloadTime"], 5.0);

    // The episode is marked seen once the load is accepted, and no player screen opens while
    // casting.
    ASSERT_TRUE(waitUntil([&] { return seenMarks(episodeId(1, 2)) == 1; }));
    EXPECT_EQ(playerScreen(), nullptr);  // no player while casting
    // The expanded Cast controls come up on top once the load goes through.
    ASSERT_TRUE(waitUntil([&] {
        return dynamic_cast<media::ExpandedControlsViewController*>(window->topmostViewController()) != nullptr;
    }));
    EXPECT_EQ(screen->videoDuration, 4321);  // only the automatic chain writes it
}

TEST_F(HandOffTest, ARefusedCastLoadMarksNothing) {
    testkit::FakeCastReceiver receiver("Salón");
    auto& manager = media::CastContext::sharedInstance().sessionManager();
    manager.startSession(std::make_shared<const media::CastDevice>(receiver.device()));
    ASSERT_TRUE(waitUntil([&] { return manager.hasConnectedSession(); }));
    screen->finalMedia = storeSeries({{1, {1}}});
    screen->actualChapter = episode(1, 1);
    // The receiver refuses the load, so no seen mark may follow.
    receiver.setFailLoad(true);
    screen->playVideo(host.clipUrl());
    ASSERT_TRUE(waitUntil([&] { return !receiver.messages("urn:x-cast:com.google.cast.media", "QUEUE_LOAD").empty(); }));
    // Waiting for something not to happen cannot end early, so the test pumps 300 ms before
    // checking that no mark came.
    testkit::pumpFor(std::chrono::milliseconds(300));
    EXPECT_EQ(seenMarks(episodeId(1, 1)), 0u);
    EXPECT_EQ(playerScreen(), nullptr);
}

TEST_F(HandOffTest, ClosingThePlayerOffersTheNextEpisodeOnce) {
    screen->finalMedia = storeSeries({{1, {1, 2}}, {2, {1}}});
    // The shared current media and episode and the screen's episode all point at 1x2, whose next
    // is 2x1 since season 1 has no episode 3.
    MyMedia::shared().mediaActual = screen->finalMedia;
    MyMedia::shared().capituloActual = episode(1, 2);
    screen->actualChapter = episode(1, 2);
    screen->enlaceActual = link("played", "openload", "spanish");
    // Of 2x1's links only n3 shares the played link's host, audio and subtitles.
    addLinks(episode(2, 1), {link("n1", "powvideo", "spanish"), link("n2", "streamcloud", "spanish"),
                             link("n3", "openload", "spanish")});
    screen->playVideo(host.clipUrl());
    ASSERT_TRUE(waitUntil([&] { return playerScreen() != nullptr; }));
    CustomAVPlayerViewController* player = playerScreen();

    // Covered by another screen: no offer.
    player->present(std::make_unique<ui::ViewController>(), false);
    testkit::pumpFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(alertsTitled("\u00a1Ey!").empty());
    player->dismiss(false);  // what it presented goes
    testkit::pumpFor(std::chrono::milliseconds(50));

    player->close();
    ASSERT_TRUE(waitUntil([] { return alertsTitled("\u00a1Ey!").size() == 1; }));
    auto offer = alertsTitled("\u00a1Ey!")[0];
    EXPECT_EQ(offer->subtitle(), "¿Quieres ver el próximo capítulo?");
    EXPECT_EQ(offer->buttonTitles(), (std::vector<std::string>{"\u00a1Claro!", "Ahora no"}));
    // Accepting plays 2x1 with n3 and moves the screen's and shared current episode to it.
    ASSERT_TRUE(offer->pressButton("\u00a1Claro!"));
    // Season 2's first episode, with the link like the one played (same host).
    ASSERT_TRUE(waitUntil([&] { return !screen->played.empty(); }));
    EXPECT_EQ(screen->played, (std::vector<std::string>{"n3"}));
    EXPECT_EQ(screen->actualChapter->id(), episodeId(2, 1));
    EXPECT_EQ(MyMedia::shared().capituloActual->id(), episodeId(2, 1));
    EXPECT_EQ(screen->nextChapter->id(), episodeId(2, 1));
    // The played episode is marked seen, and after a pump no second offer shows, so the offer
    // comes only once.
    ASSERT_TRUE(waitUntil([&] { return seenMarks(episodeId(1, 2)) >= 1; }));
    testkit::pumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(alertsTitled("\u00a1Ey!").size(), 0u);
}

// N on the player of an episode does what accepting the offer does, at once: the player closes,
// no question comes, and the next episode plays with the link most like the one played. The top
// bar names what plays; a film's player has no next episode.
TEST_F(HandOffTest, TheNextEpisodeKeyPlaysTheNextEpisodeWithoutAsking) {
    playFromEpisodeWithANextOne();
    screen->playVideo(host.clipUrl());
    ASSERT_TRUE(waitUntil([&] { return playerScreen() != nullptr; }));
    // QPointer turns null when the player is destroyed, which lets the later wait see the player
    // close.
    QPointer<CustomAVPlayerViewController> player = playerScreen();
    // The top bar shows the series title, season x episode with the episode padded to two digits,
    // and the episode's name, joined by middle dots.
    EXPECT_EQ(player->titleLabel()->text(), screen->finalMedia->title() + " \u00b7 1x02 \u00b7 " + episode(1, 2)->nombre());
    EXPECT_TRUE(player->canPlayNextEpisode());

    // N plays the next episode directly, with the same link choice as accepting the offer.
    testkit::keyClick(*window, Qt::Key_N);
    ASSERT_TRUE(waitUntil([&] { return !screen->played.empty(); }));
    EXPECT_EQ(screen->played, (std::vector<std::string>{"n3"}));
    EXPECT_EQ(screen->actualChapter->id(), episodeId(2, 1));
    EXPECT_TRUE(waitUntil([&] { return !player; }));
    ASSERT_TRUE(waitUntil([&] { return seenMarks(episodeId(1, 2)) >= 1; }));
    testkit::mainQueuePassed();
    EXPECT_TRUE(alertsTitled("Hey!!").empty());

    // A film has no next episode, so its title shows alone.
    screen->finalMedia = storeFilm();
    screen->actualChapter = nullptr;
    screen->playVideo(host.clipUrl());
    ASSERT_TRUE(waitUntil([&] { return playerScreen() != nullptr; }));
    EXPECT_EQ(playerScreen()->titleLabel()->text(), screen->finalMedia->title());
    EXPECT_FALSE(playerScreen()->canPlayNextEpisode());
}

TEST_F(HandOffTest, TheNextEpisodesDeadEndsHideTheOverlayAndAlert) {
    screen->finalMedia = storeSeries({{1, {1, 2}}});
    screen->enlaceActual = link("played", "openload", "spanish");
    MyMedia::shared().mediaActual = screen->finalMedia;
    struct Case {
        std::shared_ptr<Capitulo> current;
        const char* why;
    } cases[] = {
        {episode(1, 2), "last episode of the last season"},
        {nullptr, "no current episode"},
        {episode(1, 1), "next episode without a link like the template"},
    };
    // Each case leaves nextChapter set from an earlier offer, then asks for the next episode;
    // every case must end in the error alert.
    for (const auto& c : cases) {
        MyMedia::shared().capituloActual = c.current;
        screen->nextChapter = episode(1, 2);  // left from an earlier offer
        screen->playNextCapitulo();
        ASSERT_TRUE(waitUntil([] { return !alertsTitled("Error").empty(); })) << c.why;
        testkit::pumpFor(std::chrono::milliseconds(20));
        // The view tagged 99 must be gone, and nothing may play.
        EXPECT_EQ(screen->view()->viewWithTag(99), nullptr) << c.why;  // no overlay left
        EXPECT_TRUE(screen->played.empty()) << c.why;
        closeAlerts();
        testkit::pumpFor(std::chrono::milliseconds(20));
    }
}

namespace {

// One link on the fake episode page: its number for the address, its host and its audio for the
// image names.
struct PageLink {
    int number;
    const char* host;
    const char* idioma;
};

// An episode's links page of the fake site listing `links` in order, each at /aportes/ver/<n>.
std::string episodeLinksPage(const std::vector<PageLink>& links) {
    // Each link becomes an anchor of class aporte pointing at /aportes/ver/<number> on the fake
    // site, with host and language images inside spans.
    const std::string site = testkit::FakeSite::shared().url();
    std::string page = "<html><head><title>Enlaces del capitulo</title></head><body><div id=\"online\">";
    for (const auto& l : links) {
        page += "<a class=\"aporte\" href=\"" + site + "/aportes/ver/" + std::to_string(l.number) + "\">";
        page += "<span class=\"host\"><img src=\"" + site + "/images/hosts/" + l.host + ".png\"></span>";
        page += "<span class=\"language\"><img src=\"" + site + "/images/languages/" + l.idioma + ".png\"></span></a>";
    }
    return page + "</div></body></html>";
}

}  // namespace

// The next episode's links are those its page offers now: the page is read before the choice,
// whether the episode has no links stored yet or only stale ones, and the link like the one
// played (same host, audio and subtitles; else a named other host with them) is played. A page
// without such a link ends with the alert; a page that cannot be read leaves the stored links.
TEST_F(HandOffTest, TheNextEpisodeChoosesAmongTheLinksItsPageOffersNow) {
    // Case order matters only for the round counter; each round sets up its own stored links and
    // page.
    const std::string site = testkit::FakeSite::shared().url();
    struct Case {
        const char* why;
        std::vector<std::shared_ptr<Enlace>> stored;
        std::vector<PageLink> page;  // empty: the page answers 500
        std::string played;          // "" for the alert
    } cases[] = {
        {"nothing stored, the page offers the same host", {},
         {{1, "powvideo", "spanish"}, {2, "openload", "latino"}, {3, "openload", "spanish"}},
         site + "/aportes/ver/3"},
        {"nothing stored, the page offers another named host", {},
         {{1, "powvideo", "spanish"}, {4, "streamcloud", "spanish"}},
         site + "/aportes/ver/4"},
        {"nothing stored, the page offers nothing like it", {},
         {{1, "powvideo", "spanish"}, {2, "openload", "latino"}}, ""},
        {"only unlike links stored, the page offers a like one", {link("old-1", "powvideo", "spanish")},
         {{1, "powvideo", "spanish"}, {3, "openload", "spanish"}},
         site + "/aportes/ver/3"},
        {"a like link stored that the page no longer offers", {link("old-2", "openload", "spanish")},
         {{5, "openload", "spanish"}},
         site + "/aportes/ver/5"},
        {"a like link stored, the page cannot be read", {link("old-3", "openload", "spanish")}, {}, "old-3"},
    };
    screen->finalMedia = storeSeries({{1, {1, 2}}});
    MyMedia::shared().mediaActual = screen->finalMedia;
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        screen->played.clear();
        // A fresh page id per round means the request count below can be exactly 1; round 1 uses
        // "c1-2-round-1".
        const std::string id = "c1-2-round-" + std::to_string(++round);
        MyMedia::shared().capituloActual = episode(1, 1);
        screen->actualChapter = episode(1, 1);
        screen->enlaceActual = link("played", "openload", "spanish");
        // Episode 1x2's href points at this round's page and its stored links are cleared before
        // the case's own links are added.
        write([&] {
            episode(1, 2)->setHref(site + "/aportes/capitulo/" + id);
            episode(1, 2)->enlaces().removeAll();
        });
        for (const auto& l : c.stored) addLinks(episode(1, 2), {l});
        // An empty page list makes the fake site answer 500 for that page.
        if (c.page.empty())
            testkit::FakeSite::shared().serveText("/aportes/capitulo/" + id, "", 500);
        else
            testkit::FakeSite::shared().serveText("/aportes/capitulo/" + id, episodeLinksPage(c.page));

        screen->playNextCapitulo();
        if (c.played.empty()) {
            ASSERT_TRUE(waitUntil([] { return !alertsTitled("Error").empty(); }));
            EXPECT_TRUE(screen->played.empty());
            closeAlerts();
        } else {
            // Either outcome ends the wait, so a wrong alert fails on the expectations instead of
            // timing out.
            ASSERT_TRUE(waitUntil([&] { return !screen->played.empty() || !alertsTitled("Error").empty(); }));
            EXPECT_EQ(screen->played, (std::vector<std::string>{c.played}));
            EXPECT_TRUE(alertsTitled("Error").empty());
            EXPECT_EQ(screen->actualChapter->id(), episodeId(1, 2));
        }
        // The page is read exactly once per round, even when a like link is already stored.
        EXPECT_EQ(testkit::FakeSite::shared().requestsTo("/aportes/capitulo/" + id).size(), 1u);
        testkit::pumpFor(std::chrono::milliseconds(20));
    }
}
