// Playback resumed where the account left it, and the player's media panel driven from the
// desktop: the resume rule, the account's own positions, a resumed play with its note, and
// Next as the next episode.

#include "EventLoop.h"
#include "FakeLongClipHost.h"
#include "FakeMediaApi.h"
#include "FakeNotificationService.h"
#include "FakeSite.h"
#include "MprisClient.h"
#include "PlayerScreenFixture.h"

#include "model/MyMedia.h"
#include "model/PosicionReproduccion.h"
#include "model/ResumePositions.h"
#include "platform/foundation/Settings.h"
#include "platform/media/player/ResumeNoteView.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controllers/Window.h"
#include "playback/CustomAVPlayerViewController.h"
#include "playback/MediaManager.h"
#include "playback/PlayerHandOff.h"
#include "site/Account.h"

#include <QTest>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

using media::Player;
using testkit::waitUntil;

namespace {

constexpr double kUnknown = std::numeric_limits<double>::quiet_NaN();

}  // namespace

TEST(ResumeRule, KeptFrom30SecondsUntil95PercentOfTheLength) {
    const struct {
        double seconds, duration;
        bool kept;
    } cases[] = {
        {0, 1000, false},       {29.9, 1000, false},     {30, 1000, true},  {600, 1000, true},
        {949.9, 1000, true},    {950, 1000, false},      {1000, 1000, false},
        {40, kUnknown, true},   {40, 0, true},           {20, kUnknown, false},  // a live stream: from 30 s on
        {kUnknown, 1000, false},
        {35, 36, false},        // 95 % comes before 30 s: nothing is kept
        {resume::kLongestSeconds, kUnknown, true},
        {resume::kLongestSeconds + 1, kUnknown, false},  // a stream's absurd time keeps nothing
        {1e300, kUnknown, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resume::keepsPosition(c.seconds, c.duration), c.kept) << c.seconds << " of " << c.duration;
}

TEST_F(PlaybackTest, APositionIsKeptReplacedAndClearedAtTheEnd) {
    const std::string key = resume::filmKey("film-1");
    const std::string other = resume::episodeKey("film-1");  // the same id as an episode is another play
    EXPECT_EQ(resume::storedPosition(*database, key), std::nullopt);
    ASSERT_TRUE(resume::recordPosition(*database, key, 1274.6, 5400));
    ASSERT_TRUE(resume::recordPosition(*database, other, 300, 2400));
    EXPECT_EQ(resume::storedPosition(*database, key), 1274);
    ASSERT_TRUE(resume::recordPosition(*database, key, 2000, 5400));
    EXPECT_EQ(resume::storedPosition(*database, key), 2000);
    // Reaching 95 % clears it; so does a play left before 30 s (started again from the beginning).
    ASSERT_TRUE(resume::recordPosition(*database, key, 5200, 5400));
    EXPECT_EQ(resume::storedPosition(*database, key), std::nullopt);
    EXPECT_EQ(database->objects<PosicionReproduccion>().filter("clave == %@", key).count(), 0u);
    ASSERT_TRUE(resume::recordPosition(*database, key, 2000, 5400));
    ASSERT_TRUE(resume::recordPosition(*database, key, 10, 5400));
    EXPECT_EQ(resume::storedPosition(*database, key), std::nullopt);
    EXPECT_EQ(resume::storedPosition(*database, other), 300);

    // A stored number out of range (a damaged or edited store) is no position.
    for (const std::int64_t seconds : {std::int64_t{-5}, std::int64_t{12}, std::int64_t{700000}, INT64_MAX}) {
        ASSERT_TRUE(database->write([&] {
            auto position = std::make_shared<PosicionReproduccion>();
            position->setClave(key);
            position->setSegundos(seconds);
            database->add(position);
        }));
        EXPECT_EQ(resume::storedPosition(*database, key), std::nullopt) << seconds;
    }
}

// Every account keeps its own positions: a sign-out or another account (the shared guest
// account among them) leaves none of the earlier one's in the database.
TEST_F(PlaybackTest, ResumePositionsAreTheAccountsOwn) {
    auto& account = site::Account::shared();
    const std::string guest = settings::guestUser.value();
    const std::string key = resume::episodeKey("c1-1");
    const auto keptFor = [&](const std::string& user) {
        account.signedIn(user);
        EXPECT_EQ(resume::storedPosition(*database, key), std::nullopt) << user << " found another's position";
        EXPECT_EQ(database->objects<PosicionReproduccion>().count(), 0u) << user;
        ASSERT_TRUE(resume::recordPosition(*database, key, 61, 1200));
        ASSERT_TRUE(resume::recordPosition(*database, resume::filmKey("p-9"), 45, 5400));
    };
    account.signOut();
    keptFor("ana@example.com");
    // The same account again (a login after a lapse) keeps its own.
    account.signedIn("ana@example.com");
    EXPECT_EQ(resume::storedPosition(*database, key), 61);

    account.signOut();
    EXPECT_EQ(database->objects<PosicionReproduccion>().count(), 0u);
    keptFor("ana@example.com");
    keptFor("luis@example.com");  // a change of account forgets ana's
    keptFor(guest);               // the guest finds none of luis's
    keptFor("ana@example.com");   // and leaves none to ana
    account.signOut();
    EXPECT_EQ(database->objects<PosicionReproduccion>().count(), 0u);
}

namespace {

// The player screens of the app, from the hand-off of a stream on a media screen, with their
// media panel on a private bus, for ana.
class ResumeTest : public PlayerScreenTest {
protected:
    ResumeTest() : PlayerScreenTest(ui::Rect(0, 0, 640, 480)) {}
    void SetUp() override {
        PlayerScreenTest::SetUp();
        site::Account::shared().signOut();
        site::Account::shared().signedIn("ana@example.com");
    }
    void TearDown() override {
        PlayerScreenTest::TearDown();
        site::Account::shared().signOut();
    }
    media::ResumeNoteView* resumeNote() const {
        auto* player = playerScreen();
        if (!player) return nullptr;
        for (QWidget* child : player->view()->findChildren<QWidget*>())
            if (auto* note = dynamic_cast<media::ResumeNoteView*>(child)) return note;
        return nullptr;
    }
    std::optional<double> stored(const std::string& key) { return resume::storedPosition(*database, key); }
    // Plays the stream on the screen and waits until it shows its pictures.
    Player& play() {
        screen->playVideo(host.clipUrl());
        EXPECT_TRUE(waitUntil([&] { return playerScreen() != nullptr; }));
        Player& player = *playerScreen()->player();
        // Playing, and its time reported.
        EXPECT_TRUE(waitUntil([&] {
            return player.status() == Player::Status::readyToPlay && player.isPlaying() && player.currentTime() > 0;
        }));
        return player;
    }
    // The film played with a position of 40 s kept, its resume note up, in the active window;
    // null when it does not get there.
    Player* playResumedFilmInTheActiveWindow() {
        screen->finalMedia = storeFilm();
        if (!resume::recordPosition(*database, resume::filmKey("film-1"), 40, 100)) return nullptr;
        Player& player = play();
        if (!resumeNote()) return nullptr;
        window->activateWindow();
        return QTest::qWaitForWindowActive(window.get()) ? &player : nullptr;
    }
    void seekAndPause(Player& player, double seconds) {
        player.seek(seconds);
        ASSERT_TRUE(waitUntil([&] { return std::abs(player.currentTime() - seconds) < 1; })) << player.currentTime();
        player.pause();
        ASSERT_TRUE(waitUntil([&] { return !player.isPlaying(); }));
    }

    testkit::FakeNotificationService bus{false};
    testkit::MediaPanelBus panelBus{bus.running() ? bus.busAddress() : "unix:path=/nonexistent/trevanto-bus"};
    testkit::FakeLongClipHost host;
};

}  // namespace

TEST_F(ResumeTest, APlayIsResumedWhereTheAccountLeftItAndCanStartOver) {
    screen->finalMedia = storeFilm();
    const std::string key = resume::filmKey("film-1");
    ASSERT_TRUE(resume::recordPosition(*database, key, 40, testkit::FakeLongClipHost::clipSeconds));

    Player& player = play();
    EXPECT_EQ(player.currentItem().startPosition, 0);  // used by the first opening
    EXPECT_GE(player.currentTime(), 39.5);
    media::ResumeNoteView* note = resumeNote();
    ASSERT_NE(note, nullptr);
    EXPECT_FALSE(note->isHidden());
    EXPECT_EQ(note->label()->text(), "Reanudado en 0:40");

    // Left further on: the new position is kept when the play pauses.
    seekAndPause(player, 50);
    ASSERT_TRUE(waitUntil([&] { return stored(key) == 50; })) << stored(key).value_or(-1);

    // The note's button plays from the start (and the position follows once it is left).
    note->fromStartButton()->sendActions(ui::ControlEvent::touchUpInside);
    EXPECT_TRUE(note->isHidden());
    ASSERT_TRUE(waitUntil([&] { return player.currentTime() < 5; }));
    player.pause();
    ASSERT_TRUE(waitUntil([&] { return stored(key) == std::nullopt; }));

    // Left past 95 %: cleared, and the next play starts at the beginning with no note.
    seekAndPause(player, 70);
    ASSERT_TRUE(waitUntil([&] { return stored(key) == 70; }));
    seekAndPause(player, 96);
    ASSERT_TRUE(waitUntil([&] { return stored(key) == std::nullopt; }));
    playerScreen()->close();
    ASSERT_TRUE(waitUntil([&] { return playerScreen() == nullptr; }));
    Player& again = play();
    EXPECT_LT(again.currentTime(), 5);
    EXPECT_EQ(resumeNote(), nullptr);
}

TEST_F(ResumeTest, ThePKeyStartsOverWhileTheNoteShows) {
    Player* resumed = playResumedFilmInTheActiveWindow();
    ASSERT_NE(resumed, nullptr);
    Player& player = *resumed;
    QTest::keyClick(window.get(), Qt::Key_P);
    ASSERT_TRUE(waitUntil([&] { return player.currentTime() < 5; })) << player.currentTime();
    EXPECT_TRUE(resumeNote()->isHidden());
}

TEST_F(ResumeTest, APlayOfAnAccountThatSignedOutKeepsNothing) {
    screen->finalMedia = storeFilm();
    Player& player = play();
    seekAndPause(player, 45);
    ASSERT_TRUE(waitUntil([&] { return stored(resume::filmKey("film-1")) == 45; }));
    player.play();

    // The account signs out while the player plays; later pauses and the close write nothing.
    site::Account::shared().signOut();
    EXPECT_EQ(stored(resume::filmKey("film-1")), std::nullopt);
    seekAndPause(player, 60);
    playerScreen()->close();
    ASSERT_TRUE(waitUntil([&] { return playerScreen() == nullptr; }));
    testkit::pumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(database->objects<PosicionReproduccion>().count(), 0u);
}

TEST_F(ResumeTest, TheMediaPanelsNextPlaysTheNextEpisodeAtOnce) {
    if (!bus.running()) GTEST_SKIP() << "no dbus-daemon";
    testkit::MprisClient client(bus.busAddress());
    playFromEpisodeWithANextOne();
    play();
    ASSERT_TRUE(waitUntil([&] { return client.playerOnBus(); }));
    const QVariantMap metadata = testkit::mprisMetadata(client.get(testkit::MprisClient::kPlayer, "Metadata"));
    EXPECT_EQ(metadata.value("xesam:title").toString(), "1x02 Episodio 1x2");
    EXPECT_EQ(metadata.value("xesam:album").toString(), "La serie");
    ASSERT_TRUE(client.get(testkit::MprisClient::kPlayer, "CanGoNext").toBool());

    client.call("Next");
    // The player closes with no offer and season 2's first episode plays with the link like
    // the one played.
    ASSERT_TRUE(waitUntil([&] { return !screen->played.empty(); }));
    EXPECT_EQ(screen->played, (std::vector<std::string>{"n3"}));
    EXPECT_EQ(screen->actualChapter->id(), episodeId(2, 1));
    EXPECT_EQ(playerScreen(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return !client.playerOnBus(); }));
    testkit::pumpFor(std::chrono::milliseconds(100));
    for (auto& alert : ui::AlertView::visibleAlerts()) EXPECT_NE(alert->title(), "Hey!!");

    // The last episode has no next one.
    screen->actualChapter = episode(2, 1);
    MyMedia::shared().capituloActual = episode(2, 1);
    play();
    ASSERT_TRUE(waitUntil([&] { return client.playerOnBus(); }));
    EXPECT_FALSE(client.get(testkit::MprisClient::kPlayer, "CanGoNext").toBool());
}

// The note's button is reached by P, never by the keyboard's first stop: Space while the note
// shows pauses where the play resumed instead of starting over.
TEST_F(ResumeTest, SpaceWhileTheNoteShowsPausesWhereThePlayResumed) {
    Player* resumed = playResumedFilmInTheActiveWindow();
    ASSERT_NE(resumed, nullptr);
    Player& player = *resumed;
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() != nullptr; }));
    EXPECT_EQ(QApplication::focusWidget(), playerScreen()->playPauseButton());
    EXPECT_NE(QApplication::focusWidget(), resumeNote()->fromStartButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return !player.isPlaying(); }));
    EXPECT_GE(player.currentTime(), 39.5);
    EXPECT_FALSE(resumeNote()->isHidden());
}
