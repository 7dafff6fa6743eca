#include "EventLoop.h"
#include "FakeStreamHost.h"

#include "platform/media/player/DurationProbe.h"
#include "platform/media/player/GlVideoSurface.h"
#include "platform/media/player/HardwareDecoding.h"
#include "platform/media/player/Player.h"
#include "platform/media/runtime/LibMpv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <link.h>

using media::Player;
using testkit::FakeStreamHost;
using testkit::waitUntil;

namespace {

const Player::Outputs kHeadless{"null", "null"};

media::HeaderFields refererHeader() { return {{"Referer", FakeStreamHost::requiredReferer()}}; }

// Whether a shared library whose file name holds `name` is loaded in this process.
bool loaded(const char* name) {
    return dl_iterate_phdr(
               [](dl_phdr_info* info, size_t, void* wanted) {
                   return info->dlpi_name && std::strstr(info->dlpi_name, static_cast<const char*>(wanted)) ? 1 : 0;
               },
               const_cast<char*>(name)) != 0;
}

// A libmpv that holds the seeks it is given until the test runs them, newest first: libmpv may
// run asynchronous commands in any order.
struct HeldSeek {
    mpv_handle* handle;
    uint64_t reply;
    std::vector<std::string> args;
};
std::vector<HeldSeek>& heldSeeks() {
    static std::vector<HeldSeek> held;
    return held;
}
int holdSeeks(mpv_handle* handle, uint64_t reply, const char** args) {
    if (std::strcmp(args[0], "seek") != 0) return media::LibMpv::get()->mpv_command_async(handle, reply, args);
    HeldSeek seek{handle, reply, {}};
    for (const char** arg = args; *arg; ++arg) seek.args.emplace_back(*arg);
    heldSeeks().push_back(std::move(seek));
    return 0;
}
void runHeldSeeksNewestFirst() {
    const auto held = std::exchange(heldSeeks(), {});
    for (auto seek = held.rbegin(); seek != held.rend(); ++seek) {
        std::vector<const char*> args;
        for (const auto& arg : seek->args) args.push_back(arg.c_str());
        args.push_back(nullptr);
        media::LibMpv::get()->mpv_command_async(seek->handle, seek->reply, args.data());
    }
}

// Read before main, when everything this program links is loaded: it links the player as the app does.
const bool libmpvAtStart = loaded("libmpv.so");
const bool libavformatAtStart = loaded("libavformat.so");

}  // namespace

TEST(PlayerLibraries, LibmpvAndLibavformatAreLoadedWhenFirstNeededNotAtStart) {
    EXPECT_FALSE(libmpvAtStart);
    EXPECT_FALSE(libavformatAtStart);
    Player player(media::MediaItem{"http://127.0.0.1:9/clip.mp4", {}, 0}, kHeadless);
    EXPECT_TRUE(player.isValid());
    EXPECT_TRUE(loaded("libmpv.so"));
    EXPECT_TRUE(std::isnan(media::readDuration("file:///nonexistent/clip.mp4", {}, std::chrono::seconds(5))));
    EXPECT_TRUE(loaded("libavformat.so"));
}

TEST(PlayableAddress, OnlyHttpHttpsAndLocalFiles) {
    struct Case {
        const char* url;
        bool playable;
    } cases[] = {
        {"http://127.0.0.1:8080/a.mp4", true},  {"https://cdn.host.test/v.mp4?token=x", true},
        {"file:///tmp/a.mp4", true},           {"", false},
        {"ftp://host.test/a.mp4", false},       {"/tmp/a.mp4", false},
        {"http:///nohost.mp4", false},          {"not a url", false},
        {"lavfi://testsrc", false},
    };
    for (const auto& c : cases) EXPECT_EQ(media::isPlayableAddress(c.url), c.playable) << c.url;
}

TEST(DurationProbe, ReadsTheDurationWithTheStreamHeaders) {
    FakeStreamHost host;
    struct Case {
        std::string url;
        media::HeaderFields headers;
        bool readable;
    } cases[] = {
        {host.clipUrl(), {}, true},
        {host.guardedUrl(), refererHeader(), true},
        {host.guardedUrl(), {}, false},                             // refused without its header
        {host.notVideoUrl(), {}, false},                            // no container
        {host.url() + "/missing.mp4", {}, false},                   // 404
        {"ftp://127.0.0.1/clip.mp4", {}, false},                    // not a stream address
        {"", {}, false},
    };
    for (const auto& c : cases) {
        const double seconds = media::readDuration(c.url, c.headers, std::chrono::seconds(10));
        if (c.readable)
            EXPECT_NEAR(seconds, FakeStreamHost::clipSeconds, 0.2) << c.url;
        else
            EXPECT_TRUE(std::isnan(seconds)) << c.url << " gave " << seconds;
    }
    // The header went with the probe's requests.
    bool sawReferer = false;
    for (const auto& request : host.requestsTo("/guarded/clip.mp4"))
        sawReferer = sawReferer || request.header("Referer") == FakeStreamHost::requiredReferer();
    EXPECT_TRUE(sawReferer);
}

TEST(DurationProbe, AnswersOnTheMainQueue) {
    FakeStreamHost host;
    double seconds = -1;
    bool done = false;
    media::probeDuration(host.guardedUrl(), refererHeader(), [&](double s) {
        seconds = s;
        done = true;
    });
    EXPECT_FALSE(done);  // never inline
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_NEAR(seconds, FakeStreamHost::clipSeconds, 0.2);
}

TEST(Player, PlaysPausesSeeksAndCloses) {
    FakeStreamHost host;
    auto player = std::make_shared<Player>(media::MediaItem{host.clipUrl(), {}, 0}, kHeadless);
    ASSERT_TRUE(player->isValid());
    EXPECT_EQ(player->status(), Player::Status::idle);
    EXPECT_TRUE(host.requests().empty());  // nothing is fetched before play

    player->play();
    ASSERT_TRUE(waitUntil([&] { return player->status() == Player::Status::readyToPlay; }));
    ASSERT_TRUE(waitUntil([&] { return std::isfinite(player->duration()); }));
    EXPECT_NEAR(player->duration(), FakeStreamHost::clipSeconds, 0.2);
    ASSERT_TRUE(waitUntil([&] { return player->currentTime() > 0.2; }));
    EXPECT_TRUE(player->isPlaying());

    player->pause();
    ASSERT_TRUE(waitUntil([&] { return !player->isPlaying(); }));
    player->seek(1.5);
    ASSERT_TRUE(waitUntil([&] { return std::abs(player->currentTime() - 1.5) < 0.3; }));

    player->play();
    ASSERT_TRUE(waitUntil([&] { return player->status() == Player::Status::ended; }));
    EXPECT_FALSE(player->isPlaying());

    player->close();
    EXPECT_EQ(player->status(), Player::Status::idle);
}

// A player waiting for its video (an OpenGL window not yet exposed) fetches nothing until the
// wait ends, then loads; a close while waiting loads nothing.
TEST(Player, AnOpeningWaitsForTheVideoAndAClosedOneNeverLoads) {
    FakeStreamHost host;
    Player player(media::MediaItem{host.clipUrl(), {}, 0}, kHeadless);
    player.waitForVideo(true);
    player.play();
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(player.status(), Player::Status::loading);
    testkit::pumpFor(std::chrono::milliseconds(400));
    EXPECT_TRUE(host.requests().empty());
    EXPECT_EQ(player.status(), Player::Status::loading);
    player.waitForVideo(false);
    ASSERT_TRUE(waitUntil([&] { return player.currentTime() > 0.2; }));
    EXPECT_FALSE(host.requests().empty());

    Player closed(media::MediaItem{host.clipUrl(), {}, 0}, kHeadless);
    const auto fetched = host.requests().size();
    closed.waitForVideo(true);
    closed.play();
    closed.close();
    closed.waitForVideo(false);
    testkit::pumpFor(std::chrono::milliseconds(400));
    EXPECT_EQ(host.requests().size(), fetched);
    EXPECT_EQ(closed.status(), Player::Status::idle);
}

// A stop before playback has begun (the stream still loading, or the opening waiting for its
// video) keeps where the opening was to begin: the time says 0 then, which is not where the user is.
TEST(Player, AStopBeforePlaybackBeganKeepsWhereItWasToBegin) {
    FakeStreamHost host;
    for (const bool waits : {false, true}) {
        SCOPED_TRACE(waits ? "waiting for the video" : "loading");
        Player player(media::MediaItem{host.longClipUrl(), {}, 0, 30}, kHeadless);
        if (waits) player.waitForVideo(true);
        player.play();
        player.stop();
        player.play();
        if (waits) player.waitForVideo(false);
        ASSERT_TRUE(waitUntil([&] { return player.currentTime() > 0.1; }));
        EXPECT_GT(player.currentTime(), 29.5);
        // Once playback began there, a stop keeps the time it reached.
        player.seek(200);
        ASSERT_TRUE(waitUntil([&] { return std::abs(player.currentTime() - 200) < 1; }));
        player.stop();
        player.play();
        ASSERT_TRUE(waitUntil([&] { return player.status() == Player::Status::readyToPlay; }));
        ASSERT_TRUE(waitUntil([&] { return player.currentTime() > 0.1; }));
        EXPECT_NEAR(player.currentTime(), 200, 1.5);
    }
}

// The video's surface going away (its screen closing) starts no opening that was waiting for it;
// the next play() loads it.
TEST(Player, AVideoSurfaceGoneLoadsNothingUntilTheNextPlay) {
    FakeStreamHost host;
    Player player(media::MediaItem{host.clipUrl(), {}, 0}, kHeadless);
    auto surface = std::make_unique<media::GlVideoSurface>(player);
    player.play();
    player.pause();
    surface.reset();
    testkit::pumpFor(std::chrono::milliseconds(400));
    EXPECT_TRUE(host.requests().empty());
    player.play();
    ASSERT_TRUE(waitUntil([&] { return player.currentTime() > 0.2; }));
    EXPECT_FALSE(host.requests().empty());
}

namespace {

// A libmpv whose next reports can be made to include one of an older value (as when libmpv read
// the value for its report before the player set a newer one): it is handed out before libmpv's
// own events. The ids the player observes each property with are learnt from libmpv's reports.
struct LateReport {
    std::string property;
    double number = 0;  // for a double
    int flag = 0;       // for a flag
};
std::vector<LateReport>& lateReports() {
    static std::vector<LateReport> reports;
    return reports;
}
std::map<std::string, uint64_t>& observedIds() {
    static std::map<std::string, uint64_t> ids;
    return ids;
}
mpv_event* reportLate(mpv_handle* handle, double timeout) {
    static mpv_event event;
    static mpv_event_property property;
    static std::string name;
    static double number;
    static int flag;
    if (!lateReports().empty()) {
        const LateReport report = lateReports().front();
        lateReports().erase(lateReports().begin());
        name = report.property;
        number = report.number;
        flag = report.flag;
        const bool isFlag = name == "mute";
        property = {name.c_str(), isFlag ? MPV_FORMAT_FLAG : MPV_FORMAT_DOUBLE, isFlag ? static_cast<void*>(&flag) : &number};
        event = {MPV_EVENT_PROPERTY_CHANGE, 0, observedIds()[name], &property};
        return &event;
    }
    mpv_event* real = media::LibMpv::get()->mpv_wait_event(handle, timeout);
    if (real->event_id == MPV_EVENT_PROPERTY_CHANGE)
        observedIds()[static_cast<mpv_event_property*>(real->data)->name] = real->reply_userdata;
    return real;
}

}  // namespace

// A late report of a setting older than the player's last one takes nothing back, not even for
// a moment; a change made outside the player (in libmpv itself) is still followed.
TEST(Player, ALateReportOfAnOlderSettingTakesNothingBack) {
    media::LibMpv late = *media::LibMpv::get();
    late.mpv_wait_event = reportLate;
    Player::Outputs outputs = kHeadless;
    outputs.library = &late;
    Player player(media::MediaItem{}, outputs);
    ASSERT_TRUE(player.isValid());
    ASSERT_TRUE(waitUntil([] {
        return observedIds().count("volume") && observedIds().count("mute") && observedIds().count("speed");
    }));
    std::vector<double> volumes;
    std::vector<bool> mutes;
    std::vector<double> rates;
    QObject::connect(&player, &Player::volumeChanged, [&] { volumes.push_back(player.volume()); });
    QObject::connect(&player, &Player::mutedChanged, [&] { mutes.push_back(player.isMuted()); });
    QObject::connect(&player, &Player::rateChanged, [&] { rates.push_back(player.rate()); });

    player.setVolume(40);
    player.setMuted(true);
    player.setRate(1.5);
    testkit::pumpFor(std::chrono::milliseconds(200));
    player.setVolume(50);
    player.setMuted(false);
    player.setRate(1.25);
    lateReports() = {{"volume", 40, 0}, {"mute", 0, 1}, {"speed", 1.5, 0}};
    testkit::pumpFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(lateReports().empty());
    EXPECT_EQ(volumes, (std::vector<double>{40, 50}));
    EXPECT_EQ(mutes, (std::vector<bool>{true, false}));
    EXPECT_EQ(rates, (std::vector<double>{1.5, 1.25}));

    // Set in libmpv itself: followed.
    double volume = 60;
    player.library()->mpv_set_property(player.handle(), "volume", MPV_FORMAT_DOUBLE, &volume);
    int mute = 1;
    player.library()->mpv_set_property(player.handle(), "mute", MPV_FORMAT_FLAG, &mute);
    ASSERT_TRUE(waitUntil([&] { return player.volume() == 60 && player.isMuted(); }));
    EXPECT_EQ(volumes.back(), 60);
    // A setting back to the value libmpv last reported awaits no report: the next outside
    // change is followed too.
    player.setVolume(50);
    player.setVolume(60);
    testkit::pumpFor(std::chrono::milliseconds(200));
    volume = 70;
    player.library()->mpv_set_property(player.handle(), "volume", MPV_FORMAT_DOUBLE, &volume);
    EXPECT_TRUE(waitUntil([&] { return player.volume() == 70; }));
}

TEST(Player, SeeksLandWhereAskedInTheirOrderThoughLibmpvMayRunThemInAnyOrder) {
    FakeStreamHost host;
    media::LibMpv reordering = *media::LibMpv::get();
    reordering.mpv_command_async = holdSeeks;
    Player::Outputs outputs = kHeadless;
    outputs.library = &reordering;
    Player player(media::MediaItem{host.longClipUrl(), {}, 0}, outputs);
    player.play();
    ASSERT_TRUE(waitUntil([&] { return std::isfinite(player.duration()) && player.currentTime() > 0; }));
    player.pause();
    ASSERT_TRUE(waitUntil([&] { return !player.isPlaying(); }));

    // To 5:00, then three skips before libmpv has taken the first: each counts from the last.
    heldSeeks().clear();
    player.seek(300);
    player.seekBy(10);
    player.seekBy(10);
    player.seekBy(-5);
    // Under way, the time is the one asked for, never where the first seek of the row lands.
    EXPECT_NEAR(player.currentTime(), 315, 0.5);
    bool passedThrough = false;
    int landings = 0;
    QObject::connect(&player, &Player::timeChanged, [&] { passedThrough |= std::abs(player.currentTime() - 300) < 0.5; });
    QObject::connect(&player, &Player::seeked, [&] { ++landings; });
    // The first seek runs and lands while the newest target waits its turn.
    runHeldSeeksNewestFirst();
    ASSERT_TRUE(waitUntil([&] { return landings == 1; }));
    EXPECT_EQ(heldSeeks().size(), 1u);
    EXPECT_NEAR(player.currentTime(), 315, 0.5);
    ASSERT_TRUE(waitUntil([&] {
        runHeldSeeksNewestFirst();
        return heldSeeks().empty() && landings == 2;
    }));
    EXPECT_NEAR(player.currentTime(), 315, 0.5);
    EXPECT_FALSE(passedThrough) << "the time showed where the first seek landed";
    testkit::pumpFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(heldSeeks().empty());
    EXPECT_NEAR(player.currentTime(), 315, 0.5);

    // Once it has landed, a skip counts from where playback is.
    player.seekBy(-15);
    ASSERT_TRUE(waitUntil([&] {
        runHeldSeeksNewestFirst();
        return std::abs(player.currentTime() - 300) < 0.5;
    })) << player.currentTime();
    player.close();
    runHeldSeeksNewestFirst();
}

TEST(Player, SendsTheItemsHeaderFields) {
    FakeStreamHost host;
    // Without the header the host refuses the stream and the player reports the failure.
    Player bare(media::MediaItem{host.guardedUrl(), {}, 0}, kHeadless);
    bare.play();
    ASSERT_TRUE(waitUntil([&] { return bare.status() == Player::Status::failed; }));
    EXPECT_FALSE(bare.error().empty());

    host.clearRequests();
    Player guarded(media::MediaItem{host.guardedUrl(), {{"Referer", FakeStreamHost::requiredReferer()},
                                                        {"X-Token", "a,b; c"}}, 0},
                   kHeadless);
    guarded.play();
    ASSERT_TRUE(waitUntil([&] { return guarded.status() == Player::Status::readyToPlay; }));
    const auto requests = host.requestsTo("/guarded/clip.mp4");
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front().header("Referer"), FakeStreamHost::requiredReferer());
    EXPECT_EQ(requests.front().header("X-Token"), "a,b; c");  // a comma stays inside its value
}

TEST(Player, RefusesAnAddressThatIsNotAStream) {
    Player player(media::MediaItem{"ftp://127.0.0.1/clip.mp4", {}, 0}, kHeadless);
    player.play();
    EXPECT_EQ(player.status(), Player::Status::failed);
    EXPECT_FALSE(player.isPlaying());
}

// Decoding stays in software and the video surface loads no hardware-decoding interop, so a play
// never probes CUDA ("Cannot load libcuda.so.1" on a machine without it): both settings are
// ones this player library takes.
// Hardware decoding is the setting's, "auto-safe" unless it says "no", and only where the
// machine has a device to decode with; otherwise no interop is loaded (their probes only print
// that they found nothing), and without NVIDIA's device only VA-API's.
TEST(Player, HardwareDecodingFollowsItsSettingAndTheMachine) {
    unsetenv("TREVANTO_PLAYER_HWDEC");
    EXPECT_EQ(Player::Outputs::fromSettings().hardwareDecoding, "auto-safe");
    setenv("TREVANTO_PLAYER_HWDEC", "no", 1);
    EXPECT_EQ(Player::Outputs::fromSettings().hardwareDecoding, "no");
    unsetenv("TREVANTO_PLAYER_HWDEC");

    using media::DecodingDevices;
    const struct {
        const char* asked;
        DecodingDevices devices;
        const char* hwdec;
        const char* interop;
    } cases[] = {
        {"auto-safe", {false, false}, "no", "no"},     {"auto-safe", {true, false}, "auto-safe", "vaapi"},
        {"auto-safe", {false, true}, "auto-safe", ""}, {"auto-safe", {true, true}, "auto-safe", ""},
        {"no", {true, true}, "no", "no"},              {"", {true, false}, "no", "no"},
        {"vaapi", {true, false}, "vaapi", "vaapi"},
    };
    for (const auto& c : cases) {
        const auto options = media::hardwareDecodingOptions(c.asked, c.devices);
        EXPECT_EQ(options.hwdec, c.hwdec) << c.asked << c.devices.renderNode << c.devices.nvidia;
        EXPECT_EQ(options.interop, c.interop) << c.asked << c.devices.renderNode << c.devices.nvidia;
    }

    // And the player sets them in mpv: turned off, the interop is not loaded either.
    Player player(media::MediaItem{"ftp://127.0.0.1/clip.mp4", {}, 0}, kHeadless);
    ASSERT_NE(player.handle(), nullptr);
    const media::LibMpv& mpv = *player.library();
    for (const auto& [option, expected] : {std::pair{"hwdec", "no"}, std::pair{"gpu-hwdec-interop", "no"}}) {
        char* value = mpv.mpv_get_property_string(player.handle(), (std::string("options/") + option).c_str());
        ASSERT_NE(value, nullptr) << option;
        EXPECT_STREQ(value, expected) << option;
        mpv.mpv_free(value);
    }
}
