#pragma once

#include "downloads/engine/ConfigDownloadManagerDelegate.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/controllers/TableViewController.h"

#include <QUrl>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace media {
class LocalFileServer;
}

// A file the downloads screen lists: its name and where it lies.
struct DownloadedFile {
    std::string name;
    std::string path;
};

// The downloads screen: section 0 lists the downloads the manager holds, section 1 the files
// of the downloads folder (and of the fallback folder that rescued files land in), section 2
// ("Fallido") is always empty. It receives every download event Config relays from the
// moment its view loads, until another downloads screen loads or this one goes away.
class DownloadsViewController : public ui::TableViewController {
    Q_OBJECT
public:
    // The storyboard scene and segue name.
    static constexpr const char* sceneIdentifier = "Descargas";

    DownloadsViewController();
    ~DownloadsViewController() override;

    std::optional<ui::IndexPath> selectedIndexPath;
    bool errorDown = false;
    std::vector<DownloadedFile> downloadedFilesArray;
    std::optional<std::string> name;
    std::optional<QUrl> path;
    std::optional<std::string> pathString;  // full path of the tapped file, served to a receiver
    std::unique_ptr<media::LocalFileServer> server;
    // Where the file server listens and which address it names (tests pick a free port and
    // the loopback address; empty host: this machine's network address).
    std::uint16_t fileServerPort;
    std::string fileServerHost;

    // "<Documents>/My Downloads" and "<Documents>/Default folder".
    static std::string downloadsFolder();
    static std::string fallbackFolder();

    void viewDidLoad() override;

    void loadDownloadedFiles();
    void downloadFinishedNotification();
    void reloadTable();

    // Table.
    int numberOfSections(ui::TableView& tableView) override;
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    ui::TableViewCell* cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    std::optional<std::string> titleForHeaderInSection(ui::TableView& tableView, int section) override;
    void willDisplayHeaderView(ui::TableView& tableView, ui::View& view, int section) override;
    bool canEditRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    std::optional<ui::SwipeActionsConfiguration> trailingSwipeActionsConfigurationForRowAt(
        ui::TableView& tableView, ui::IndexPath indexPath) override;
    std::optional<double> heightForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    void didSelectRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

    // Download events (relayed by Config, on the main thread).
    void downloadRequestStarted(const std::shared_ptr<DownloadModel>& record, std::int64_t index);
    void downloadRequestDidPopulatedInterruptedTasks(const DownloadRecords& records);
    void downloadRequestDidUpdateProgress(const std::shared_ptr<DownloadModel>& record, std::int64_t index);
    void downloadRequestDidPaused(const std::shared_ptr<DownloadModel>& record, std::int64_t index);
    void downloadRequestDidResumed(const std::shared_ptr<DownloadModel>& record, std::int64_t index);
    void downloadRequestCanceled(const std::shared_ptr<DownloadModel>& record, std::int64_t index);
    void downloadRequestFinished(const std::shared_ptr<DownloadModel>& record, std::int64_t index);
    void downloadRequestDidFailedWithError(const DownloadError& error, const std::shared_ptr<DownloadModel>& record,
                                           std::int64_t index);
    // Runs on the download session's thread while the finished file is still at `location`:
    // moves it into the fallback folder under a free name. File system only.
    static void downloadRequestDestinationDoestNotExists(const std::shared_ptr<DownloadModel>& record,
                                                         std::int64_t index, const std::string& location);

    // Playing the tapped file (DownloadedFilePlayback.cpp): on the Cast receiver through the
    // local file server when a Cast session is connected, else in the player.
    void playDownloadedFile();
    std::string startFileServer();

private:
    void refreshRow(const DownloadModel& record, std::int64_t index);
    void showStatusSheet(const std::shared_ptr<DownloadModel>& record);
    void showFileSheet();
    void share();
    void deleteFile(const std::string& file);
    void probeFailedDownload(const std::shared_ptr<DownloadModel>& record);

    std::shared_ptr<ConfigDownloadManagerDelegate> receiver_;
    std::optional<NotificationCenter::Token> completionObserver_;
};

// Registers the downloads screen as scene "Descargas" of storyboard "Main", reached by the segue
// "Descargas" from any screen.
void registerDownloadsScene();
