/*
 * Checks that a finished download shows a desktop notice over a fake notification bus only while
 * the application is in the background, even after the downloads screen is gone, and that without
 * a notification service the notice becomes a line on stderr. The fixture puts the app delegate's
 * presenter into the shared Config in SetUp. TearDown hands back the presenter, the centre's bus
 * and delegate, and the application state, because all of them outlive a single test.
 * AlertingDelegate stands in for the app's notification delegate. Each test drives the event loop
 * through waitUntil and pumpFor.
 */
#include "EventLoop.h"
#include "FakeFileHost.h"
#include "FakeNotificationService.h"
#include "downloads/DownloadsViewController.h"
#include "downloads/engine/Config.h"
#include "platform/services/DesktopNotifications.h"
#include "platform/services/UserNotificationCenter.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/Window.h"
#include "screens/AppDelegate.h"

#include <gtest/gtest.h>

#include <QPointer>

#include <filesystem>

using testkit::FakeFileHost;
using testkit::FakeNotificationService;
using testkit::waitUntil;
namespace fs = std::filesystem;

namespace {

// Answers every notification shown in the foreground as the app's delegate does: as an alert.
class AlertingDelegate : public services::UserNotificationCenterDelegate {
public:
    // Calls completion at once with only the alert option, so the centre shows a notice added
    // while the application is active.
    void willPresent(const services::Notification&, std::function<void(unsigned)> completion) override {
        completion(static_cast<unsigned>(services::PresentationOption::alert));
    }
    void didReceive(const services::NotificationResponse&, std::function<void()> completion) override { completion(); }
};

// Process-wide state this test changes, handed back as it was.
class FinishNoticeTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(DownloadsViewController::downloadsFolder());
        Config::shared().setNotificationPresenter(AppDelegate::downloadNotificationPresenter());
    }
    void TearDown() override {
        Config::shared().setNotificationPresenter({});
        services::UserNotificationCenter::current().setNotificationBus({});
        services::UserNotificationCenter::current().setDelegate(previousDelegate);
        ui::Application::shared().setApplicationState(previousState);
    }
    // Downloads one small file to the end.
    void download(FakeFileHost& host, const std::string& name) {
        DownloadManager& manager = Config::shared().downloadManager();
        manager.addDownloadTask(name, host.url("/small.mp4"), DownloadsViewController::downloadsFolder());
        // Waits first for the finished file, then for the manager to drop the task. Returning only
        // after that keeps one download's notice apart from the next step.
        ASSERT_TRUE(waitUntil([&] { return fs::exists(DownloadsViewController::downloadsFolder() + "/" + name); }));
        ASSERT_TRUE(waitUntil([&] { return manager.downloadingArray().empty(); }));
    }

    // Both members are read when the fixture is constructed, before SetUp and the test body change
    // them, so TearDown restores what was there before.
    services::UserNotificationCenterDelegate* previousDelegate = services::UserNotificationCenter::current().delegate();
    ui::Application::State previousState = ui::Application::shared().applicationState();
};

}  // namespace

TEST_F(FinishNoticeTest, AFinishedDownloadIsShownOnTheDesktopAfterTheScreenWasClosed) {
    FakeNotificationService service;
    // The fake service runs its own dbus-daemon. Without it there is no bus to check against, so
    // the test skips instead of failing.
    if (!service.running()) GTEST_SKIP() << "dbus-daemon is not installed (apt-get install dbus)";
    services::UserNotificationCenter::current().setNotificationBus(service.busAddress());
    AlertingDelegate delegate;
    services::UserNotificationCenter::current().setDelegate(&delegate);
    FakeFileHost host;
    host.serve("/small.mp4", {testkit::patternBytes(4000), "\"s\"", "", true, std::nullopt, std::chrono::milliseconds(0), 200});

    // The downloads screen is opened, then closed: it is gone.
    QPointer<DownloadsViewController> closed;
    {
        auto screen = std::make_unique<DownloadsViewController>();
        closed = screen.get();
        ui::Window window(ui::Rect(0, 0, 375, 667));
        window.setRootViewController(std::make_unique<ui::NavigationController>(std::move(screen)));
        window.makeKeyAndVisible();
        closed->view();
        testkit::pumpFor(std::chrono::milliseconds(20));
    }
    testkit::pumpFor(std::chrono::milliseconds(20));
    ASSERT_TRUE(closed.isNull());

    // In the background every finished download is shown once; in the foreground none is, as
    // the manager raises the notice only while the application is in the background.
    ui::Application::shared().setApplicationState(ui::Application::State::background);
    // Shown count is checked after the download, so a notice here can only come from the manager,
    // not from the closed screen.
    download(host, "Background one.mp4");
    ASSERT_TRUE(waitUntil([&] { return service.shown().size() == 1; }));
    EXPECT_EQ(service.shown()[0].body, "La descarga se ha completado.");
    EXPECT_EQ(service.shown()[0].appName, "Trevanto");
    // The service finds the app's icon and desktop entry by the application id.
    EXPECT_EQ(service.shown()[0].appIcon, "org.trevanto.Trevanto");
    EXPECT_EQ(service.shown()[0].desktopEntry, "org.trevanto.Trevanto");

    ui::Application::shared().setApplicationState(ui::Application::State::active);
    download(host, "Foreground one.mp4");
    // Gives a wrongly raised notice 300 ms to arrive before the count is checked to still be 1.
    testkit::pumpFor(std::chrono::milliseconds(300));
    EXPECT_EQ(service.shown().size(), 1u);

    // The centre's own foreground rule: shown in the foreground only when the delegate says so.
    services::UserNotificationCenter::current().add({}, "En primer plano");
    ASSERT_TRUE(waitUntil([&] { return service.shown().size() == 2; }));
    EXPECT_EQ(service.shown()[1].body, "En primer plano");
    // With no delegate the centre does not present foreground notices, so after the wait the count
    // stays at 2.
    services::UserNotificationCenter::current().setDelegate(nullptr);
    services::UserNotificationCenter::current().add({}, "Sin delegado");
    testkit::pumpFor(std::chrono::milliseconds(300));
    EXPECT_EQ(service.shown().size(), 2u);
}

TEST_F(FinishNoticeTest, WithoutANotificationServiceTheNoticeIsAConsoleLine) {
    // false starts a bus with nobody serving notifications, unlike the service of the first test.
    FakeNotificationService bare(false);  // a bus on which nobody serves notifications
    if (!bare.running()) GTEST_SKIP() << "dbus-daemon is not installed (apt-get install dbus)";
    struct Case {
        const char* what;
        std::string bus;
    };
    const std::vector<Case> cases = {
        {"no notification service on the bus", bare.busAddress()},
        {"no bus at all", "unix:path=/nonexistent/trevanto-no-bus"},
    };
    for (const Case& c : cases) {
        services::DesktopNotifications desktop(c.bus);
        // stderr is captured only for the show call and the wait that follows.
        testing::internal::CaptureStderr();
        desktop.show("Trevanto", "La descarga se ha completado.");
        std::string console;
        // A capture cannot be read while it runs, so each poll takes what was captured so far,
        // appends it to console and starts a new capture. This lets the wait see the line as soon
        // as it is written.
        waitUntil([&] {
            console += testing::internal::GetCapturedStderr();
            testing::internal::CaptureStderr();
            return console.find("Notification: La descarga se ha completado.") != std::string::npos;
        });
        // Ends the last capture left open by the loop and keeps anything written after the final
        // poll.
        console += testing::internal::GetCapturedStderr();
        // The check includes the trailing newline, so the notice must be a whole line. The case
        // name in the message tells which bus failed.
        EXPECT_NE(console.find("Notification: La descarga se ha completado.\n"), std::string::npos) << c.what;
    }
}
