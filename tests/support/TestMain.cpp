#include "platform/ui/app/AppEvents.h"
#include "site/SiteReach.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

// What a test noted of the site's reach is not the next test's: each starts as the app does.
class SiteReachPerTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { site::forgetSiteReach(); }
};

}  // namespace

// Every test program runs with the app's QApplication (ui::AppEvents) on the offscreen platform, and with user
// defaults and the database in a private temporary folder of its own. The folder is always
// set, whatever the environment says: a developer's own TREVANTO_DATA_DIR, defaults file or
// database file must never be written by a test.
int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::string pattern = (std::filesystem::temp_directory_path() / "trevanto-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("cannot make the private test folder");
        return 1;
    }
    const std::filesystem::path dir = pattern;
    setenv("TREVANTO_DEFAULTS_FILE", (dir / "defaults.json").c_str(), 1);
    setenv("TREVANTO_DATA_DIR", dir.c_str(), 1);
    unsetenv("TREVANTO_DATABASE_FILE");
    // A player screen offers itself to no desktop's media panel (MPRIS) but a test's own bus.
    setenv("TREVANTO_MEDIA_PANEL_BUS", ("unix:path=" + (dir / "no-bus").string()).c_str(), 1);
    ui::AppEvents app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new SiteReachPerTest);
    int result = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return result;
}
