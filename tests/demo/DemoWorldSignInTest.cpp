// The demo world as a newcomer meets it: the program starts, names its services, the app's
// login screen signs in against it, and a link resolves into a playable clip.
#include "EventLoop.h"
#include "FakeStreamHost.h"
#include "model/MyMedia.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "site/CatalogLoader.h"
#include "site/CatalogPageHandler.h"
#include "site/Scrapper.h"
#include "site/UserListSync.h"
#include "platform/media/player/DurationProbe.h"
#include "platform/net/http/HttpSession.h"
#include "platform/ui/controllers/AlertView.h"
#include "playback/resolution/CandidateChain.h"
#include "playback/resolution/StreamResult.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/controllers/Window.h"
#include "screens/BaseTabBarController.h"
#include "screens/CastShell.h"
#include "screens/LoginController.h"
#include "screens/MainStoryboard.h"
#include "screens/SignOut.h"
#include "world/DemoWorld.h"
#include "world/EnvironmentFile.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Records the size of a catalogue page that did not fail and held titles; a failed or empty page
// leaves `shown` as it was, and appended pages and the trailing flag are ignored.
struct PageRecorder : CatalogPageHandler {
    std::optional<std::size_t> shown;
    void showCatalogPage(bool failed, std::vector<std::shared_ptr<Media>> titles, bool) override {
        if (!failed && !titles.empty()) shown = titles.size();
    }
    void appendCatalogPage(bool, std::vector<std::shared_ptr<Media>>, bool) override {}
};

}  // namespace

// Starts the demo world as a child process, loads the variables it writes, then runs the app's own
// code against it: login, a catalogue page and a list, session-bound seen marks, and a link
// resolved to a clip. At the end the world is stopped and must exit cleanly.
TEST(DemoWorld, StartsAndTheLoginScreenSignsInAgainstIt) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string envFile = folder.filePath("services.env").toStdString();
    QProcess world;
    world.start(TREVANTO_DEMO_WORLD, {"--env-file", QString::fromStdString(envFile)});
    ASSERT_TRUE(world.waitForStarted());
    // Readiness is judged by the file appearing at all; the test waits up to 60 s for it.
    ASSERT_TRUE(testkit::waitUntil([&] { return std::ifstream(envFile).good(); }, std::chrono::seconds(60)));
    // The getenv checks that follow rely on this call having set the file's variables in this
    // process; at least 10 are expected.
    EXPECT_GE(demo::loadEnvironmentFile(envFile), 10);
    ASSERT_NE(std::getenv("TREVANTO_SITE_URL"), nullptr);
    // rfind(prefix, 0) == 0 is a starts-with test: the site must be on the loopback address over
    // plain HTTP.
    EXPECT_EQ(std::string(std::getenv("TREVANTO_SITE_URL")).rfind("http://127.0.0.1:", 0), 0u);

    // Cleared first, so the stored user checked after sign-in can only come from this login.
    UserDefaults::standard().clear();
    registerMainStoryboard();
    {
        ui::Window window;
        window.makeKeyAndVisible();
        window.setRootViewController(ui::Storyboard::named("Main").instantiateInitialViewController());
        // QPointer turns null if the controller is destroyed when the root is replaced after
        // sign-in, instead of dangling.
        QPointer<LoginController> login = dynamic_cast<LoginController*>(window.rootViewController());
        ASSERT_TRUE(login);
        // The captcha image arrives asynchronously; the fields are filled only once it shows.
        ASSERT_TRUE(testkit::waitUntil([&] { return !login->captchaImage->image().isNull(); }));
        login->user->setText(demo::DemoWorld::userName());
        login->password->setText(demo::DemoWorld::password());
        login->captcha->setText(demo::DemoWorld::captchaAnswer());
        login->login();
        // Sign-in counts as done when the root, with any cast wrapper taken off by unwrapped, is a
        // tab bar controller; 15 s are allowed.
        EXPECT_TRUE(testkit::waitUntil([&] { return dynamic_cast<BaseTabBarController*>(castshell::unwrapped(window.rootViewController())); },
                                       std::chrono::seconds(15)));
        EXPECT_EQ(UserDefaults::standard().string("user"), demo::DemoWorld::userName());
        // Alerts still up are hidden before the window goes out of scope.
        for (const auto& alert : ui::AlertView::visibleAlerts()) alert->hideView();
    }
    // Lets queued events from the closed window run before the next part.
    testkit::pumpFor(std::chrono::milliseconds(20));

    // The app's own readers understand the generated pages: the first catalogue page and a list.
    auto page = std::make_shared<PageRecorder>();
    // The first page of the series section is read through the shared scraper; the recorder's
    // count must be 60.
    loadCatalogPage(CatalogType::serie, CatalogSection::novedades, 0, Scrapper::shared(), page);
    EXPECT_TRUE(testkit::waitUntil([&] { return page->shown.has_value(); }));
    EXPECT_EQ(page->shown.value_or(0), 60u);
    bool last = false;
    // The callback may come more than once; `last` turns true on the call with more == false, and
    // no call may report a failure.
    syncSeriesList("Following", Scrapper::shared(), [&](bool failed, bool more) {
        EXPECT_FALSE(failed);
        last = !more;
    });
    EXPECT_TRUE(testkit::waitUntil([&] { return last; }));
    EXPECT_EQ(MyMedia::shared().followingSeries.size(), 6u);
    testkit::pumpFor(std::chrono::milliseconds(20));

    // Seen marks are the account's alone: a series the account follows half-way shows its seen
    // episodes to the account's session, and none to a visitor with no session or to the
    // shared guest account, whose list of followed series is empty.
    {
        ASSERT_FALSE(MyMedia::shared().followingSeries.empty());
        const std::string followed = MyMedia::shared().followingSeries[0]->href();
        const std::string followingList = std::string(std::getenv("TREVANTO_SITE_URL")) + "/series/following";
        // Runs a GET on the default session and waits for it; with no answer the status checked is
        // 0 and the body returned is empty.
        auto fetched = [](const std::string& address) {
            std::optional<net::HttpResponse> answer;
            net::HttpSession::defaultSession().get(address, [&](const net::HttpResponse& a) { answer = a; });
            EXPECT_TRUE(testkit::waitUntil([&] { return answer.has_value(); }));
            EXPECT_EQ(answer ? answer->status : 0, 200) << address;
            return answer ? answer->body : std::string();
        };
        // Each search restarts one byte past the last match, so overlapping occurrences count too.
        auto count = [](const std::string& body, const std::string& text) {
            std::size_t found = 0;
            for (auto at = body.find(text); at != std::string::npos; at = body.find(text, at + 1)) ++found;
            return found;
        };
        const std::string seen = "episode model seen";
        const std::string item = "media-container";
        // With the account's session the followed series shows at least one seen mark.
        EXPECT_GT(count(fetched(followed), seen), 0u);

        // From here the same pages are fetched as a visitor with no session.
        signOut();
        EXPECT_EQ(count(fetched(followed), seen), 0u);
        // A list asked without a session is sent to the login form, as the site does.
        const std::string listWithoutSession = fetched(followingList);
        EXPECT_EQ(count(listWithoutSession, item), 0u);
        EXPECT_NE(listWithoutSession.find("name=\"password\""), std::string::npos);

        bool checked = false;
        // The session check must finish before the guest login is sent; what it returns is
        // ignored.
        Scrapper::shared().checkSession([&](std::optional<std::string>, std::optional<QImage>, bool) { checked = true; });
        ASSERT_TRUE(testkit::waitUntil([&] { return checked; }));
        std::optional<std::optional<std::string>> guest;
        Scrapper::shared().login(settings::guestUser.value(), settings::guestPassword.value(),
                                 demo::DemoWorld::captchaAnswer(),
                                 [&](std::optional<std::string> error) { guest = std::move(error); });
        ASSERT_TRUE(testkit::waitUntil([&] { return guest.has_value(); }));
        // `guest` holds the login callback's error, so a nullopt inside means the guest login
        // succeeded.
        EXPECT_EQ(*guest, std::nullopt);
        // Signed in as guest, the followed series still shows no seen marks and the list no items.
        EXPECT_EQ(count(fetched(followed), seen), 0u);
        EXPECT_EQ(count(fetched(followingList), item), 0u);
    }

    // A link of the demo resolves as the app resolves it: the site's redirect leads off the site
    // to the host's page, and the descriptor service turns that page into the host's clip.
    {
        auto address = resolution::hostPageRedirectAddress("/ir/9001");
        ASSERT_TRUE(address);
        std::optional<net::HttpResponse> redirect;
        net::HttpSession::defaultSession().request(net::HttpRequest::get(*address),
                                                   [&](const net::HttpResponse& answer) { redirect = answer; });
        ASSERT_TRUE(testkit::waitUntil([&] { return redirect.has_value(); }));
        ASSERT_EQ(redirect->status, 200);
        // `url` is the address reached after the redirects: it must be off the site and still
        // carry the link's number.
        const std::string page = redirect->url;
        EXPECT_EQ(page.find(std::getenv("TREVANTO_SITE_URL")), std::string::npos);
        EXPECT_NE(page.find("/page/9001"), std::string::npos);

        std::optional<std::string> stream;
        bool ended = false;
        // The stream address is taken only from a result that did not fail and is present; `ended`
        // turns true either way.
        resolution::requestDescriptor("openload", page, {}, [&](bool failed, std::optional<Json> result) {
            ended = true;
            if (!failed && result) stream = resolution::streamAddress(*result);
        });
        ASSERT_TRUE(testkit::waitUntil([&] { return ended; }));
        ASSERT_TRUE(stream);
        double seconds = 0;
        bool probed = false;
        media::probeDuration(*stream, {}, [&](double s) {
            seconds = s;
            probed = true;
        });
        ASSERT_TRUE(testkit::waitUntil([&] { return probed; }));
        // The probed length must be within one second of the fake host's long clip.
        EXPECT_NEAR(seconds, testkit::FakeStreamHost::longClipSeconds, 1.0);
    }

    // terminate asks the world to stop; it must end within 10 s with a normal exit and code 0.
    world.terminate();
    EXPECT_TRUE(world.waitForFinished(10000));
    EXPECT_EQ(world.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(world.exitCode(), 0);
}
