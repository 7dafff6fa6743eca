/*
 * Tests the sender side of the cast protocol against a FakeCastReceiver over a real connection.
 * FrameReader is tested on its own: it rebuilds length-prefixed messages from chunks and marks the
 * stream failed on bad input. The other tests drive a CastSessionManager through session start,
 * media loading, heartbeat, ending and failure. Connected starts a session in its constructor and
 * waits for it, so those tests begin with a live session. Because the exchange is asynchronous,
 * results are polled with waitUntil and read back from the receiver's messages() and journal().
 */
#include "EventLoop.h"
#include "FakeCastReceiver.h"

#include "platform/media/cast/CastContext.h"
#include "platform/media/cast/CastFraming.h"
#include "platform/media/cast/CastSessionManager.h"

#include <gtest/gtest.h>

#include <QtEndian>

#include <algorithm>

using media::CastSession;
using media::CastSessionManager;
using testkit::FakeCastReceiver;
using testkit::waitUntil;

namespace {

constexpr const char* kConnection = "urn:x-cast:com.google.cast.tp.connection";
constexpr const char* kReceiver = "urn:x-cast:com.google.cast.receiver";
constexpr const char* kMedia = "urn:x-cast:com.google.cast.media";
constexpr const char* kHeartbeat = "urn:x-cast:com.google.cast.tp.heartbeat";

// Records what the session manager reports, in order.
struct Reports : media::SessionManagerListener {
    // Error texts are reduced to a fixed "error" marker, so tests compare whole event strings
    // without depending on message wording.
    std::vector<std::string> events;
    void sessionWillStart(CastSession&) override { events.push_back("willStart"); }
    void sessionDidStart(CastSession&) override { events.push_back("didStart"); }
    void sessionDidFailToStart(CastSession&, const std::string& error) override {
        events.push_back("didFailToStart:" + std::string(error.empty() ? "" : "error"));
    }
    void sessionDidEnd(CastSession&, const std::string& error) override {
        events.push_back(error.empty() ? "didEnd" : "didEnd:error");
    }
};

// startSession takes the device as a shared pointer, so a copy of the receiver's device is wrapped
// in one.
std::shared_ptr<const media::CastDevice> deviceOf(const FakeCastReceiver& receiver) {
    return std::make_shared<const media::CastDevice>(receiver.device());
}

// Every field is set to a distinct value so the QUEUE_LOAD test can find each one in the sent
// JSON.
media::MediaQueueItem episodeItem() {
    media::MediaQueueItem item;
    item.media.contentID = "https://cdn.host.test/v/1.mp4?token=abc";
    item.media.streamType = media::MediaStreamType::buffered;
    item.media.contentType = "video/mp4";
    item.media.metadata.type = media::MediaMetadata::Type::tvShow;
    item.media.metadata.title = "Piloto";
    item.media.metadata.images.push_back({"https://img.host.test/p.jpg", 720, 480});
    item.media.streamDuration = 1234.5;
    item.preloadTime = 5;
    item.autoplay = true;
    return item;
}

struct Connected {
    FakeCastReceiver receiver;
    CastSessionManager manager{media::kDefaultMediaReceiverApplicationID};
    Reports reports;
    // The listener is attached before startSession so willStart is recorded. EXPECT is used
    // because gtest's ASSERT macros can't be used in a constructor.
    Connected() {
        manager.addListener(&reports);
        EXPECT_TRUE(manager.startSession(deviceOf(receiver)));
        EXPECT_TRUE(waitUntil([&] { return manager.hasConnectedSession(); }));
    }
    // The listener is detached before the manager and receiver members are destroyed.
    ~Connected() { manager.removeListener(&reports); }
};

}  // namespace

TEST(CastFraming, CutsTheStreamIntoMessages) {
    const auto first = media::castwire::textMessage("sender-0", "receiver-0", kConnection, R"({"type":"CONNECT"})");
    const auto second = media::castwire::textMessage("sender-0", "receiver-0", kReceiver, R"({"type":"GET_STATUS"})");
    // Both frames are concatenated into one byte stream, as they would arrive on the socket.
    QByteArray bytes = media::castwire::frame(first) + media::castwire::frame(second);
    // The length prefix is big-endian and counts the message without itself.
    EXPECT_EQ(qFromBigEndian<quint32>(bytes.constData()), static_cast<quint32>(first.ByteSizeLong()));

    media::castwire::FrameReader reader;
    // Three bytes don't complete the length prefix, and thirteen still don't hold the whole first
    // message, so next() yields nothing until a full frame is buffered.
    reader.append(bytes.left(3));
    EXPECT_FALSE(reader.next());
    reader.append(bytes.mid(3, 10));
    EXPECT_FALSE(reader.next());
    reader.append(bytes.mid(13));
    auto a = reader.next();
    auto b = reader.next();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->namespace_(), kConnection);
    EXPECT_EQ(b->payload_utf8(), R"({"type":"GET_STATUS"})");
    // Once both frames are taken, next() comes back empty without the reader being marked failed.
    EXPECT_FALSE(reader.next());
    EXPECT_FALSE(reader.failed());
}

TEST(CastFraming, RefusesOversizedAndBrokenFrames) {
    media::castwire::FrameReader oversized;
    QByteArray length(4, '\0');
    // A declared length of 70000 is refused from the prefix alone, before any body arrives, and
    // marks the reader failed.
    qToBigEndian<quint32>(70000, length.data());
    oversized.append(length);
    EXPECT_FALSE(oversized.next());
    EXPECT_TRUE(oversized.failed());

    media::castwire::FrameReader broken;
    QByteArray frame(4, '\0');
    // A complete three-byte body that doesn't parse as a message also fails the reader, instead of
    // merely yielding nothing.
    qToBigEndian<quint32>(3, frame.data());
    frame.append("\xff\xff\xff", 3);
    broken.append(frame);
    EXPECT_FALSE(broken.next());
    EXPECT_TRUE(broken.failed());
}

TEST(CastSession, ConnectsLaunchesTheDefaultReceiverAndJoinsItsTransport) {
    Connected c;
    EXPECT_EQ(c.reports.events, (std::vector<std::string>{"willStart", "didStart"}));
    CastSession* session = c.manager.currentSession();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->sessionID(), FakeCastReceiver::kSessionId);
    ASSERT_NE(session->remoteMediaClient(), nullptr);

    // The transport's CONNECT is the session's last step: it may still be on its way.
    ASSERT_TRUE(waitUntil([&] { return c.receiver.messages(kConnection, "CONNECT").size() == 2; }));
    const auto connects = c.receiver.messages(kConnection, "CONNECT");
    EXPECT_EQ(connects[0].destination, "receiver-0");
    EXPECT_EQ(connects[1].destination, FakeCastReceiver::kTransportId);
    const auto launches = c.receiver.messages(kReceiver, "LAUNCH");
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].payload["appId"], "CC1AD845");
    EXPECT_EQ(launches[0].source, "sender-0");
    // Requests carry a numeric requestId for matching answers.
    EXPECT_TRUE(launches[0].payload["requestId"].is_number());
}

TEST(CastSession, LoadsAQueueAndFollowsTheMediaStatus) {
    Connected c;
    media::RemoteMediaClient* client = c.manager.currentSession()->remoteMediaClient();
    media::MediaQueueLoadOptions options;
    options.repeatMode = media::MediaRepeatMode::off;
    client->queueLoadItems({episodeItem()}, options);
    ASSERT_TRUE(waitUntil([&] { return client->mediaStatus() && client->mediaStatus()->playerState == "PLAYING"; }));
    EXPECT_EQ(client->mediaStatus()->title, "Piloto");
    EXPECT_EQ(client->mediaStatus()->repeatMode, "REPEAT_OFF");

    const auto loads = c.receiver.messages(kMedia, "QUEUE_LOAD");
    ASSERT_EQ(loads.size(), 1u);
    const auto& load = loads[0].payload;
    EXPECT_EQ(loads[0].destination, FakeCastReceiver::kTransportId);
    // Loading from the start and at index 0 are sent explicitly even though the options only set
    // the repeat mode.
    EXPECT_EQ(load["startIndex"], 0);
    EXPECT_EQ(load["currentTime"], 0.0);
    ASSERT_EQ(load["items"].size(), 1u);
    const auto& item = load["items"][0];
    EXPECT_EQ(item["preloadTime"], 5.0);
    EXPECT_EQ(item["autoplay"], true);
    EXPECT_EQ(item["media"]["contentId"], "https://cdn.host.test/v/1.mp4?token=abc");
    EXPECT_EQ(item["media"]["streamType"], "BUFFERED");
    EXPECT_EQ(item["media"]["contentType"], "video/mp4");
    EXPECT_EQ(item["media"]["duration"], 1234.5);
    EXPECT_EQ(item["media"]["metadata"]["metadataType"], 2);
    EXPECT_EQ(item["media"]["metadata"]["images"][0]["width"], 720);
    EXPECT_EQ(item["media"]["metadata"]["images"][0]["height"], 480);
    // No customData key is written when the item carries none.
    EXPECT_FALSE(item["media"].contains("customData"));

    client->pause();
    ASSERT_TRUE(waitUntil([&] { return client->mediaStatus()->playerState == "PAUSED"; }));
    // PAUSE is addressed to media session 1, the one the receiver's status named.
    EXPECT_EQ(c.receiver.messages(kMedia, "PAUSE").at(0).payload["mediaSessionId"], 1);
}

TEST(CastSession, EndingStopsTheApplication) {
    Connected c;
    // With true the receiver application is stopped as well. didEnd is already reported when the
    // call returns, while the application stops later, hence the wait.
    ASSERT_TRUE(c.manager.endSessionAndStopCasting(true));
    EXPECT_EQ(c.manager.currentSession(), nullptr);
    EXPECT_FALSE(c.manager.hasConnectedSession());
    EXPECT_EQ(c.reports.events.back(), "didEnd");
    ASSERT_TRUE(waitUntil([&] { return !c.receiver.applicationRunning(); }));
    EXPECT_EQ(c.receiver.messages(kReceiver, "STOP").at(0).payload["sessionId"], FakeCastReceiver::kSessionId);
    // With no session left, a second end returns false.
    EXPECT_FALSE(c.manager.endSessionAndStopCasting(true));  // nothing left to end
}

TEST(CastSession, TheReceiverEndingIsReported) {
    {
        Connected c;
        // Each block has its own Connected, so the second starts with a fresh receiver; both a
        // dropped connection and an application stopped elsewhere end the session with an error.
        c.receiver.dropConnections();
        ASSERT_TRUE(waitUntil([&] { return c.reports.events.back() == "didEnd:error"; }));
        EXPECT_EQ(c.manager.currentSession(), nullptr);
    }
    {
        Connected c;
        c.receiver.stopApplicationElsewhere();
        ASSERT_TRUE(waitUntil([&] { return c.reports.events.back() == "didEnd:error"; }));
        EXPECT_FALSE(c.manager.hasConnectedSession());
    }
}

TEST(CastSession, AnswersTheReceiversHeartbeat) {
    Connected c;
    // The receiver's PING must be answered with a PONG on the heartbeat namespace.
    c.receiver.ping();
    ASSERT_TRUE(waitUntil([&] { return !c.receiver.messages(kHeartbeat, "PONG").empty(); }));
}

TEST(CastSession, FailuresToStartAreReported) {
    FakeCastReceiver refusing;
    refusing.setFailLaunch(true);
    CastSessionManager manager(media::kDefaultMediaReceiverApplicationID);
    Reports reports;
    manager.addListener(&reports);
    manager.startSession(deviceOf(refusing));
    // Two events means willStart followed by the failure; startSession's return value isn't what
    // reports the failure.
    ASSERT_TRUE(waitUntil([&] { return reports.events.size() == 2; }));
    EXPECT_EQ(reports.events[1], "didFailToStart:error");
    EXPECT_EQ(manager.currentSession(), nullptr);

    // Nothing listens on the address.
    media::CastDevice gone = refusing.device();
    // The device is copied before close() so the second start targets an address where nothing
    // listens.
    refusing.close();
    reports.events.clear();
    manager.startSession(std::make_shared<const media::CastDevice>(gone));
    ASSERT_TRUE(waitUntil([&] { return reports.events.size() == 2; }));
    EXPECT_EQ(reports.events[1], "didFailToStart:error");
    EXPECT_FALSE(manager.hasConnectedSession());
    manager.removeListener(&reports);
}

TEST(CastSession, ASecondStartWaitsForTheConnectedSessionToEnd) {
    Connected c;
    FakeCastReceiver other("Cocina");
    // While a session is connected, a second start returns false and the current session keeps its
    // receiver.
    EXPECT_FALSE(c.manager.startSession(deviceOf(other)));
    EXPECT_EQ(c.manager.currentSession()->device()->friendlyName, "Salón");
}

namespace {

// The journal of the receiver from its first STOP on, without the heartbeat.
std::vector<std::string> goodbye(const FakeCastReceiver& receiver) {
    // Skips everything before the first "STOP receiver-0", then drops PING and PONG entries, so
    // heartbeat timing can't change the comparison.
    std::vector<std::string> seen;
    for (const auto& entry : receiver.journal()) {
        if (seen.empty() && entry != "STOP receiver-0") continue;
        if (entry.rfind("PING", 0) == 0 || entry.rfind("PONG", 0) == 0) continue;
        seen.push_back(entry);
    }
    return seen;
}

bool closed(const FakeCastReceiver& receiver) {
    const auto journal = receiver.journal();
    return std::find(journal.begin(), journal.end(), "disconnected") != journal.end();
}

// The sender waits for the STOP answer, then closes the transport, then the platform channel, then
// the socket.
const std::vector<std::string> kOrderlyGoodbye = {"STOP receiver-0", "answered STOP", "CLOSE transport-1",
                                                  "CLOSE receiver-0", "disconnected"};

}  // namespace

TEST(CastSession, ClosesTheApplicationOnlyAfterTheReceiverAnsweredStop) {
    Connected c;
    // The receiver withholds its STOP answer until answerStop(). didEnd is still reported at once,
    // but the closing must wait for the answer.
    c.receiver.setHoldStopAnswer(true);
    ASSERT_TRUE(c.manager.endSessionAndStopCasting(true));
    EXPECT_EQ(c.reports.events.back(), "didEnd");
    ASSERT_TRUE(waitUntil([&] { return !c.receiver.messages(kReceiver, "STOP").empty(); }));
    c.receiver.answerStop();
    ASSERT_TRUE(waitUntil([&] { return closed(c.receiver); }));
    EXPECT_EQ(goodbye(c.receiver), kOrderlyGoodbye);
    EXPECT_EQ(c.receiver.protocolFaults(), 0);
}

TEST(CastSession, ClosesAnywayWhenTheReceiverNeverAnswersStop) {
    Connected c;
    c.receiver.setHoldStopAnswer(true);
    ASSERT_TRUE(c.manager.endSessionAndStopCasting(true));
    // The sequence without "answered STOP" shows the sender stops waiting for the answer and
    // closes in the same order, within the 30 s wait.
    ASSERT_TRUE(waitUntil([&] { return closed(c.receiver); }, std::chrono::seconds(30)));
    EXPECT_EQ(goodbye(c.receiver),
              (std::vector<std::string>{"STOP receiver-0", "CLOSE transport-1", "CLOSE receiver-0", "disconnected"}));
    // A new session starts as usual afterwards.
    EXPECT_TRUE(c.manager.startSession(deviceOf(c.receiver)));
    EXPECT_TRUE(waitUntil([&] { return c.manager.hasConnectedSession(); }));
}

namespace {

// Records what a media client reports.
struct MediaReports : media::RemoteMediaClientListener {
    // Each status update records the player state, or "none" when there is no status.
    std::vector<std::string> states;
    std::vector<long> failedRequests;
    void remoteMediaClientDidUpdateMediaStatus(media::RemoteMediaClient& client) override {
        states.push_back(client.mediaStatus() ? client.mediaStatus()->playerState : "none");
    }
    // Failed request ids are kept so the test can check none was reported.
    void remoteMediaClientRequestDidFail(media::RemoteMediaClient&, long requestID, const std::string&) override {
        failedRequests.push_back(requestID);
    }
};

}  // namespace

TEST(CastSession, NumbersThatAreNoIdsIgnoreTheMessage) {
    Connected c;
    media::RemoteMediaClient* client = c.manager.currentSession()->remoteMediaClient();
    MediaReports reports;
    client->addListener(&reports);
    client->queueLoadItems({episodeItem()}, {});
    ASSERT_TRUE(waitUntil([&] { return client->mediaStatus() && client->mediaStatus()->playerState == "PLAYING"; }));

    // JSON text has no NaN or infinity (such text is dropped as malformed before it is read).
    const char* const hostile[] = {"1e300", "-1e300", "-1", "1.5", "1e19", "9223372036854775808",
                                   "18446744073709551616"};
    // The numbers are negative, fractional or too large for an id. Each is sent as a
    // mediaSessionId in a status, as the requestId of a status and as the requestId of
    // LOAD_FAILED. All three must be ignored: no BUFFERING report and no failed request.
    for (const char* number : hostile) {
        // A status of a media session that cannot be, and answers to requests that cannot be.
        c.receiver.sendMedia(std::string(R"({"type":"MEDIA_STATUS","requestId":0,"status":[{"mediaSessionId":)") +
                             number + R"(,"playerState":"BUFFERING"}]})");
        c.receiver.sendMedia(std::string(R"({"type":"MEDIA_STATUS","requestId":)") + number +
                             R"(,"status":[{"mediaSessionId":1,"playerState":"BUFFERING"}]})");
        c.receiver.sendMedia(std::string(R"({"type":"LOAD_FAILED","requestId":)") + number + "}");
    }
    // A whole id in range is still one.
    c.receiver.sendMedia(R"({"type":"MEDIA_STATUS","requestId":0,"status":[{"mediaSessionId":1.0,"playerState":"PLAYING"}]})");
    // The status sent with mediaSessionId 1.0 must have been taken as session 1, so the pause
    // still reaches the live session.
    client->pause();
    ASSERT_TRUE(waitUntil([&] { return client->mediaStatus()->playerState == "PAUSED"; }));
    EXPECT_EQ(client->mediaStatus()->mediaSessionID, 1);
    EXPECT_EQ(std::count(reports.states.begin(), reports.states.end(), "BUFFERING"), 0);
    EXPECT_EQ(reports.states.back(), "PAUSED");
    EXPECT_EQ(std::count(reports.states.begin(), reports.states.end(), "PLAYING"), 2);  // the load, the 1.0
    EXPECT_TRUE(reports.failedRequests.empty());
    // Ignoring the messages doesn't end the session either.
    EXPECT_TRUE(c.manager.hasConnectedSession());
    client->removeListener(&reports);
}
