// The window keeps its size, place and screen between launches; a size the screen can no
// longer hold opens at the default.

#include "ShellTest.h"
#include "screens/AppDelegate.h"
#include "screens/LoginController.h"
#include "screens/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

// Fixture for tests that launch the whole app; launch assigns the window member inherited from
// ShellTest, which the tests then inspect.
class WindowPlacementTest : public ShellTest {
protected:
    // One launch of the app in a new window, as the process starts it: the delegate's launch,
    // then the window shown. The login screen's session check ends before it returns.
    void launch(AppDelegate& delegate) {
        window = std::make_unique<ui::Window>();
        window->setRootViewController(ui::Storyboard::named("Main").instantiateInitialViewController());
        delegate.setWindow(window.get());
        // A failing ASSERT here returns from launch only, not from the test that called it.
        ASSERT_TRUE(delegate.didFinishLaunching(ui::Application::shared()));
        window->makeKeyAndVisible();
        auto* login = dynamic_cast<LoginController*>(window->rootViewController());
        ASSERT_NE(login, nullptr);
        EXPECT_TRUE(testkit::waitUntil([&] { return !login->captchaImage->image().isNull(); }));
    }

    // Both read the primary screen, so the stored placements match where a launch opens;
    // availableGeometry leaves out the space the system reserves, such as task bars.
    static std::string screenName() { return QGuiApplication::primaryScreen()->name().toStdString(); }
    static QRect screenArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }
};

}  // namespace

// Checks the placement rules alone, without a window: two screens, a minimum of 320 by 400, and
// each saved placement against where it opens, nullopt meaning the default frame. The true flag
// marks left as the primary screen.
TEST(WindowPlacement, WhereAKeptWindowOpens) {
    const std::vector<ScreenArea> screens{{"left", QRect(0, 0, 1280, 1024), true}, {"right", QRect(1280, 0, 1024, 768)}};
    const QSize minimum(320, 400);
    struct Case {
        const char* name;
        WindowPlacement saved;
        std::optional<QRect> opens;
    };
    // Right spans x 1280 to 2303 and y 0 to 767, so (2000, 500) at 800 by 600 is pulled back to
    // 2304 - 800 = 1504 and 768 - 600 = 168. A rect far off every screen is clamped into the
    // primary at 1280 - 400 = 880 and 1024 - 500 = 524. A height of 900 exceeds right's 768.
    const std::vector<Case> cases{
        {"as left, on its screen", {"right", QRect(1400, 100, 800, 600)}, QRect(1400, 100, 800, 600)},
        {"partly off its screen: moved inside", {"right", QRect(2000, 500, 800, 600)}, QRect(1504, 168, 800, 600)},
        {"its screen named elsewhere now: moved onto it", {"right", QRect(10, 10, 400, 500)}, QRect(1280, 10, 400, 500)},
        {"its screen gone: the screen under its place", {"gone", QRect(1300, 20, 400, 500)}, QRect(1300, 20, 400, 500)},
        {"its screen gone, nowhere: the primary one", {"gone", QRect(9000, 9000, 400, 500)}, QRect(880, 524, 400, 500)},
        {"too tall for its screen now", {"right", QRect(1280, 0, 800, 900)}, std::nullopt},
        {"too wide for every screen", {"left", QRect(0, 0, 3000, 600)}, std::nullopt},
        {"below the smallest window", {"left", QRect(0, 0, 200, 300)}, std::nullopt},
        {"no size", {"left", QRect(0, 0, 0, 0)}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(restoredWindowRect(c.saved, screens, minimum), c.opens) << c.name;
    // With no screen at all, even a valid placement gives nullopt.
    EXPECT_EQ(restoredWindowRect({"left", QRect(0, 0, 400, 500)}, {}, minimum), std::nullopt) << "no screen";
}

// A kept number out of range (an edited or damaged file) is no placement; the window opens at
// its default rather than on a rectangle whose edges leave an int.
TEST_F(WindowPlacementTest, AKeptNumberOutOfRangeIsNoPlacement) {
    struct Case {
        const char* x;
        const char* y;
        const char* width;
        const char* height;
        bool kept;
    };
    // The cases fix the range: an x of -1048576 and a width of 1048576 are kept, but an x of
    // 1048577 is not. Any edge at the int limits, a negative width or a zero width is refused.
    const std::vector<Case> cases{
        {"100", "50", "800", "600", true},
        {"-1048576", "1048576", "1048576", "1", true},
        {"100", "50", "2147483647", "600", false},
        {"2147483647", "50", "800", "600", false},
        {"100", "-2147483648", "800", "600", false},
        {"100", "50", "800", "2147483647", false},
        {"100", "50", "-800", "600", false},
        {"100", "50", "0", "600", false},
        {"1048577", "50", "800", "600", false},
    };
    for (const Case& c : cases) {
        // Each case overwrites the same key, stored as strings, and keptWindowPlacement parses it
        // back.
        UserDefaults::standard().set(kWindowPlacementKey, std::map<std::string, std::string>{
                                                              {"screen", screenName()},
                                                              {"x", c.x},
                                                              {"y", c.y},
                                                              {"width", c.width},
                                                              {"height", c.height},
                                                          });
        EXPECT_EQ(keptWindowPlacement().has_value(), c.kept) << c.x << " " << c.y << " " << c.width << " " << c.height;
    }
    // Taken from a fresh window before launch. The placement launch reads is the last case's,
    // which is refused, so the window must open at this default size.
    const ui::Rect defaultFrame = ui::Window().frame();
    AppDelegate delegate;
    launch(delegate);
    EXPECT_EQ(window->size(), QSize(static_cast<int>(defaultFrame.width()), static_cast<int>(defaultFrame.height())));
}

TEST_F(WindowPlacementTest, AWindowOpensAtTheSizeAndPlaceItWasLeftAt) {
    const QRect area = screenArea();
    // Inset 40 by 30 from the available area and capped at 700 by 500, so the rect fits the screen
    // whatever its size and is not refused as too large.
    const QRect left(area.left() + 40, area.top() + 30, std::min(700, area.width() - 40), std::min(500, area.height() - 30));
    {
        AppDelegate first;
        launch(first);
        // The user resizes and moves the window, then quits.
        window->setGeometry(left);
        // Waits until the window reports the new geometry, so willTerminate stores the moved rect
        // and not the launch size.
        ASSERT_TRUE(testkit::waitUntil([&] { return window->geometry() == left; }));
        first.willTerminate(ui::Application::shared());
    }
    // Read after the first delegate is gone: only what willTerminate stored reaches the next
    // launch.
    const auto kept = keptWindowPlacement();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->geometry, left);
    EXPECT_EQ(kept->screen, screenName());

    AppDelegate next;
    launch(next);
    EXPECT_EQ(window->geometry(), left);
    EXPECT_EQ(window->bounds().size(), ui::Size(left.width(), left.height()));
}

TEST_F(WindowPlacementTest, ASizeTheScreenNoLongerHoldsOpensAtTheDefault) {
    const QRect area = screenArea();
    const ui::Rect defaultFrame = ui::Window().frame();
    // 200 by 100 larger than the available area, so the saved placement is refused and the window
    // opens at the default frame.
    UserDefaults::standard().set(kWindowPlacementKey, std::map<std::string, std::string>{
                                                          {"screen", screenName()},
                                                          {"x", "0"},
                                                          {"y", "0"},
                                                          {"width", std::to_string(area.width() + 200)},
                                                          {"height", std::to_string(area.height() + 100)},
                                                      });
    AppDelegate delegate;
    launch(delegate);
    EXPECT_EQ(window->size(), QSize(static_cast<int>(defaultFrame.width()), static_cast<int>(defaultFrame.height())));
}
