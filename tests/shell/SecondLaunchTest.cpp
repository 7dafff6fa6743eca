#include "ShellTest.h"
#include "platform/foundation/InstanceLock.h"
#include "platform/net/cookies/CookieFile.h"
#include "platform/services/InstanceChannel.h"
#include "platform/ui/app/BrowserViewController.h"
#include "screens/AppDelegate.h"
#include "screens/SecondLaunch.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// A data folder and a runtime folder of the test's own, as a launch sees them.
class SecondLaunch : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        previousData = std::getenv("TREVANTO_DATA_DIR");
        if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) previousRuntime = runtime;
        fs::create_directories(data());
        fs::create_directories(runtime());
        fs::permissions(runtime(), fs::perms::owner_all);
        setenv("TREVANTO_DATA_DIR", data().c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runtime().c_str(), 1);
        delegate.setWindow(window.get());
        window->setRootViewController(std::make_unique<ui::ViewController>());
    }
    void TearDown() override {
        setenv("TREVANTO_DATA_DIR", previousData.c_str(), 1);
        if (previousRuntime) setenv("XDG_RUNTIME_DIR", previousRuntime->c_str(), 1);
        else unsetenv("XDG_RUNTIME_DIR");
        ShellTest::TearDown();
    }
    fs::path data() const { return fs::path(folder.path().toStdString()) / "data"; }
    fs::path runtime() const { return fs::path(folder.path().toStdString()) / "run"; }
    std::string channelName() const { return services::InstanceChannel::nameFor(data()); }

    // Runs a second launch's hand-over on a thread of its own (it waits for the answer) while
    // this thread serves the running app's side; gives its result and how long it took.
    std::pair<bool, Clock::duration> launchAgain(std::optional<nlohmann::json> handed, int patienceMs) {
        std::atomic<int> result{-1};
        const auto start = Clock::now();
        Clock::duration took{};
        std::thread second([&] {
            result = handToRunningApp(handed, patienceMs) ? 1 : 0;
            took = Clock::now() - start;
        });
        testkit::waitUntil([&] { return result >= 0; }, std::chrono::milliseconds(patienceMs + 8000));
        second.join();
        return {result == 1, took};
    }

    QTemporaryDir folder;
    std::string previousData;
    std::optional<std::string> previousRuntime;
    AppDelegate delegate;
};

}  // namespace

TEST_F(SecondLaunch, TheRunningAppTakesTheLaunchAndOpensWhatItWasHanded) {
    // The running app keeps the data folder and listens.
    InstanceLock kept(net::CookieFile::defaultPath() + ".lock");
    ASSERT_EQ(kept.state(), InstanceLock::State::held);
    services::InstanceChannel channel(channelName());
    ASSERT_TRUE(channel.listen([&](const nlohmann::json& request) { delegate.didReceiveSecondLaunch(request); }));
    EXPECT_EQ(fs::path(channelName()).parent_path(), runtime());

    // Minimised, the window comes forward again; the address opens in the in-app browser.
    window->showMinimized();
    testkit::pumpFor(std::chrono::milliseconds(20));
    const auto [taken, took] = launchAgain(nlohmann::json{{"url", "https://example.org/estreno"}}, 3000);
    EXPECT_TRUE(taken);
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(window->isVisible());
    auto* browser = dynamic_cast<ui::BrowserViewController*>(window->topmostViewController());
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->url(), QUrl("https://example.org/estreno"));

    // A plain launch hands nothing: the window comes forward and nothing else opens.
    window->setRootViewController(std::make_unique<ui::ViewController>());
    EXPECT_TRUE(launchAgain(std::nullopt, 3000).first);
    EXPECT_EQ(dynamic_cast<ui::BrowserViewController*>(window->topmostViewController()), nullptr);
}

TEST_F(SecondLaunch, ALaunchWhileTheFirstAppStartsWaitsForItToListen) {
    InstanceLock kept(net::CookieFile::defaultPath() + ".lock");
    ASSERT_EQ(kept.state(), InstanceLock::State::held);
    std::vector<nlohmann::json> received;
    services::InstanceChannel channel(channelName());
    // The first app keeps the folder already but listens only after a while.
    QTimer::singleShot(400, [&] { channel.listen([&](const nlohmann::json& request) { received.push_back(request); }); });
    EXPECT_TRUE(launchAgain(nlohmann::json{{"url", "https://example.org/a"}}, 3000).first);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(handedPayloadOf(received[0]), (nlohmann::json{{"url", "https://example.org/a"}}));
}

TEST_F(SecondLaunch, NobodyKeepsTheFolderSoTheLaunchGoesOnAtOnce) {
    // No app, or a socket left by one that ended: refused at once, no waiting.
    const auto [taken, took] = launchAgain(std::nullopt, 3000);
    EXPECT_FALSE(taken);
    EXPECT_LT(took, std::chrono::milliseconds(1000));

    QLocalServer left;
    ASSERT_TRUE(left.listen(QString::fromStdString(channelName())));
    left.close();  // a socket file nobody listens on, as a crashed app leaves it
    std::vector<nlohmann::json> received;
    services::InstanceChannel channel(channelName());
    ASSERT_TRUE(channel.listen([&](const nlohmann::json& request) { received.push_back(request); }));
    EXPECT_TRUE(launchAgain(std::nullopt, 3000).first);
    EXPECT_EQ(received.size(), 1u);
}

TEST_F(SecondLaunch, AnAppThatDoesNotAnswerLetsTheLaunchGoOnToSayTheFolderIsInUse) {
    InstanceLock kept(net::CookieFile::defaultPath() + ".lock");
    ASSERT_EQ(kept.state(), InstanceLock::State::held);
    // A hung app: its socket takes the connection and the request, and never answers.
    QLocalServer hung;
    hung.setSocketOptions(QLocalServer::UserAccessOption);
    ASSERT_TRUE(hung.listen(QString::fromStdString(channelName())));
    std::vector<std::unique_ptr<QLocalSocket>> held;
    QObject::connect(&hung, &QLocalServer::newConnection, [&] {
        while (QLocalSocket* socket = hung.nextPendingConnection()) held.emplace_back(socket);
    });
    const auto [taken, took] = launchAgain(nlohmann::json{{"url", "https://example.org/a"}}, 1000);
    EXPECT_FALSE(taken);
    EXPECT_GE(took, std::chrono::milliseconds(1000));
    EXPECT_FALSE(held.empty());
}

TEST(InstanceChannel, OnlyAJsonObjectWithinTheSizeLimitIsTakenAndAnswered) {
    QTemporaryDir folder;
    const std::string name = folder.path().toStdString() + "/channel";
    std::vector<nlohmann::json> received;
    services::InstanceChannel channel(name);
    ASSERT_TRUE(channel.listen([&](const nlohmann::json& request) { received.push_back(request); }));
    struct Case {
        nlohmann::json request;
        bool taken;
    };
    const std::vector<Case> cases = {
        {nlohmann::json{{"raise", true}}, true},
        {nlohmann::json::array({1, 2}), false},
        {nlohmann::json("texto"), false},
        {nlohmann::json{{"payload", std::string(services::InstanceChannel::maximumSize, 'x')}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.dump().substr(0, 40));
        received.clear();
        std::atomic<int> result{-1};
        std::thread second([&] { result = services::InstanceChannel::send(name, c.request, 2000) ? 1 : 0; });
        testkit::waitUntil([&] { return result >= 0; }, std::chrono::milliseconds(5000));
        second.join();
        EXPECT_EQ(result, c.taken ? 1 : 0);
        EXPECT_EQ(received.size(), c.taken ? 1u : 0u);
    }
}

// The built app launched while another process keeps its data folder: it hands itself to that
// app, even when the app begins to listen only after the launch started, and ends with status 0.
// The app here is this test: it keeps the folder's lock and listens a second after the launch.
TEST_F(SecondLaunch, TheBuiltAppHandsItselfToTheAppThatKeepsItsFolder) {
    InstanceLock kept(net::CookieFile::defaultPath() + ".lock");
    ASSERT_EQ(kept.state(), InstanceLock::State::held);
    std::vector<nlohmann::json> received;
    services::InstanceChannel channel(channelName());
    QTimer::singleShot(1000, [&] { channel.listen([&](const nlohmann::json& request) { received.push_back(request); }); });

    QProcess app;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", folder.path());
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("TREVANTO_QUIT_AFTER_MS", "20000");
    // Nothing of the app's may reach a real service while it runs.
    for (const char* service : {"TREVANTO_SITE_URL", "TREVANTO_SITE_BARE_URL", "TREVANTO_MEDIA_API_URL",
                                "TREVANTO_VERSION_GATE_URL", "TREVANTO_NOTICE_URL", "TREVANTO_DESCRIPTOR_URL"})
        environment.insert(service, "http://127.0.0.1:9/");
    app.setProcessEnvironment(environment);
    app.start(TREVANTO_APP, {"https://example.org/estreno"});
    ASSERT_TRUE(app.waitForStarted());
    EXPECT_TRUE(testkit::waitUntil([&] { return app.state() == QProcess::NotRunning; }, std::chrono::seconds(15)));
    if (app.state() != QProcess::NotRunning) {
        app.kill();
        app.waitForFinished();
    }
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0) << app.readAllStandardError().toStdString();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(handedPayloadOf(received[0]), (nlohmann::json{{"url", "https://example.org/estreno"}}));
}
