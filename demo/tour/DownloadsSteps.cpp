// The downloads screen, from the account tab's "Descargas" row: two running downloads and a
// finished one, from the demo's file host.
#include "StepLists.h"
#include "TourHelpers.h"

#include "downloads/DownloadsViewController.h"
#include "downloads/engine/Config.h"
#include "platform/ui/lists/TableView.h"
#include "screens/BaseTabBarController.h"
#include "screens/MiCuentaTableViewController.h"
#include "world/DownloadFiles.h"

#include <filesystem>

namespace tour {

namespace {

// Starts three downloads from the demo's file host with the shared download manager, opens the
// downloads screen from the account tab's first row, and shoots it once one download is finished
// and two are running with their speed and time left. Every running download is then cancelled and
// the screen popped, whether or not the shot was taken; the result comes from tour.failed() and
// the return to the account screen.
bool downloadsScreen(Tour& tour) {
    auto* account = selectTab<MiCuentaTableViewController>(tour);
    if (!account) return false;
    ui::NavigationController* stack = account->navigationController();
    if (!stack) return tour.fail("the account screen is not in a navigation stack");

    // Three downloads, as the links screen's download action starts them.
    demo::DownloadFiles files;
    // The folder is created before any task is given it as destination.
    std::filesystem::create_directories(DownloadsViewController::downloadsFolder());
    DownloadManager& manager = Config::shared().downloadManager();
    for (const auto& file : files.files())
        manager.addDownloadTask(file.name, file.url, DownloadsViewController::downloadsFolder());

    account->tableView()->touchRow({0, 0});
    DownloadsViewController* screen = nullptr;
    if (!tour.waitFor([&] { return (screen = dynamic_cast<DownloadsViewController*>(stack->topViewController())); },
                      "the downloads screen"))
        return false;
    // Two waits in order: the counts first, then every running task must have a time left and at
    // least 3% progress.
    const bool shown =
        tour.waitFor([&] { return screen->downloadedFilesArray.size() == 1 && manager.downloadingArray().size() == 2; },
                     "one finished and two running downloads") &&
        tour.waitFor([&] {
            for (const auto& record : manager.downloadingArray())
                if (!record->remainingTime || record->progress < 0.03f) return false;
            return true;
        }, "the downloads' speed and time left");
    if (shown) {
        tour.settle();
        tour.shoot("descargas");
    }
    // The host goes with this step: nothing may still be fetching from it.
    while (!manager.downloadingArray().empty()) {
        // Index 0 is cancelled each pass and the wait needs the count below its earlier value, so
        // a cancel that never lands ends the step with false instead of looping.
        const std::size_t before = manager.downloadingArray().size();
        manager.cancelTaskAtIndex(0);
        if (!tour.waitFor([&] { return manager.downloadingArray().size() < before; }, "a cancelled download to go"))
            return false;
    }
    stack->popViewController(false);
    return !tour.failed() && tour.waitFor([&] { return stack->topViewController() == account; }, "the account screen");
}

}  // namespace

std::vector<Step> downloadsSteps() {
    return {
        {"downloads screen", downloadsScreen},
    };
}

}  // namespace tour
