// The start-up timing the app appends to $TREVANTO_STARTUP_TIMING: the window's first frame,
// then the first frames with the lists' and the catalogue's titles, counted from the process's start.
#include "FileModesObeyed.h"
#include "PlantedFifo.h"
#include "ScreensTest.h"

#include "downloads/engine/Config.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StartupTiming.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/json/Json.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/core/PaintWatch.h"
#include "screens/BaseTabBarController.h"
#include "screens/SeriesViewController.h"

#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>

#include <sys/stat.h>

namespace {

std::vector<std::string> linesOf(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class StartupTimingTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(folder.isValid());
        path = folder.filePath("timing.jsonl").toStdString();
        UserDefaults::standard().remove("user");
        Config::shared().versionChecked = true;
        ui::DeviceProfile::setCurrent(ui::DeviceProfile::phone());
    }

    QTemporaryDir folder;
    std::string path;
};

TEST_F(StartupTimingTest, ALaunchWithASavedSessionAppendsItsFirstFrameListsAndCatalogueInOrder) {
    // What a saved session finds in the store: a followed series and the first catalogue page.
    MyMedia::shared().followingSeries = {storeTitle("f0", "Seguida", "Following")};
    readFilledListsSinceSignIn();
    storeCatalogPage(3);
    { std::ofstream(path) << "{\"first_frame_ms\": 1}\n"; }  // an earlier launch's line

    const auto livedBefore = startup::millisecondsSinceProcessStart();
    ASSERT_TRUE(livedBefore.has_value());
    startup::StartupTiming timing(path);
    auto mainView = makeMainView();
    tabBar = mainView.get();
    window = std::make_unique<ui::Window>(ui::mainScreenBounds());
    window->setRootViewController(std::move(mainView));
    window->makeKeyAndVisible();

    ASSERT_TRUE(testkit::waitUntil([&] { return timing.figures().listsDrawn.has_value(); }));
    EXPECT_TRUE(timing.figures().firstFrame.has_value());
    // The catalogue's tab has not been shown: nothing is written yet.
    EXPECT_FALSE(timing.figures().catalogueDrawn.has_value());
    EXPECT_FALSE(timing.written());
    EXPECT_EQ(linesOf(path).size(), 1u);

    tabBar->setSelectedIndex(2);
    ASSERT_TRUE(testkit::waitUntil([&] { return timing.written(); }));
    const auto livedAfter = startup::millisecondsSinceProcessStart();
    ASSERT_TRUE(livedAfter.has_value());

    const auto lines = linesOf(path);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "{\"first_frame_ms\": 1}");
    const std::regex shape(R"(\{"first_frame_ms": \d+, "lists_drawn_ms": \d+, "catalogue_drawn_ms": \d+\})");
    EXPECT_TRUE(std::regex_match(lines[1], shape)) << lines[1];
    const auto json = Json::parse(lines[1]);
    ASSERT_TRUE(json.has_value());
    const auto first = (*json)["first_frame_ms"].integer();
    const auto lists = (*json)["lists_drawn_ms"].integer();
    const auto catalogue = (*json)["catalogue_drawn_ms"].integer();
    ASSERT_TRUE(first && lists && catalogue) << lines[1];
    // Counted from the process's start, not from when the timing began, and in the order drawn.
    EXPECT_GE(*first, *livedBefore);
    EXPECT_LE(*first, *lists);
    EXPECT_LE(*lists, *catalogue);
    EXPECT_LE(*catalogue, *livedAfter);

    // The line is written once: the app's end adds nothing.
    timing.finish();
    EXPECT_EQ(linesOf(path).size(), 2u);
}

// The launch's window draws its first frame without waiting for the stored lists (a year's
// lists take longer to read than a frame); the lists screen reads them right after it.
TEST_F(StartupTimingTest, ALaunchsFirstFrameIsDrawnBeforeTheStoredListsAreRead) {
    MyMedia::shared().followingSeries = {storeTitle("f0", "Seguida", "Following")};
    readFilledListsSinceSignIn();
    auto mainView = makeMainView();
    tabBar = mainView.get();
    auto* stack = dynamic_cast<ui::NavigationController*>(tabBar->viewControllers().front());
    ASSERT_NE(stack, nullptr);
    auto* lists = dynamic_cast<SeriesViewController*>(stack->viewControllers().front());
    ASSERT_NE(lists, nullptr);
    window = std::make_unique<ui::Window>(ui::mainScreenBounds());
    std::optional<bool> listsReadAtFirstFrame;
    const auto listed = [&] { return lists->siguiendoData() && !lists->siguiendoData()->empty(); };
    ui::whenNextPaintedInside(*window, [&] { listsReadAtFirstFrame = listed(); });
    window->setRootViewController(std::move(mainView));
    window->makeKeyAndVisible();

    ASSERT_TRUE(testkit::waitUntil([&] { return listsReadAtFirstFrame.has_value(); }));
    EXPECT_FALSE(*listsReadAtFirstFrame);
    ASSERT_TRUE(testkit::waitUntil(listed));
    ASSERT_EQ(lists->siguiendoData()->size(), 1u);
    EXPECT_EQ(lists->siguiendoData()->front()->title(), "Seguida");
}

TEST_F(StartupTimingTest, ALaunchThatEndsEarlyWritesWhatItReachedOnceAndOnlyItsFirstTimes) {
    std::optional<std::string> line;
    {
        startup::StartupTiming timing(path);
        NotificationCenter::defaultCenter().post(startup::kMilestoneNotification, startup::Milestone::firstFrame);
        const auto firstFrame = timing.figures().firstFrame;
        ASSERT_TRUE(firstFrame.has_value());
        testkit::pumpFor(20ms);
        // A second window's first frame, and the catalogue of a guest's launch.
        NotificationCenter::defaultCenter().post(startup::kMilestoneNotification, startup::Milestone::firstFrame);
        timing.reached(startup::Milestone::catalogueDrawn);
        EXPECT_EQ(timing.figures().firstFrame, firstFrame);
        EXPECT_FALSE(timing.written());
        timing.finish();
        timing.finish();
        line = startup::timingLine(timing.figures());
    }
    // Gone with its timing: a later milestone reaches no one.
    NotificationCenter::defaultCenter().post(startup::kMilestoneNotification, startup::Milestone::listsDrawn);
    const auto lines = linesOf(path);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(\{"first_frame_ms": \d+, "catalogue_drawn_ms": \d+\})")))
        << lines[0];
    EXPECT_EQ(lines[0], line.value_or(""));

    // A file that cannot be written leaves the app running.
    startup::StartupTiming nowhere(folder.filePath("missing/timing.jsonl").toStdString());
    nowhere.finish();
    EXPECT_TRUE(nowhere.written());
}

// The timing file is no regular file, or cannot be written: the line is not written, one
// console line says why, and nothing waits (a FIFO without a reader would hold the window for
// good) or goes where a link points.
TEST_F(StartupTimingTest, ATimingFileThatIsNoRegularFileOrCannotBeWrittenIsSkippedWithOneLine) {
    namespace fs = std::filesystem;
    const fs::path target = fs::path(folder.path().toStdString()) / "target.jsonl";
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> plant;
        const char* said;
    };
    std::optional<testkit::PlantedFifo> fifo;
    const std::vector<Case> cases = {
        {"a FIFO without a reader",
         [&](const fs::path& at) {
             fifo.emplace(at, std::chrono::seconds(5), testkit::PlantedFifo::Waiting::writers);
             ASSERT_TRUE(fifo->planted());
         },
         "is not a regular file (a FIFO): not written"},
        {"a link to a file",
         [&](const fs::path& at) {
             std::ofstream(target) << "earlier\n";
             fs::create_symlink(target, at);
         },
         "is not a regular file (a symbolic link): not written"},
        {"a folder", [](const fs::path& at) { fs::create_directory(at); }, "is not a regular file (a folder): not written"},
        {"a read-only file",
         [](const fs::path& at) {
             std::ofstream(at) << "earlier\n";
             ::chmod(at.c_str(), 0444);
         },
         "cannot open"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path at = fs::path(folder.path().toStdString()) / ("timing-" + std::to_string(++index));
        c.plant(at);
        FileModesObeyed modes;
        ASSERT_TRUE(modes.active());
        startup::StartupTiming timing(at.string());
        timing.reached(startup::Milestone::firstFrame);
        testing::internal::CaptureStderr();
        timing.finish();
        const std::string console = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(timing.written());
        EXPECT_EQ(console.rfind("startup timing: ", 0), 0u) << console;
        EXPECT_NE(console.find(at.string()), std::string::npos) << console;
        EXPECT_NE(console.find(c.said), std::string::npos) << console;
        EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 1) << console;
        std::error_code ec;
        if (fs::is_regular_file(target, ec)) {
            EXPECT_EQ(linesOf(target.string()), std::vector<std::string>{"earlier"});
        }
        if (fs::is_regular_file(at, ec)) {
            EXPECT_EQ(linesOf(at.string()), std::vector<std::string>{"earlier"});
        }
        if (fifo) {
            EXPECT_FALSE(fifo->released()) << "the FIFO was written";
        }
        fifo.reset();
    }
}

}  // namespace
