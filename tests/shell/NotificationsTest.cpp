/*
 * Tests how AppDelegate handles notifications: the address in a tapped notification, remote
 * notifications in each application state, how foreground notifications are presented, background
 * URL session handlers, and a payload sent through services::NotificationInbox from another
 * thread. The Notifications fixture builds on ShellTest's key window. It connects the delegate to
 * that window and gives it a plain root screen, so any browser the delegate opens shows up as the
 * window's topmost view controller. Some tests change the shared application's state, so TearDown
 * sets it back to inactive.
 */
#include "ShellTest.h"
#include "platform/services/NotificationInbox.h"
#include "platform/ui/app/BrowserViewController.h"
#include "screens/AppDelegate.h"
#include "screens/NotificationAddress.h"

#include <gtest/gtest.h>

namespace {

class Notifications : public ShellTest {
protected:
    // ShellTest::SetUp creates the window, so it must run before delegate.setWindow receives
    // window.get().
    void SetUp() override {
        ShellTest::SetUp();
        delegate.setWindow(window.get());
        window->setRootViewController(std::make_unique<ui::ViewController>());
    }
    void TearDown() override {
        // ui::Application::shared() outlives each test. Without this reset, the active state set
        // by the remote-notification test would carry into later tests.
        ui::Application::shared().setApplicationState(ui::Application::State::inactive);
        ShellTest::TearDown();
    }
    // The browser shown over the window, if any.
    ui::BrowserViewController* browser() const {
        // The cast gives nullptr when the topmost screen is anything but a browser. The tests use
        // that nullptr to show that nothing was opened.
        return dynamic_cast<ui::BrowserViewController*>(window->topmostViewController());
    }
    AppDelegate delegate;
};

struct PayloadCase {
    const char* payload;
    const char* opens;  // nullptr: nothing is opened
};

}  // namespace

TEST_F(Notifications, TappedNotificationOpensOnlyWebAddressesAndAlwaysCompletes) {
    // Only the first two cases open anything: http and https addresses with a host. A non-web
    // scheme, a non-string or empty "url", a scheme with no host, a missing key, and a top-level
    // array must all open nothing.
    const PayloadCase cases[] = {
        {R"({"url": "https://example.org/estreno"})", "https://example.org/estreno"},
        {R"({"url": "http://example.org/a?b=1"})", "http://example.org/a?b=1"},
        {R"({"url": "file:///etc/passwd"})", nullptr},
        {R"j({"url": "javascript:alert(1)"})j", nullptr},
        {R"({"url": "trevanto://open"})", nullptr},
        {R"({"url": 42})", nullptr},
        {R"({"url": ""})", nullptr},
        {R"({"url": "https://"})", nullptr},
        {R"({"other": "https://example.org"})", nullptr},
        {R"({})", nullptr},
        {R"(["https://example.org"])", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payload);
        // A fresh root for each case, so a browser left by the previous case cannot be taken for
        // this one's.
        window->setRootViewController(std::make_unique<ui::ViewController>());
        bool completed = false;
        services::NotificationResponse response;
        response.notification.userInfo = nlohmann::json::parse(c.payload);
        // The completion handler must run in every case, including payloads that are rejected.
        delegate.didReceive(response, [&] { completed = true; });
        EXPECT_TRUE(completed);
        if (c.opens) {
            // ASSERT ends the whole test here, so browser() is never dereferenced when it is null.
            ASSERT_NE(browser(), nullptr);
            EXPECT_EQ(browser()->url(), QUrl(c.opens));
        } else {
            EXPECT_EQ(browser(), nullptr);
        }
    }
}

// The first call is made while the application is active and must open nothing. The loop then
// checks the inactive and background states, where the browser must be presented by the screen on
// top, which here is the one presented over the root.
TEST_F(Notifications, RemoteNotificationOpensOnlyWhileNotActiveFromTheTopmostScreen) {
    const auto payload = nlohmann::json::parse(R"({"url": "https://example.org/aviso"})");
    ui::Application& application = ui::Application::shared();
    application.setApplicationState(ui::Application::State::active);
    delegate.didReceiveRemoteNotification(application, payload);
    EXPECT_EQ(browser(), nullptr);

    // A root that presents a screen: the browser goes over that screen.
    ui::ViewController* root = window->rootViewController();
    root->present(std::make_unique<ui::ViewController>(), false);
    ui::ViewController* presented = root->presentedViewController();
    ASSERT_NE(presented, nullptr);
    for (auto state : {ui::Application::State::inactive, ui::Application::State::background}) {
        application.setApplicationState(state);
        delegate.didReceiveRemoteNotification(application, payload);
        ASSERT_NE(browser(), nullptr);
        EXPECT_EQ(browser()->presentingViewController(), presented);
        // The browser is dismissed and the event loop is pumped briefly, so the next state starts
        // with no browser on top.
        browser()->dismiss(false);
        testkit::pumpFor(std::chrono::milliseconds(10));
    }
}

TEST_F(Notifications, ForegroundNotificationIsAnAlertAndTheLastBackgroundHandlerIsKept) {
    unsigned options = 99;
    // options changes only if the handler is called. The handler must receive the value of
    // services::PresentationOption::alert.
    delegate.willPresent({}, [&](unsigned o) { options = o; });
    EXPECT_EQ(options, static_cast<unsigned>(services::PresentationOption::alert));

    int first = 0, second = 0;
    delegate.handleEventsForBackgroundURLSession(ui::Application::shared(), "com.downloadmanager.BackgroundSession",
                                                 [&] { ++first; });
    // A second registration replaces the first, even with a different session identifier. Calling
    // the stored handler moves only the second counter.
    delegate.handleEventsForBackgroundURLSession(ui::Application::shared(), "otra", [&] { ++second; });
    ASSERT_TRUE(delegate.backgroundSessionCompletionHandler);
    delegate.backgroundSessionCompletionHandler();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(Notifications, PayloadSentToTheRunningAppArrivesAsARemoteNotification) {
    // The process id in the name keeps test processes that run at the same time on separate
    // inboxes.
    const std::string name = "trevanto-test-inbox-" + std::to_string(::getpid());
    services::NotificationInbox inbox(name);
    std::vector<nlohmann::json> received;
    ASSERT_TRUE(inbox.listen([&](const nlohmann::json& payload) { received.push_back(payload); }));
    // The sender blocks until written, so it runs on another thread while this one serves the inbox.
    std::atomic<int> sent{-1};
    std::thread sender([&] { sent = services::NotificationInbox::send(name, {{"url", "https://example.org/x"}}) ? 1 : 0; });
    EXPECT_TRUE(testkit::waitUntil([&] { return !received.empty(); }));
    sender.join();
    EXPECT_EQ(sent, 1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0]["url"], "https://example.org/x");
    // A send to a name nobody listens on must return false rather than hang; 200 is passed as its
    // third argument.
    EXPECT_FALSE(services::NotificationInbox::send(name + "-nadie", {{"url", "https://example.org"}}, 200));
}
