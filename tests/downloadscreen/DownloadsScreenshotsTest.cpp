// A picture of the downloads screen with a running, a paused and a finished download. It goes to
// $TREVANTO_SCREENSHOTS_DIR when it is set (docs/screenshots), else to the test home.

#include "EventLoop.h"
#include "FakeFileHost.h"
#include "downloads/DownloadsViewController.h"
#include "downloads/engine/Config.h"
#include "downloads/engine/DownloadUtility.h"
#include "platform/ui/core/AnimationClock.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/Render.h"
#include "platform/ui/controllers/Window.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <filesystem>

using testkit::FakeFileHost;
using testkit::waitUntil;

TEST(Screenshots, DownloadsScreenWithARunningAPausedAndAFinishedDownload) {
    namespace fs = std::filesystem;
    // Both folders are emptied so files from earlier runs cannot change the count of finished
    // downloads that the wait below depends on.
    fs::remove_all(DownloadsViewController::downloadsFolder());
    fs::remove_all(DownloadsViewController::fallbackFolder());
    fs::create_directories(DownloadsViewController::downloadsFolder());
    FakeFileHost host;
    FakeFileHost::File slow;
    // 8 MiB served with a 30 ms pause per chunk keeps both large downloads running while the
    // picture is taken. The 4000-byte file finishes almost at once.
    slow.body = testkit::patternBytes(8 * 1024 * 1024);
    slow.chunkDelay = std::chrono::milliseconds(30);
    host.serve("/one.mp4", slow);
    host.serve("/two.mp4", slow);
    FakeFileHost::File small;
    small.body = testkit::patternBytes(4000);
    host.serve("/three.mp4", small);

    ui::Window window(ui::Rect(0, 0, 375, 667));
    auto owned = std::make_unique<DownloadsViewController>();
    DownloadsViewController* screen = owned.get();
    window.setRootViewController(std::make_unique<ui::NavigationController>(std::move(owned)));
    window.makeKeyAndVisible();
    screen->view();
    DownloadManager& manager = Config::shared().downloadManager();
    const std::string folder = DownloadsViewController::downloadsFolder();
    manager.addDownloadTask("El viaje.mp4", host.url("/one.mp4"), folder);
    manager.addDownloadTask("La casa T1E2.mp4", host.url("/two.mp4"), folder);
    manager.addDownloadTask("Noche T2E5.mp4", host.url("/three.mp4"), folder);
    // Proceeds once the small file is listed as finished and both large ones are still
    // downloading.
    ASSERT_TRUE(waitUntil([&] { return screen->downloadedFilesArray.size() == 1 && manager.downloadingArray().size() == 2; }));
    // A few reports in, so that the speed is measured over more than the first chunk.
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& record : manager.downloadingArray())
            if (!record->speed || !record->remainingTime || record->progress < 0.03f) return false;
        return true;
    }));
    // Index 1 of the two running records is paused, so one running row and one paused row are
    // shown.
    manager.pauseDownloadTaskAtIndex(1);
    ASSERT_TRUE(waitUntil([&] { return manager.downloadingArray()[1]->status == "Paused"; }));
    // The pump lets the pause reach the screen. The reload and finishAll then put the table in its
    // final state with no animation half done when it is rendered.
    testkit::pumpFor(std::chrono::milliseconds(300));
    screen->tableView()->reloadData();
    ui::AnimationClock::shared().finishAll();
    testkit::pumpFor(std::chrono::milliseconds(50));

    const char* dir = std::getenv("TREVANTO_SCREENSHOTS_DIR");
    // An empty variable counts as unset and falls back to the test home.
    const fs::path out = dir && *dir ? fs::path(dir) : fs::path(DownloadUtility::baseFilePath());
    fs::create_directories(out);
    const std::string path = (out / "downloads.png").string();
    ASSERT_TRUE(ui::renderToPng(*window.rootViewController(), path));
    EXPECT_FALSE(QImage(QString::fromStdString(path)).isNull());

    // The manager is shared by the whole process, so running downloads are cancelled one at a
    // time. Each round waits for the list to shrink before cancelling index 0 again.
    while (!manager.downloadingArray().empty()) {
        const std::size_t before = manager.downloadingArray().size();
        manager.cancelTaskAtIndex(0);
        waitUntil([&] { return manager.downloadingArray().size() < before; });
    }
}
