/*
 * Tests for the shared application object and what sits next to it. They cover how state changes
 * reach the delegate, and which addresses open() passes on or refuses. They also cover how a
 * failing desktop opener is reported and kept off the console, bundle info values, and the device
 * profile that sets the idiom and screen width. The last two tests check the theme's named colours
 * and when finalURLCompletion gives a final address. Tests that change process-wide state (the
 * delegate, the URL opener, PATH, the device profile) set it back before they end, so later tests
 * in the same run start from a known state.
 */
#include "EventLoop.h"
#include "TestFiles.h"
#include "UiScopes.h"
#include "platform/net/http/HttpResponse.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/core/DeviceProfile.h"
#include "platform/ui/core/Theme.h"
#include "support/net/FinalURLCompletion.h"
#include "support/HexColor.h"

#include <gtest/gtest.h>

#include <QStandardPaths>

#include <filesystem>
#include <set>
#include <string_view>

// Only the four transition callbacks are recorded; didFinishLaunching just answers true.
TEST(Application, StatesReachTheDelegateAndAddressesOpenOutside) {
    struct Delegate : ui::ApplicationDelegate {
        std::vector<std::string> calls;
        bool didFinishLaunching(ui::Application&) override { return true; }
        void willResignActive(ui::Application&) override { calls.push_back("resign"); }
        void didEnterBackground(ui::Application&) override { calls.push_back("background"); }
        void willEnterForeground(ui::Application&) override { calls.push_back("foreground"); }
        void didBecomeActive(ui::Application&) override { calls.push_back("active"); }
    } delegate;
    // shared() is one object for the whole process, so anything set on it outlives this test
    // unless the test clears it again.
    auto& app = ui::Application::shared();
    // From the state of a fresh launch, whatever an earlier test or an activated window left.
    app.setApplicationState(ui::Application::State::inactive);
    // The delegate is set after the reset to inactive, so the reset itself is never recorded and
    // the first call seen is the move from inactive to active.
    app.setDelegate(&delegate);
    app.setApplicationState(ui::Application::State::active);
    app.setApplicationState(ui::Application::State::background);
    app.setApplicationState(ui::Application::State::active);
    // Traced against the three calls above: inactive to active gives "active"; active to
    // background gives "resign" then "background"; background to active gives "foreground" then
    // "active".
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"active", "resign", "background", "foreground", "active"}));
    // Cleared so the shared application never calls this local delegate after it goes out of
    // scope.
    app.setDelegate(nullptr);

    app.setApplicationIconBadgeNumber(0);
    EXPECT_EQ(app.applicationIconBadgeNumber(), 0);

    std::vector<QUrl> opened;
    // The test's opener records each address open() hands on and reports success, so the test sees
    // exactly what passed the app's own checks.
    app.setUrlOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    std::optional<bool> result;
    app.open(QUrl("https://t.me/soporte"), [&](bool ok) { result = ok; });
    EXPECT_FALSE(result.has_value());  // the completion comes on the main queue
    ASSERT_TRUE(testkit::waitUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(*result);
    ASSERT_EQ(opened.size(), 1u);
    // Only the host is compared, so the check does not depend on how the address is normalised.
    EXPECT_EQ(opened[0].host(), "t.me");

    // Only web addresses leave the app: a remote text may carry any scheme.
    for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "tg://resolve?domain=x", "smb://host/share",
                                "data:text/html,hola", "http://", "not an address"}) {
        // A refused address still gets its completion, with false. The opener count checked later
        // goes from one to two only for the plain address, so none of these reached the opener.
        std::optional<bool> refused;
        app.open(QUrl(address), [&](bool ok) { refused = ok; });
        ASSERT_TRUE(testkit::waitUntil([&] { return refused.has_value(); })) << address;
        EXPECT_FALSE(*refused) << address;
    }
    std::optional<bool> plain;
    // Plain http is accepted as well as https.
    app.open(QUrl("http://example.org/aviso"), [&](bool ok) { plain = ok; });
    ASSERT_TRUE(testkit::waitUntil([&] { return plain.has_value(); }));
    EXPECT_TRUE(*plain);
    EXPECT_EQ(opened.size(), 2u);
    // Cleared so later opens no longer reach this lambda, whose captured vector ends with the
    // test.
    app.setUrlOpener({});
}

// The desktop's opener (`xdg-open`) that fails, as it does with xdg-utils and no web browser:
// the address counts as not opened, so the app can say so, and none of the opener's lines
// reach the console; one that opens counts as opened and gets the address as one argument.
TEST(Application, AnOpenerThatFailsIsReportedAndKeptOffTheConsole) {
    // This folder is put first on PATH and holds a script named xdg-open, so the app runs the
    // script when it opens an address.
    const std::filesystem::path bin = testkit::freshFolder("opener", "bin");
    // The script writes its first argument to this file, so the test can compare what the app
    // passed with the address it was given.
    const std::filesystem::path got = bin / "argument";
    const char* oldPath = std::getenv("PATH");
    // Kept so PATH can be set back at the end of the test.
    const std::string restore = oldPath ? oldPath : "";
    // The folder comes before /usr/bin and /bin, so its xdg-open is found first.
    setenv("PATH", (bin.string() + ":/usr/bin:/bin").c_str(), 1);
    struct Case {
        const char* name;
        const char* script;
        bool opened;
    };
    // printf '%s' "$1" writes the first argument byte for byte, with no newline added; the file
    // path is in single quotes so it stays one word.
    const std::string record = "printf '%s' \"$1\" > '" + got.string() + "'\n";
    // One case complains on both streams and exits with 3; the other exits with 0 and says
    // nothing.
    const Case cases[] = {
        {"no browser", "for i in 1 2 3 4 5 6 7 8 9; do echo 'xdg-open: no method available for opening' >&2; done\n"
                       "echo 'more complaints'\nexit 3\n",
         false},
        {"a browser", "exit 0\n", true},
    };
    // The address holds characters a shell treats specially ($(, quotes, a semicolon) and an
    // encoded space. The final comparison therefore shows it reached the script unchanged, as one
    // argument.
    const QUrl url("https://example.org/t/a%20b?q=$(touch%20x)&x=';y'");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(got);
        // The script is rewritten for each case: the shebang, then the line that records the
        // argument, then the case's own body.
        testkit::writeBytes(bin / "xdg-open", std::string("#!/bin/sh\n") + record + c.script);
        // owner_all gives read, write and execute to the owner, so the script can be run.
        std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
        // Both streams are captured before open() is called, so any line the script wrote to them
        // would show up in `out`.
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        std::optional<bool> result;
        ui::Application::shared().open(url, [&](bool ok) { result = ok; });
        // Ten seconds leaves room for starting the script process.
        const bool answered = testkit::waitUntil([&] { return result.has_value(); }, std::chrono::seconds(10));
        // The captures are read before the ASSERT, so capturing always ends even when no answer
        // came.
        const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        ASSERT_TRUE(answered);
        EXPECT_EQ(*result, c.opened);
        EXPECT_EQ(out.find("no method available"), std::string::npos) << out;
        EXPECT_EQ(out.find("more complaints"), std::string::npos) << out;
        // The record line runs before the case body, so even the failing script has written the
        // argument; it must equal the fully encoded form of the address.
        EXPECT_EQ(testkit::fileBytes(got), url.toString(QUrl::FullyEncoded).toStdString());
    }
    // PATH is put back for the rest of the run.
    setenv("PATH", restore.c_str(), 1);
}

TEST(Application, BundleVersionTextsAndDeviceProfile) {
    auto& bundle = ui::Bundle::main();
    // Both version keys must be present in the main bundle's info.
    EXPECT_TRUE(bundle.infoValue("CFBundleShortVersionString").has_value());
    EXPECT_TRUE(bundle.infoValue("CFBundleVersion").has_value());
    EXPECT_FALSE(bundle.infoValue("missing").has_value());
    // The value set here is what the next read returns.
    bundle.setInfoValue("CFBundleVersion", "12");
    EXPECT_EQ(bundle.infoValue("CFBundleVersion"), "12");

    // The default profile is a phone whose main screen is 375 points wide.
    EXPECT_EQ(ui::userInterfaceIdiom(), ui::UserInterfaceIdiom::phone);
    EXPECT_EQ(ui::mainScreenBounds().width(), 375);
    {
        // The scope applies the tablet profile until the block ends; after it, the phone values
        // come back.
        testkit::DeviceProfileScope tablet(ui::DeviceProfile::tablet());
        EXPECT_EQ(ui::userInterfaceIdiom(), ui::UserInterfaceIdiom::pad);
        EXPECT_EQ(ui::mainScreenBounds().width(), 768);
    }
    EXPECT_EQ(ui::userInterfaceIdiom(), ui::UserInterfaceIdiom::phone);
}

TEST(Theme, NamedColoursAreTheAppsColourTexts) {
    // Each named token must give the same colour as its hex text.
    EXPECT_EQ(ui::theme::color(ui::theme::accent), colorFromHexString("#F96805"));
    EXPECT_EQ(ui::theme::color(ui::theme::navigationBar), colorFromHexString("#1F2124"));
    EXPECT_EQ(ui::theme::color(ui::theme::nextEpisodeAlert), colorFromHexString("#CC0000"));
    EXPECT_EQ(ui::theme::color(ui::theme::navigationBarDetails), colorFromHexString("#212121"));
    EXPECT_EQ(ui::theme::color(ui::theme::seasonsBackground), colorFromHexString("343535"));
    // insert().second is false when a name is already in the set, so two tokens sharing a name
    // fail the test.
    std::set<std::string_view> names;
    for (const auto* token : ui::theme::allColors()) {
        // Every token listed by allColors() must resolve to a valid colour.
        EXPECT_TRUE(ui::theme::color(*token).isValid()) << token->name;
        EXPECT_TRUE(names.insert(token->name).second) << "named twice: " << token->name;
    }
}

TEST(FinalURLCompletion, ReportsTheFinalAddressWheneverAResponseCame) {
    struct Case {
        int status;
        std::string url;
        std::optional<std::string> error;
        bool failed;
    };
    // Traced through the expectations below: a 404 that also carries an error text still gives its
    // address. Status 0 with no address fails, and so does a 200 whose address is empty.
    const Case cases[] = {
        {200, "https://host.example/video/1", std::nullopt, false},
        {404, "https://host.example/gone", std::string("status 404"), false},  // an error status still counts
        {0, "", std::string("connection refused"), true},
        {200, "", std::nullopt, true},
    };
    for (const auto& c : cases) {
        net::HttpResponse answer;
        answer.status = c.status;
        answer.url = c.url;
        answer.error = c.error;
        std::optional<bool> failed;
        std::optional<std::string> address;
        finalURLCompletion(answer, [&](bool f, std::optional<std::string> a) {
            failed = f;
            address = std::move(a);
        });
        // Checked at once after the call, so the completion must run before finalURLCompletion
        // returns.
        ASSERT_TRUE(failed.has_value());
        EXPECT_EQ(*failed, c.failed) << c.url;
        // On failure no address is given; otherwise the address is the response's url.
        EXPECT_EQ(address, c.failed ? std::nullopt : std::optional<std::string>(c.url));
    }
}
