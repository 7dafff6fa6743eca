// What video costs the window around it: the player's OpenGL video comes into it as a child
// window of its own under the bars, and the window keeps its native identity (a real X display:
// Xvfb, in a process of its own); the time and the seek bar are not repainted with every frame.

#include "ChildTest.h"
#include "PaintCounter.h"
#include "PlayerScreenOnLongClip.h"

#include "platform/media/player/SeekBar.h"
#include "platform/media/player/GlVideoSurface.h"
#include "platform/media/player/VideoView.h"
#include "platform/media/runtime/LibMpv.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/ResizeHold.h"
#include "platform/ui/controls/Button.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

using media::Player;
using media::PlayerViewController;
using testkit::waitUntil;

namespace {

constexpr const char* kChildVariable = "TREVANTO_TEST_VIDEO_WINDOW_CHILD";

// An X server of its own (Xvfb picks a free display number and says it), gone with the object.
class VirtualDisplay {
public:
    VirtualDisplay() {
        const QString program = QStandardPaths::findExecutable("Xvfb");
        if (program.isEmpty()) return;
        server_.start(program, {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
        if (!server_.waitForStarted(10000)) return;
        if (!waitUntil([&] { return server_.canReadLine() || server_.state() != QProcess::Running; },
                       std::chrono::seconds(20)))
            return;
        const QByteArray number = server_.readLine().trimmed();
        if (!number.isEmpty()) name_ = (QStringLiteral(":") + QString::fromLatin1(number)).toStdString();
    }
    ~VirtualDisplay() {
        server_.terminate();
        if (!server_.waitForFinished(5000)) server_.kill();
    }
    // ":N", or empty when there is no Xvfb or it did not start.
    const std::string& name() const { return name_; }

private:
    QProcess server_;
    std::string name_;
};

// Mesa unloads its OpenGL driver when the display closes. What the driver keeps for the whole
// process is then reported by the leak checker of a sanitizer build as allocated by an unknown
// module, which no suppression can name: kept loaded to the end, it is named.
void keepOpenGlDriversLoaded() {
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* found) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "/dri/"))
                static_cast<std::vector<std::string>*>(found)->emplace_back(info->dlpi_name);
            return 0;
        },
        &drivers);
    for (const auto& driver : drivers) dlopen(driver.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

// A window of 640 x 400 with an empty screen, asked to show.
std::unique_ptr<ui::Window> shownWindow() {
    auto window = std::make_unique<ui::Window>(ui::Rect(0, 0, 640, 400));
    window->setRootViewController(std::make_unique<ui::ViewController>());
    window->makeKeyAndVisible();
    return window;
}

}  // namespace

TEST(PlayerVideoWindow, TheWindowKeepsItsNativeWindowWhenTheVideoComesIn) {
    VirtualDisplay display;
    if (display.name().empty()) GTEST_SKIP() << "no Xvfb (apt-get install xvfb)";
    // The child is a program on that display: Qt's X platform, not the tests' offscreen one.
    const std::optional<std::string> platform =
        std::getenv("QT_QPA_PLATFORM") ? std::optional<std::string>(std::getenv("QT_QPA_PLATFORM")) : std::nullopt;
    const std::optional<std::string> oldDisplay =
        std::getenv("DISPLAY") ? std::optional<std::string>(std::getenv("DISPLAY")) : std::nullopt;
    unsetenv("QT_QPA_PLATFORM");
    unsetenv("DISPLAY");
    const testkit::ChildEnd end = testkit::runChildTest(
        "PlayerVideoWindowChild.*", {{kChildVariable, "1"}, {"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", display.name()}},
        std::chrono::seconds(90));
    if (platform) setenv("QT_QPA_PLATFORM", platform->c_str(), 1);
    if (oldDisplay) setenv("DISPLAY", oldDisplay->c_str(), 1);
    ASSERT_TRUE(end.ended) << end.output;
    EXPECT_EQ(end.exitStatus, 0) << end.output;
    EXPECT_NE(end.output.find("[  PASSED  ] 2 tests"), std::string::npos) << end.output;
}

// The player's OpenGL video comes into the window as a native child window of its own: the
// window keeps its native window (no re-map) and stays a raster window that Qt never composes
// through OpenGL, and the bars, native too, stack above the video.
TEST(PlayerVideoWindowChild, TheVideoIsAChildWindowUnderTheBarsAndTheWindowKeepsItsId) {
    if (!std::getenv(kChildVariable)) GTEST_SKIP() << "run by PlayerVideoWindow on an X display of its own";
    testkit::FakeStreamHost host;
    auto window = shownWindow();
    ASSERT_TRUE(waitUntil([&] { return window->isVisible() && window->windowHandle(); }));
    testkit::pumpFor(std::chrono::milliseconds(200));
    const WId before = window->winId();

    auto screen = std::make_unique<PlayerViewController>();
    screen->setPlayer(std::make_shared<Player>(media::MediaItem{host.longClipUrl(), {}, 0},
                                               Player::Outputs{"libmpv", "null"}));
    auto* shown = static_cast<PlayerViewController*>(window->rootViewController()->present(std::move(screen), false));
    ASSERT_TRUE(shown->videoView()->usesOpenGl());
    shown->player()->play();
    ASSERT_TRUE(waitUntil([&] { return shown->player()->currentTime() > 0.5; }, std::chrono::seconds(30)));
    keepOpenGlDriversLoaded();
    testkit::pumpFor(std::chrono::milliseconds(200));
    EXPECT_EQ(window->winId(), before);
    EXPECT_EQ(window->windowHandle()->surfaceType(), QSurface::RasterSurface);
    // The video output started with the window's render context (the opening waited for it).
    const auto voConfigured = [&] {
        Player& player = *shown->player();
        char* value = player.library()->mpv_get_property_string(player.handle(), "vo-configured");
        const std::string text = value ? value : "";
        if (value) player.library()->mpv_free(value);
        return text;
    };
    EXPECT_EQ(voConfigured(), "yes");

    // The X server's stacking order of the window's children, bottom first.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_NE(x11, nullptr);
    xcb_connection_t* connection = x11->connection();
    const auto stacking = [&] {
        std::vector<xcb_window_t> children;
        if (xcb_query_tree_reply_t* tree = xcb_query_tree_reply(
                connection, xcb_query_tree(connection, static_cast<xcb_window_t>(before)), nullptr)) {
            const xcb_window_t* list = xcb_query_tree_children(tree);
            children.assign(list, list + xcb_query_tree_children_length(tree));
            std::free(tree);
        }
        return children;
    };
    const auto expectBarsAboveTheVideo = [&] {
        const std::vector<xcb_window_t> children = stacking();
        const auto place = [&children](WId id) {
            return std::find(children.begin(), children.end(), static_cast<xcb_window_t>(id)) - children.begin();
        };
        const auto video = place(shown->videoView()->surface()->winId());
        const auto controlBar = place(shown->playPauseButton()->parentWidget()->effectiveWinId());
        const auto topBar = place(shown->closeButton()->parentWidget()->effectiveWinId());
        const auto end = static_cast<std::ptrdiff_t>(children.size());
        EXPECT_LT(video, end) << "the video is a child window of the app's window";
        EXPECT_LT(controlBar, end) << "the control bar is a native child window of the app's window";
        EXPECT_LT(topBar, end) << "the top bar is a native child window of the app's window";
        EXPECT_GT(controlBar, video);
        EXPECT_GT(topBar, video);
    };
    {
        SCOPED_TRACE("in the window");
        expectBarsAboveTheVideo();
    }
    // A screen presented over the player (an alert, the Cast chooser) stands above the video.
    {
        SCOPED_TRACE("an alert over the player");
        auto* alert = static_cast<ui::AlertController*>(shown->present(
            std::make_unique<ui::AlertController>("Aviso", "Texto", ui::AlertController::Style::alert), false));
        ASSERT_NE(alert, nullptr);
        testkit::pumpFor(std::chrono::milliseconds(200));
        const std::vector<xcb_window_t> children = stacking();
        const auto place = [&children](WId id) {
            return std::find(children.begin(), children.end(), static_cast<xcb_window_t>(id)) - children.begin();
        };
        const auto alertPlace = place(alert->view()->effectiveWinId());
        EXPECT_LT(alertPlace, static_cast<std::ptrdiff_t>(children.size())) << "the alert is a native child window";
        EXPECT_GT(alertPlace, place(shown->videoView()->surface()->winId()));
        alert->dismiss(false);
        testkit::pumpFor(std::chrono::milliseconds(100));
    }
    // While the window waits for its full-screen size, the black cover lies over the video too
    // (a plain widget would lie under the video's native window, which then shows stretched).
    {
        SCOPED_TRACE("the cover while the window goes full screen");
        window->showFullScreen();
        auto* cover = window->findChild<QWidget*>(ui::ResizeHold::kCoverName);
        ASSERT_NE(cover, nullptr);
        ASSERT_TRUE(cover->isVisible());
        xcb_flush(connection);
        const std::vector<xcb_window_t> children = stacking();
        const auto place = [&children](WId id) {
            return std::find(children.begin(), children.end(), static_cast<xcb_window_t>(id)) - children.begin();
        };
        const auto coverPlace = place(cover->effectiveWinId());
        EXPECT_LT(coverPlace, static_cast<std::ptrdiff_t>(children.size())) << "the cover is a native child window";
        EXPECT_GT(coverPlace, place(shown->videoView()->surface()->winId()));
        EXPECT_GT(coverPlace, place(shown->playPauseButton()->parentWidget()->effectiveWinId()));
        window->showNormal();
        ASSERT_TRUE(waitUntil([&] { return !cover->isVisible(); }, std::chrono::seconds(5)));
    }
    // Back from its own small window, the video goes under the bars again.
    shown->setAllowsPictureInPicturePlayback(true);
    shown->startPictureInPicture();
    ASSERT_TRUE(shown->isPictureInPictureActive());
    testkit::pumpFor(std::chrono::milliseconds(300));
    shown->stopPictureInPicture();
    ASSERT_TRUE(shown->videoView());
    testkit::pumpFor(std::chrono::milliseconds(300));
    {
        SCOPED_TRACE("back from picture in picture");
        expectBarsAboveTheVideo();
        EXPECT_TRUE(waitUntil([&] { return voConfigured() == "yes"; }));
        EXPECT_EQ(window->winId(), before);
    }
    window.reset();
    testkit::pumpFor(std::chrono::milliseconds(50));
}

// The video is drawn on a thread of its own, which must let go of the window and of libmpv's
// render context before they go: the window's native surface made again, picture in picture
// (a new window, the old one gone) back and forth, and the screen closed, each while frames
// are being drawn. Run under the sanitizers, a use after free shows here.
TEST(PlayerVideoWindowChild, TheVideoWindowGoesAndComesBackWhileFramesAreDrawn) {
    if (!std::getenv(kChildVariable)) GTEST_SKIP() << "run by PlayerVideoWindow on an X display of its own";
    testkit::FakeStreamHost host;
    auto window = shownWindow();
    ASSERT_TRUE(waitUntil([&] { return window->isVisible() && window->windowHandle(); }));
    auto made = std::make_unique<PlayerViewController>();
    made->setPlayer(std::make_shared<Player>(media::MediaItem{host.longClipUrl(), {}, 0},
                                             Player::Outputs{"libmpv", "null"}));
    auto* shown = static_cast<PlayerViewController*>(window->rootViewController()->present(std::move(made), false));
    std::shared_ptr<Player> player = shown->videoView()->sharedPlayer();
    player->play();
    ASSERT_TRUE(waitUntil([&] { return player->currentTime() > 0.5; }, std::chrono::seconds(30)));
    keepOpenGlDriversLoaded();
    const auto property = [&](const char* name) {
        char* value = player->library()->mpv_get_property_string(player->handle(), name);
        const std::string text = value ? value : "";
        if (value) player->library()->mpv_free(value);
        return text;
    };
    // Frames reach the window: mpv's video output runs and the time moves on.
    const auto playsVideo = [&] {
        if (!waitUntil([&] { return property("vo-configured") == "yes"; }, std::chrono::seconds(10))) return false;
        const double from = player->currentTime();
        return waitUntil([&] { return player->currentTime() > from + 0.3; }, std::chrono::seconds(10));
    };
    ASSERT_TRUE(playsVideo());
    ASSERT_TRUE(shown->videoView()->surface()->drawsOnItsOwnThread()) << "Mesa's OpenGL draws from any thread";

    {
        SCOPED_TRACE("the native surface made again");
        for (int i = 0; i < 3; ++i) {
            media::GlVideoSurface* surface = shown->videoView()->surface();
            surface->destroy();
            surface->create();
            surface->show();
            testkit::pumpFor(std::chrono::milliseconds(30));
        }
        EXPECT_TRUE(playsVideo());
    }
    {
        SCOPED_TRACE("picture in picture and back");
        shown->setAllowsPictureInPicturePlayback(true);
        for (int i = 0; i < 3; ++i) {
            shown->startPictureInPicture();
            ASSERT_TRUE(shown->isPictureInPictureActive());
            testkit::pumpFor(std::chrono::milliseconds(40));
            shown->stopPictureInPicture();
            testkit::pumpFor(std::chrono::milliseconds(40));
        }
        EXPECT_TRUE(playsVideo());
    }
    // The screen and its window closed at once, frames still coming; the player outlives them.
    window.reset();
    testkit::pumpFor(std::chrono::milliseconds(200));
    EXPECT_GT(player->currentTime(), 0);
}

// At 60 frames a second the time and the seek bar are painted a few times a second, not 60.
TEST(PlayerTimeRefresh, TheTimeAndTheSeekBarFollowAFewTimesASecond) {
    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    ASSERT_FALSE(ffmpeg.isEmpty()) << "ffmpeg makes the clip";
    QTemporaryDir folder;
    const QString clip = QDir(folder.path()).filePath("sixty.mp4");
    QProcess make;
    make.start(ffmpeg, {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                        "testsrc=size=64x36:rate=60", "-t", "20", "-pix_fmt", "yuv420p", clip});
    ASSERT_TRUE(make.waitForFinished(60000) && make.exitCode() == 0) << make.readAllStandardError().toStdString();

    ui::Window window(ui::Rect(0, 0, 800, 500));
    window.setRootViewController(std::make_unique<ui::ViewController>());
    window.makeKeyAndVisible();
    auto made = std::make_unique<PlayerViewController>();
    made->setPlayer(std::make_shared<Player>(media::MediaItem{QUrl::fromLocalFile(clip).toString().toStdString(), {}, 0},
                                             Player::Outputs{"null", "null"}));
    auto* screen = static_cast<PlayerViewController*>(window.rootViewController()->present(std::move(made), false));
    Player& player = *screen->player();
    int times = 0;
    QObject::connect(&player, &Player::timeChanged, [&] { ++times; });
    player.play();
    ASSERT_TRUE(waitUntil([&] { return player.currentTime() > 0.5; }, std::chrono::seconds(20)));
    testkit::PaintCounter label(*screen->timeLabel());
    testkit::PaintCounter seek(*screen->seekBar());
    times = 0;
    const double from = player.currentTime();
    testkit::pumpFor(std::chrono::milliseconds(2000));
    const double seconds = player.currentTime() - from;
    ASSERT_GT(seconds, 1);
    // The player did report many frames' times: the limit below is the screen's.
    EXPECT_GT(times, 20 * seconds);
    EXPECT_LE(label.count, 5 * seconds + 2);
    EXPECT_LE(seek.count, 5 * seconds + 2);
    EXPECT_GT(seek.count, 0);
}
