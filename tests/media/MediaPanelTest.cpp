// The desktop's media keys and media panel: the player screen's MPRIS2 interfaces, read and
// driven by a QtDBus client on a private bus.

#include "EventLoop.h"
#include "FakeLongClipHost.h"
#include "FakeNotificationService.h"
#include "MprisClient.h"

#include "platform/media/mpris/MediaPanel.h"
#include "platform/media/player/PlayerViewController.h"
#include "platform/ui/Window.h"

#include <QDBusObjectPath>
#include <QPointer>

#include <gtest/gtest.h>


using media::Player;
using media::PlayerViewController;
using testkit::MprisClient;
using testkit::waitUntil;

namespace {

constexpr double kMicroseconds = 1e6;

class MediaPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!bus.running()) GTEST_SKIP() << "no dbus-daemon";
        window = std::make_unique<ui::Window>(ui::Rect(0, 0, 480, 320));
        window->setRootViewController(std::make_unique<ui::ViewController>());
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        window.reset();
        testkit::pumpFor(std::chrono::milliseconds(20));
    }

    // Presents a player screen of the long clip, paused until something plays it.
    PlayerViewController* presentPlayer(media::NowPlaying item = {}, std::function<void()> next = {}) {
        auto screen = std::make_unique<PlayerViewController>();
        screen->setPlayer(std::make_shared<Player>(media::MediaItem{host.clipUrl(), {}, 0}, Player::Outputs{"libmpv", "null"}));
        screen->setNowPlaying(std::move(item));
        screen->setNextEpisodeAction(std::move(next));
        return static_cast<PlayerViewController*>(window->rootViewController()->present(std::move(screen), false));
    }
    QString trackId(MprisClient& client) {
        return testkit::mprisMetadata(client.get(MprisClient::kPlayer, "Metadata")).value("mpris:trackid").value<QDBusObjectPath>().path();
    }

    testkit::FakeNotificationService bus{false};
    testkit::MediaPanelBus panelBus{bus.busAddress()};
    testkit::FakeLongClipHost host;
    std::unique_ptr<ui::Window> window;
};

}  // namespace

TEST_F(MediaPanelTest, IsOnTheBusWhileThePlayerScreenIsOpen) {
    MprisClient client(bus.busAddress());
    ASSERT_TRUE(client.isConnected());
    EXPECT_FALSE(client.playerOnBus());

    QPointer<PlayerViewController> screen = presentPlayer();
    ASSERT_TRUE(waitUntil([&] { return client.playerOnBus(); }));
    ASSERT_NE(screen->mediaPanel(), nullptr);
    EXPECT_EQ(screen->mediaPanel()->serviceName().toStdString(), MprisClient::kService);
    EXPECT_EQ(client.get(MprisClient::kRoot, "Identity").toString(), "Trevanto");
    EXPECT_EQ(client.get(MprisClient::kRoot, "DesktopEntry").toString(), "org.trevanto.Trevanto");
    EXPECT_TRUE(client.get(MprisClient::kRoot, "CanRaise").toBool());
    EXPECT_FALSE(client.get(MprisClient::kRoot, "CanQuit").toBool());
    EXPECT_FALSE(client.get(MprisClient::kRoot, "HasTrackList").toBool());

    // Covered by another screen it is still open.
    screen->present(std::make_unique<ui::ViewController>(), false);
    testkit::pumpFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(client.playerOnBus());
    screen->dismiss(false);

    screen->close();
    ASSERT_TRUE(waitUntil([&] { return !client.playerOnBus(); }));
    ASSERT_TRUE(waitUntil([&] { return window->rootViewController()->presentedViewController() == nullptr; }));
    // A second screen takes the name again.
    presentPlayer();
    EXPECT_TRUE(waitUntil([&] { return client.playerOnBus(); }));
}

TEST_F(MediaPanelTest, ReadsWhatPlaysItsStateAndPosition) {
    MprisClient client(bus.busAddress());
    PlayerViewController* screen = presentPlayer({"Piloto", "La serie", 1, 4, "https://img.host.test/serie.jpg"});
    ASSERT_TRUE(waitUntil([&] { return client.playerOnBus(); }));
    EXPECT_EQ(client.get(MprisClient::kPlayer, "PlaybackStatus").toString(), "Stopped");
    EXPECT_FALSE(client.get(MprisClient::kPlayer, "CanSeek").toBool());

    ASSERT_EQ(client.call("Play").type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(waitUntil([&] { return client.lastChanged("PlaybackStatus").toString() == "Playing"; }));
    EXPECT_TRUE(screen->player()->isPlaying());
    EXPECT_EQ(client.get(MprisClient::kPlayer, "PlaybackStatus").toString(), "Playing");
    // Once the stream says its length, the metadata carries it.
    ASSERT_TRUE(waitUntil([&] {
        return testkit::mprisMetadata(client.lastChanged("Metadata")).contains("mpris:length");
    }));
    const QVariantMap metadata = testkit::mprisMetadata(client.get(MprisClient::kPlayer, "Metadata"));
    const QString episodeTrack = metadata.value("mpris:trackid").value<QDBusObjectPath>().path();
    EXPECT_TRUE(episodeTrack.startsWith("/org/trevanto/track/")) << episodeTrack.toStdString();
    EXPECT_EQ(metadata.value("xesam:title").toString(), "1x04 Piloto");
    EXPECT_EQ(metadata.value("xesam:album").toString(), "La serie");
    EXPECT_EQ(metadata.value("mpris:artUrl").toString(), "https://img.host.test/serie.jpg");
    EXPECT_NEAR(metadata.value("mpris:length").toLongLong() / kMicroseconds, testkit::FakeLongClipHost::clipSeconds, 0.5);
    EXPECT_TRUE(client.get(MprisClient::kPlayer, "CanSeek").toBool());

    ASSERT_TRUE(waitUntil([&] { return screen->player()->currentTime() > 0.5; }));
    ASSERT_EQ(client.call("PlayPause").type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(waitUntil([&] { return client.lastChanged("PlaybackStatus").toString() == "Paused"; }));
    EXPECT_FALSE(screen->player()->isPlaying());
    const qlonglong position = client.get(MprisClient::kPlayer, "Position").toLongLong();
    EXPECT_GT(position, 0);
    EXPECT_NEAR(position / kMicroseconds, screen->player()->currentTime(), 0.01);

    // A film has no album, and a cover that is no web address is left out.
    screen->setNowPlaying({"La película", "", 0, 0, "file:///etc/passwd"});
    ASSERT_TRUE(waitUntil([&] {
        return testkit::mprisMetadata(client.lastChanged("Metadata")).value("xesam:title").toString() == "La película";
    }));
    const QVariantMap film = testkit::mprisMetadata(client.get(MprisClient::kPlayer, "Metadata"));
    EXPECT_FALSE(film.contains("xesam:album"));
    EXPECT_FALSE(film.contains("mpris:artUrl"));
    EXPECT_NE(film.value("mpris:trackid").value<QDBusObjectPath>().path(), episodeTrack);
}

TEST_F(MediaPanelTest, CommandsMoveThePlayerAndAreReported) {
    MprisClient client(bus.busAddress());
    PlayerViewController* screen = presentPlayer({"La película", "", 0, 0, ""});
    Player& player = *screen->player();
    ASSERT_TRUE(waitUntil([&] { return client.playerOnBus(); }));
    client.call("Play");
    ASSERT_TRUE(waitUntil([&] { return player.status() == Player::Status::readyToPlay && player.currentTime() > 0.2; }));
    client.call("Pause");
    ASSERT_TRUE(waitUntil([&] { return !player.isPlaying(); }));
    const double start = player.currentTime();

    // Seek moves by an offset and reports where it landed.
    client.call("Seek", {qlonglong(30 * kMicroseconds)});
    ASSERT_TRUE(waitUntil([&] { return client.seeks().size() == 1; }));
    EXPECT_NEAR(client.seeks()[0] / kMicroseconds, start + 30, 0.6);
    EXPECT_NEAR(player.currentTime(), start + 30, 0.6);

    // SetPosition for the track playing moves there; for another track, nothing moves.
    const QVariant track = QVariant::fromValue(QDBusObjectPath(trackId(client)));
    client.call("SetPosition", {track, qlonglong(60 * kMicroseconds)});
    ASSERT_TRUE(waitUntil([&] { return client.seeks().size() == 2; }));
    EXPECT_NEAR(client.seeks()[1] / kMicroseconds, 60, 0.6);
    client.call("SetPosition", {QVariant::fromValue(QDBusObjectPath("/org/trevanto/track/other")), qlonglong(10 * kMicroseconds)});
    client.call("Seek", {qlonglong(-5 * kMicroseconds)});
    ASSERT_TRUE(waitUntil([&] { return client.seeks().size() == 3; }));
    EXPECT_NEAR(client.seeks()[2] / kMicroseconds, 55, 0.6);  // from 60, not from 10

    // Volume and rate, within their ranges, and their changes are sent.
    ASSERT_TRUE(client.set(MprisClient::kPlayer, "Volume", 0.4));
    ASSERT_TRUE(waitUntil([&] { return std::abs(client.lastChanged("Volume").toDouble() - 0.4) < 1e-6; }));
    EXPECT_DOUBLE_EQ(player.volume(), 40);
    ASSERT_TRUE(client.set(MprisClient::kPlayer, "Volume", 3.0));
    ASSERT_TRUE(waitUntil([&] { return player.volume() == 100; }));
    ASSERT_TRUE(client.set(MprisClient::kPlayer, "Rate", 1.5));
    ASSERT_TRUE(waitUntil([&] { return client.lastChanged("Rate").toDouble() == 1.5; }));
    EXPECT_DOUBLE_EQ(player.rate(), 1.5);
    ASSERT_TRUE(client.set(MprisClient::kPlayer, "Rate", 8.0));
    ASSERT_TRUE(waitUntil([&] { return player.rate() == 2.0; }));
    EXPECT_DOUBLE_EQ(client.get(MprisClient::kPlayer, "MaximumRate").toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(client.get(MprisClient::kPlayer, "MinimumRate").toDouble(), 0.5);

    // Stop unloads the stream; Play starts it again from the beginning.
    client.call("Stop");
    ASSERT_TRUE(waitUntil([&] { return client.lastChanged("PlaybackStatus").toString() == "Stopped"; }));
    EXPECT_EQ(client.get(MprisClient::kPlayer, "Position").toLongLong(), 0);
    client.call("Play");
    ASSERT_TRUE(waitUntil([&] { return player.status() == Player::Status::readyToPlay && player.currentTime() > 0; }));
    EXPECT_LT(player.currentTime(), 30);
}

TEST_F(MediaPanelTest, NextOnlyWhenThereIsANextEpisode) {
    MprisClient client(bus.busAddress());
    int nexts = 0;
    for (const bool hasNext : {false, true}) {
        SCOPED_TRACE(hasNext ? "with a next episode" : "without one");
        QPointer<PlayerViewController> screen =
            presentPlayer({"Piloto", "La serie", 1, 4, ""}, hasNext ? std::function<void()>([&] { ++nexts; }) : nullptr);
        ASSERT_TRUE(waitUntil([&] { return client.playerOnBus(); }));
        EXPECT_EQ(client.get(MprisClient::kPlayer, "CanGoNext").toBool(), hasNext);
        EXPECT_FALSE(client.get(MprisClient::kPlayer, "CanGoPrevious").toBool());
        ASSERT_EQ(client.call("Next").type(), QDBusMessage::ReplyMessage);
        ASSERT_TRUE(testkit::mainQueuePassed());
        EXPECT_EQ(nexts, hasNext ? 1 : 0);
        screen->close();
        ASSERT_TRUE(waitUntil([&] { return !screen; }));
    }
}

TEST(MediaPanel, WithoutABusThePlayerPlaysAsBefore) {
    testkit::MediaPanelBus nowhere("unix:path=/nonexistent/trevanto-bus");
    testkit::FakeLongClipHost host;
    ui::Window window(ui::Rect(0, 0, 480, 320));
    window.setRootViewController(std::make_unique<ui::ViewController>());
    window.makeKeyAndVisible();
    auto made = std::make_unique<PlayerViewController>();
    made->setPlayer(std::make_shared<Player>(media::MediaItem{host.clipUrl(), {}, 0}, Player::Outputs{"libmpv", "null"}));
    testing::internal::CaptureStderr();
    auto* screen = static_cast<PlayerViewController*>(window.rootViewController()->present(std::move(made), false));
    const std::string console = testing::internal::GetCapturedStderr();
    EXPECT_NE(console.find("no session bus"), std::string::npos) << console;
    ASSERT_NE(screen->mediaPanel(), nullptr);
    EXPECT_FALSE(screen->mediaPanel()->isRegistered());
    screen->player()->play();
    EXPECT_TRUE(waitUntil([&] { return screen->player()->currentTime() > 0.2; }));
}
