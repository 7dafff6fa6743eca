// The desktop's media keys and media panel: the player screen's MPRIS2 interfaces, read and
// driven by a QtDBus client on a private bus.

#include "EventLoop.h"
#include "FakeLongClipHost.h"
#include "FakeNotificationService.h"
#include "MprisClient.h"

#include "platform/media/mpris/MediaPanel.h"
#include "platform/media/mpris/PanelState.h"
#include "platform/media/player/PlayerViewController.h"
#include "platform/ui/controllers/Window.h"

#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusPendingCall>
#include <QElapsedTimer>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <functional>
#include <limits>
#include <optional>
#include <thread>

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
        // Skipping in SetUp also skips the test body, so the window stays null and TearDown's
        // reset does nothing.
        if (!bus.running()) GTEST_SKIP() << "no dbus-daemon";
        window = std::make_unique<ui::Window>(ui::Rect(0, 0, 480, 320));
        // The root controller is needed because presentPlayer presents each player screen from it.
        window->setRootViewController(std::make_unique<ui::ViewController>());
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        // Destroying the window first closes any player screen. The 20 ms of events then let work
        // it queued run before the host, panel bus and bus members are destroyed in reverse
        // declaration order.
        window.reset();
        testkit::pumpFor(std::chrono::milliseconds(20));
    }

    // Presents a player screen of the long clip, paused until something plays it.
    PlayerViewController* presentPlayer(media::NowPlaying item = {}, std::function<void()> next = {}) {
        // Each screen gets a fresh shared Player on the host's clip. The present call below
        // returns the base controller type, hence the cast. Animation is off so the screen is in
        // place when this returns.
        auto screen = std::make_unique<PlayerViewController>();
        screen->setPlayer(std::make_shared<Player>(media::MediaItem{host.clipUrl(), {}, 0}, Player::Outputs{"libmpv", "null"}));
        screen->setNowPlaying(std::move(item));
        screen->setNextEpisodeAction(std::move(next));
        return static_cast<PlayerViewController*>(window->rootViewController()->present(std::move(screen), false));
    }
    // Reads Metadata on demand, unpacks it with mprisMetadata and returns mpris:trackid as a path
    // string. SetPosition must name that path to move the player.
    QString trackId(MprisClient& client) {
        return testkit::mprisMetadata(client.get(MprisClient::kPlayer, "Metadata")).value("mpris:trackid").value<QDBusObjectPath>().path();
    }

    // Declared first so it is constructed before panelBus, which is built from its address.
    testkit::FakeNotificationService bus{false};
    // Gives the panels made during the test the private bus's address to register on; the test
    // near the end shows an unreachable address leaves the panel unregistered.
    testkit::MediaPanelBus panelBus{bus.busAddress()};
    testkit::FakeLongClipHost host;
    std::unique_ptr<ui::Window> window;
};

}  // namespace

// The service name is owned exactly while a player screen exists, and the root interface's fixed
// properties are read from it.
TEST_F(MediaPanelTest, IsOnTheBusWhileThePlayerScreenIsOpen) {
    MprisClient client(bus.busAddress());
    ASSERT_TRUE(client.isConnected());
    // Before any screen is presented nothing owns the name.
    EXPECT_FALSE(client.playerOnBus());

    QPointer<PlayerViewController> screen = presentPlayer();
    ASSERT_TRUE(waitUntil([&] { return client.playerOnBus(); }));
    ASSERT_NE(screen->mediaPanel(), nullptr);
    EXPECT_EQ(screen->mediaPanel()->serviceName().toStdString(), MprisClient::kService);
    EXPECT_EQ(client.get(MprisClient::kRoot, "Identity").toString(), "Trevanto");
    EXPECT_EQ(client.get(MprisClient::kRoot, "DesktopEntry").toString(), "org.trevanto.Trevanto");
    // The panel can raise the window but not quit, and it exposes no track list.
    EXPECT_TRUE(client.get(MprisClient::kRoot, "CanRaise").toBool());
    EXPECT_FALSE(client.get(MprisClient::kRoot, "CanQuit").toBool());
    EXPECT_FALSE(client.get(MprisClient::kRoot, "HasTrackList").toBool());

    // Covered by another screen it is still open.
    screen->present(std::make_unique<ui::ViewController>(), false);
    // 50 ms of events give a wrongly released name time to show on the bus before the check.
    testkit::pumpFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(client.playerOnBus());
    screen->dismiss(false);

    screen->close();
    // Closing the screen releases the name; the next line also waits until the root has nothing
    // presented, so the second present below starts clean.
    ASSERT_TRUE(waitUntil([&] { return !client.playerOnBus(); }));
    ASSERT_TRUE(waitUntil([&] { return window->rootViewController()->presentedViewController() == nullptr; }));
    // A second screen takes the name again.
    presentPlayer();
    EXPECT_TRUE(waitUntil([&] { return client.playerOnBus(); }));
}

// The PlaybackStatus, metadata and position that a client reads must follow what the screen plays.
TEST_F(MediaPanelTest, ReadsWhatPlaysItsStateAndPosition) {
    MprisClient client(bus.busAddress());
    PlayerViewController* screen = presentPlayer({"Piloto", "La serie", 1, 4, "https://img.host.test/serie.jpg"});
    ASSERT_TRUE(waitUntil([&] { return client.playerOnBus(); }));
    // An unplayed screen reports Stopped and cannot seek until a length is known.
    EXPECT_EQ(client.get(MprisClient::kPlayer, "PlaybackStatus").toString(), "Stopped");
    EXPECT_FALSE(client.get(MprisClient::kPlayer, "CanSeek").toBool());

    // A ReplyMessage type means the call was answered rather than failed with an error.
    ASSERT_EQ(client.call("Play").type(), QDBusMessage::ReplyMessage);
    // lastChanged looks at PropertiesChanged signals, so this checks that the change is sent out,
    // not only that it can be read.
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
    // Season 1, episode 4 and title Piloto make "1x04 Piloto"; the series name goes to
    // xesam:album.
    EXPECT_EQ(metadata.value("xesam:title").toString(), "1x04 Piloto");
    EXPECT_EQ(metadata.value("xesam:album").toString(), "La serie");
    EXPECT_EQ(metadata.value("mpris:artUrl").toString(), "https://img.host.test/serie.jpg");
    // mpris:length is in microseconds; dividing by kMicroseconds compares it in seconds with the
    // clip's length, within half a second.
    EXPECT_NEAR(metadata.value("mpris:length").toLongLong() / kMicroseconds, testkit::FakeLongClipHost::clipSeconds, 0.5);
    EXPECT_TRUE(client.get(MprisClient::kPlayer, "CanSeek").toBool());

    // Waiting past 0.5 s of play makes the paused position below clearly nonzero.
    ASSERT_TRUE(waitUntil([&] { return screen->player()->currentTime() > 0.5; }));
    ASSERT_EQ(client.call("PlayPause").type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(waitUntil([&] { return client.lastChanged("PlaybackStatus").toString() == "Paused"; }));
    EXPECT_FALSE(screen->player()->isPlaying());
    const qlonglong position = client.get(MprisClient::kPlayer, "Position").toLongLong();
    EXPECT_GT(position, 0);
    // Position is read while paused, so it must match the player's time within 10 ms.
    EXPECT_NEAR(position / kMicroseconds, screen->player()->currentTime(), 0.01);

    // A film has no album, and a cover that is no web address is left out.
    screen->setNowPlaying({"La película", "", 0, 0, "file:///etc/passwd"});
    ASSERT_TRUE(waitUntil([&] {
        return testkit::mprisMetadata(client.lastChanged("Metadata")).value("xesam:title").toString() == "La película";
    }));
    const QVariantMap film = testkit::mprisMetadata(client.get(MprisClient::kPlayer, "Metadata"));
    EXPECT_FALSE(film.contains("xesam:album"));
    EXPECT_FALSE(film.contains("mpris:artUrl"));
    // A new NowPlaying gets a new track id, so a SetPosition aimed at the episode no longer
    // matches.
    EXPECT_NE(film.value("mpris:trackid").value<QDBusObjectPath>().path(), episodeTrack);
}

TEST_F(MediaPanelTest, CommandsMoveThePlayerAndAreReported) {
    MprisClient client(bus.busAddress());
    PlayerViewController* screen = presentPlayer({"La película", "", 0, 0, ""});
    Player& player = *screen->player();
    ASSERT_TRUE(waitUntil([&] { return client.playerOnBus(); }));
    client.call("Play");
    // Waiting for readyToPlay with time past 0.2 s makes sure the stream is loaded before seeking.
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
    // A SetPosition naming another track must be ignored and emit no Seeked. The Seek of -5 s then
    // becomes the third signal at 55 s; had the ignored call moved to 10 s, it would be 5 s.
    client.call("SetPosition", {QVariant::fromValue(QDBusObjectPath("/org/trevanto/track/other")), qlonglong(10 * kMicroseconds)});
    client.call("Seek", {qlonglong(-5 * kMicroseconds)});
    ASSERT_TRUE(waitUntil([&] { return client.seeks().size() == 3; }));
    EXPECT_NEAR(client.seeks()[2] / kMicroseconds, 55, 0.6);  // from 60, not from 10

    // Volume and rate, within their ranges, and their changes are sent.
    ASSERT_TRUE(client.set(MprisClient::kPlayer, "Volume", 0.4));
    ASSERT_TRUE(waitUntil([&] { return std::abs(client.lastChanged("Volume").toDouble() - 0.4) < 1e-6; }));
    EXPECT_DOUBLE_EQ(player.volume(), 40);
    // 3.0 is above the range and is brought down to 100.
    ASSERT_TRUE(client.set(MprisClient::kPlayer, "Volume", 3.0));
    ASSERT_TRUE(waitUntil([&] { return player.volume() == 100; }));
    ASSERT_TRUE(client.set(MprisClient::kPlayer, "Rate", 1.5));
    ASSERT_TRUE(waitUntil([&] { return client.lastChanged("Rate").toDouble() == 1.5; }));
    EXPECT_DOUBLE_EQ(player.rate(), 1.5);
    // 8.0 is above MaximumRate and is brought down to 2.0; MinimumRate is 0.5.
    ASSERT_TRUE(client.set(MprisClient::kPlayer, "Rate", 8.0));
    ASSERT_TRUE(waitUntil([&] { return player.rate() == 2.0; }));
    EXPECT_DOUBLE_EQ(client.get(MprisClient::kPlayer, "MaximumRate").toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(client.get(MprisClient::kPlayer, "MinimumRate").toDouble(), 0.5);

    // Stop unloads the stream and keeps where it stood; Play goes on from there.
    const double stoppedAt = player.currentTime();
    client.call("Stop");
    ASSERT_TRUE(waitUntil([&] { return client.lastChanged("PlaybackStatus").toString() == "Stopped"; }));
    EXPECT_EQ(client.get(MprisClient::kPlayer, "Position").toLongLong(), 0);
    EXPECT_TRUE(player.isStopped());
    client.call("Play");
    ASSERT_TRUE(waitUntil([&] { return player.status() == Player::Status::readyToPlay && player.currentTime() > 0; }));
    EXPECT_FALSE(player.isStopped());
    EXPECT_NEAR(player.currentTime(), stoppedAt, 2);
}

// Runs once without a next-episode action and once with one. CanGoNext follows whether the action
// is set, and CanGoPrevious is always false.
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
        if (hasNext) {
            EXPECT_TRUE(waitUntil([&] { return nexts == 1; }));
        } else {
            // Calls are applied in the order they came: once a later volume is, Next has been.
            ASSERT_TRUE(client.set(MprisClient::kPlayer, "Volume", 0.33));
            ASSERT_TRUE(waitUntil([&] { return std::abs(screen->player()->volume() - 33) < 1e-6; }));
        }
        EXPECT_EQ(nexts, hasNext ? 1 : 0);
        // The QPointer becomes null when the screen is deleted, so the next round presents on an
        // empty root.
        screen->close();
        ASSERT_TRUE(waitUntil([&] { return !screen; }));
    }
}

namespace {

// Builds a raw call on the Player interface at the MPRIS object path, for a plain QDBusConnection
// that is not an MprisClient.
QDBusMessage playerCall(const char* method, const QVariantList& arguments = {}) {
    QDBusMessage message = QDBusMessage::createMethodCall(QString::fromLatin1(MprisClient::kService),
                                                          QStringLiteral("/org/mpris/MediaPlayer2"),
                                                          QString::fromLatin1(MprisClient::kPlayer), QString::fromLatin1(method));
    message.setArguments(arguments);
    return message;
}

// Builds an org.freedesktop.DBus.Properties call (Get or Set) whose arguments are the Player
// interface and the property name.
QDBusMessage propertyCall(const char* method, const char* name, std::optional<QVariant> value = {}) {
    QDBusMessage message = QDBusMessage::createMethodCall(QString::fromLatin1(MprisClient::kService),
                                                          QStringLiteral("/org/mpris/MediaPlayer2"),
                                                          QStringLiteral("org.freedesktop.DBus.Properties"), QString::fromLatin1(method));
    message << QString::fromLatin1(MprisClient::kPlayer) << QString::fromLatin1(name);
    // Set takes a D-Bus variant, so the value is wrapped in QDBusVariant before appending.
    if (value) message << QVariant::fromValue(QDBusVariant(*value));
    return message;
}

}  // namespace

// Thousands of calls from another program reach the player as one request a frame: every call
// is answered, the player is told once a frame at most, the changes go out once a frame at
// most, and the last volume asked for is the one that holds.
TEST_F(MediaPanelTest, AFloodOfCallsReachesThePlayerAFrameAtATime) {
    MprisClient client(bus.busAddress());
    PlayerViewController* screen = presentPlayer({"La película", "", 0, 0, ""});
    Player& player = *screen->player();
    ASSERT_TRUE(waitUntil([&] { return client.playerOnBus(); }));
    // Counts the player's own volumeChanged signals, to bound how often the panel really sets the
    // volume.
    int volumeChanges = 0;
    QObject::connect(&player, &Player::volumeChanged, [&] { ++volumeChanges; });
    // Only PropertiesChanged signals sent after this point are counted as the flood's.
    const std::size_t changesBefore = client.changes().size();

    const QString name = QStringLiteral("mpris-flood");
    // A separate named connection keeps the flood off the client's connection; the name is needed
    // to disconnect it at the end.
    QDBusConnection flood = QDBusConnection::connectToBus(QString::fromStdString(bus.busAddress()), name);
    ASSERT_TRUE(flood.isConnected());
    constexpr int kRounds = 3000;
    std::vector<QDBusPendingCall> pending;
    // 3000 rounds of three calls each make 9000 pending calls.
    pending.reserve(3 * kRounds);
    QElapsedTimer clock;
    clock.start();
    // As many calls on their way as the bus lets one connection have (its limit of pending
    // replies), each sent as soon as an answer frees a place.
    constexpr std::size_t kOnTheirWay = 100;
    // Index of the oldest call not yet seen finished. Everything from it on is counted as still on
    // its way, and a call that finished out of order is counted too, so the count never falls
    // short.
    std::size_t firstOpen = 0;
    const auto send = [&](const QDBusMessage& message) {
        // waitUntil keeps running events, which lets replies arrive and free places.
        testkit::waitUntil([&] {
            while (firstOpen < pending.size() && pending[firstOpen].isFinished()) ++firstOpen;
            return pending.size() - firstOpen < kOnTheirWay;
        });
        // Each call may wait up to 60000 ms for its answer.
        pending.push_back(flood.asyncCall(message, 60000));
    };
    for (int i = 0; i < kRounds; ++i) {
        // The volumes cycle from 0.00 to 0.99; the last round, i = 2999, asks for 99/100 = 0.99.
        send(propertyCall("Set", "Volume", QVariant((i % 100) / 100.0)));
        // Even rounds seek -1000 µs and odd rounds +1000 µs, 1500 of each, so the seeks cancel out
        // overall.
        send(playerCall("Seek", {qlonglong(i % 2 ? 1000 : -1000)}));
        send(propertyCall("Get", "Position"));
    }
    ASSERT_TRUE(waitUntil([&] { return std::all_of(pending.begin(), pending.end(), [](const QDBusPendingCall& call) {
                                    return call.isFinished();
                                }); },
                          std::chrono::seconds(60)));
    // Every call must have been answered with a reply, not an error.
    for (const QDBusPendingCall& call : pending)
        ASSERT_EQ(call.reply().type(), QDBusMessage::ReplyMessage) << call.reply().errorMessage().toStdString();
    QDBusConnection::disconnectFromBus(name);

    // The last Set asked 0.99, so the player must end at 99.
    ASSERT_TRUE(waitUntil([&] { return std::abs(player.volume() - 99) < 1e-6; }));
    // 100 ms more lets the last frame's changes be sent before counting.
    testkit::pumpFor(std::chrono::milliseconds(100));
    // At most one frame every 16 ms since the flood began, and one more at either end.
    const qint64 frames = clock.elapsed() / media::MediaPanel::kFrameMilliseconds + 2;
    // Each volume set once a frame is reported when set and again, at most, when the player's
    // engine echoes it back after the next frame's set.
    EXPECT_LE(volumeChanges, 2 * frames);
    EXPECT_LE(static_cast<qint64>(client.changes().size() - changesBefore), frames);
    // At least one PropertiesChanged must have gone out, and the last Volume reported must be the
    // last one asked.
    EXPECT_GE(client.changes().size() - changesBefore, 1u);
    EXPECT_NEAR(client.lastChanged("Volume").toDouble(), 0.99, 1e-6);
}

// The panel answers on a thread of its own: a call that comes while the GUI thread is busy (a
// player closing) is answered at once, and a command asked then is done once it is free.
TEST_F(MediaPanelTest, CallsAreAnsweredWhileTheGuiThreadIsBusy) {
    MprisClient client(bus.busAddress());
    PlayerViewController* screen = presentPlayer({"La película", "", 0, 0, ""});
    ASSERT_TRUE(waitUntil([&] { return client.playerOnBus(); }));
    ASSERT_FALSE(screen->player()->isPlaying());

    // Shared with the asker thread, hence atomic.
    std::atomic<int> answered{0};
    std::atomic<bool> done{false};
    const std::string address = bus.busAddress();
    // The asker uses its own named connection and blocking calls with a 2000 ms timeout: first Get
    // PlaybackStatus, then Play.
    std::thread asker([&] {
        const QString name = QStringLiteral("mpris-asker");
        {
            QDBusConnection connection = QDBusConnection::connectToBus(QString::fromStdString(address), name);
            for (const QDBusMessage& message : {propertyCall("Get", "PlaybackStatus"), playerCall("Play")})
                if (connection.call(message, QDBus::Block, 2000).type() == QDBusMessage::ReplyMessage) ++answered;
        }
        // Disconnects only after the QDBusConnection object has gone out of scope.
        QDBusConnection::disconnectFromBus(name);
        done = true;
    });
    // The GUI thread runs no event for up to 4 s.
    const auto busyUntil = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    while (!done && std::chrono::steady_clock::now() < busyUntil) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Joined before checking, so answered holds both results.
    asker.join();
    EXPECT_EQ(answered, 2);
    // The Play asked while the GUI thread was busy takes effect once it runs events again.
    EXPECT_TRUE(waitUntil([&] { return screen->player()->isPlaying(); }));
}

TEST(MediaPanel, WithoutABusThePlayerPlaysAsBefore) {
    // An address with no bus behind it, so the panel cannot connect.
    testkit::MediaPanelBus nowhere("unix:path=/nonexistent/trevanto-bus");
    testkit::FakeLongClipHost host;
    ui::Window window(ui::Rect(0, 0, 480, 320));
    window.setRootViewController(std::make_unique<ui::ViewController>());
    window.makeKeyAndVisible();
    auto made = std::make_unique<PlayerViewController>();
    made->setPlayer(std::make_shared<Player>(media::MediaItem{host.clipUrl(), {}, 0}, Player::Outputs{"libmpv", "null"}));
    // stderr is captured only around the present, where the panel tries to connect and prints "no
    // session bus".
    testing::internal::CaptureStderr();
    auto* screen = static_cast<PlayerViewController*>(window.rootViewController()->present(std::move(made), false));
    const std::string console = testing::internal::GetCapturedStderr();
    EXPECT_NE(console.find("no session bus"), std::string::npos) << console;
    ASSERT_NE(screen->mediaPanel(), nullptr);
    // The panel is still made but is not registered; playback below must work regardless.
    EXPECT_FALSE(screen->mediaPanel()->isRegistered());
    screen->player()->play();
    EXPECT_TRUE(waitUntil([&] { return screen->player()->currentTime() > 0.2; }));
}

// What the desktop asks between two frames folds into the state it leads to.
TEST(MediaPanel, CallsBetweenTwoFramesFoldIntoOneRequest) {
    using media::PanelRequest;
    using Transport = PanelRequest::Transport;
    // Each case names its call sequence, the calls made on a fresh PanelRequest, and the expected
    // stop flag, transport, absolute position and relative seek.
    struct Case {
        const char* calls;
        std::function<void(PanelRequest&)> ask;
        bool stop;
        Transport transport;
        std::optional<qlonglong> positionTo;
        qlonglong seekBy;
    };
    // Used to check that two seeks of the largest value end at that value instead of overflowing.
    constexpr qlonglong kMax = std::numeric_limits<qlonglong>::max();
    // Play then Pause leaves pause. Two PlayPause calls cancel to none and three leave toggle. A
    // PlayPause after Play means pause. Stop keeps stop set while a later Play still sets play,
    // but a Stop after Play and Seek clears both. A SetPosition drops earlier seeks (5 then
    // position 10 gives 10 and 0), and later seeks add up after it (60, then -5 + 2 = -3).
    const std::vector<Case> cases{
        {"Play Pause", [](PanelRequest& r) { r.addPlay(), r.addPause(); }, false, Transport::pause, {}, 0},
        {"PlayPause twice", [](PanelRequest& r) { r.addPlayPause(), r.addPlayPause(); }, false, Transport::none, {}, 0},
        {"PlayPause thrice", [](PanelRequest& r) { r.addPlayPause(), r.addPlayPause(), r.addPlayPause(); }, false,
         Transport::toggle, {}, 0},
        {"Play PlayPause", [](PanelRequest& r) { r.addPlay(), r.addPlayPause(); }, false, Transport::pause, {}, 0},
        {"Stop Play", [](PanelRequest& r) { r.addStop(), r.addPlay(); }, true, Transport::play, {}, 0},
        {"Play Seek Stop", [](PanelRequest& r) { r.addPlay(), r.addSeek(5), r.addStop(); }, true, Transport::none, {}, 0},
        {"SetPosition Seek Seek", [](PanelRequest& r) { r.addPosition(60), r.addSeek(-5), r.addSeek(2); }, false,
         Transport::none, 60, -3},
        {"Seek SetPosition", [](PanelRequest& r) { r.addSeek(5), r.addPosition(10); }, false, Transport::none, 10, 0},
        {"Seek far twice", [](PanelRequest& r) { r.addSeek(kMax), r.addSeek(kMax); }, false, Transport::none, {}, kMax},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.calls);
        PanelRequest request;
        c.ask(request);
        EXPECT_EQ(request.stop, c.stop);
        EXPECT_EQ(request.transport, c.transport);
        EXPECT_EQ(request.positionTo, c.positionTo);
        EXPECT_EQ(request.seekBy, c.seekBy);
    }
    // A default PanelRequest holds nothing to apply.
    EXPECT_TRUE(PanelRequest{}.empty());
}
