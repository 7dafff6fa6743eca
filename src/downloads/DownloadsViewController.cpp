/*
 * Drives the downloads screen, a three-section table: section 0 reads the download manager's list
 * live from Config, section 1 shows a snapshot of two folders' entries kept in
 * downloadedFilesArray, and section 2 has no rows. In viewDidLoad the screen installs a
 * ScreenReceiver as Config's receiver and observes the completion notification. From then on,
 * manager events come through the receiver and either reload the whole table or redraw one row of
 * section 0. Row taps open action sheets that act on the manager or on the tapped file, and those
 * callbacks find their record again by identity instead of keeping an index. The static folder
 * helpers and the destination-missing handler touch only the file system.
 */
#include "downloads/DownloadsViewController.h"

#include "downloads/DownloadingCell.h"
#include "downloads/engine/Config.h"
#include "downloads/engine/DownloadUtility.h"
#include "downloads/engine/FileMove.h"
#include "platform/net/downloads/DownloadTask.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/media/cast/CastButton.h"
#include "platform/media/server/LocalFileServer.h"
#include "platform/net/http/HttpSession.h"
#include "platform/ui/app/ActivityViewController.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/controls/VisualEffectView.h"
#include "support/FirstVisualEffectView.h"
#include "support/HexColor.h"

#include <QPointer>

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Row heights returned by heightForRowAt: the first for section 0, whose cells show the progress
// bar and two lines of progress text, the second for every other section.
constexpr double kDownloadRowHeight = 80;
constexpr double kFileRowHeight = 58;

// Holds the screen weakly, so that a screen that went away drops the events it was sent.
class ScreenReceiver final : public ConfigDownloadManagerDelegate {
public:
    // The QPointer reads as null once the controller is destroyed, so each forwarding method
    // checks it and drops the event instead of calling into a freed screen. Config keeps its own
    // shared pointer to this receiver, so the receiver can outlive the screen.
    explicit ScreenReceiver(DownloadsViewController* screen) : screen_(screen) {}

    void downloadRequestStarted(const std::shared_ptr<DownloadModel>& record, std::int64_t index) override {
        if (screen_) screen_->downloadRequestStarted(record, index);
    }
    void downloadRequestDidPopulatedInterruptedTasks(const DownloadRecords& records) override {
        if (screen_) screen_->downloadRequestDidPopulatedInterruptedTasks(records);
    }
    void downloadRequestDidUpdateProgress(const std::shared_ptr<DownloadModel>& record, std::int64_t index) override {
        if (screen_) screen_->downloadRequestDidUpdateProgress(record, index);
    }
    void downloadRequestDidPaused(const std::shared_ptr<DownloadModel>& record, std::int64_t index) override {
        if (screen_) screen_->downloadRequestDidPaused(record, index);
    }
    void downloadRequestDidResumed(const std::shared_ptr<DownloadModel>& record, std::int64_t index) override {
        if (screen_) screen_->downloadRequestDidResumed(record, index);
    }
    void downloadRequestCanceled(const std::shared_ptr<DownloadModel>& record, std::int64_t index) override {
        if (screen_) screen_->downloadRequestCanceled(record, index);
    }
    void downloadRequestFinished(const std::shared_ptr<DownloadModel>& record, std::int64_t index) override {
        if (screen_) screen_->downloadRequestFinished(record, index);
    }
    void downloadRequestDidFailedWithError(const DownloadError& error, const std::shared_ptr<DownloadModel>& record,
                                           std::int64_t index) override {
        if (screen_) screen_->downloadRequestDidFailedWithError(error, record, index);
    }
    void downloadRequestDestinationDoestNotExists(const std::shared_ptr<DownloadModel>& record, std::int64_t index,
                                                  const std::string& location) override {
        // Session thread: the screen object is not touched here.
        DownloadsViewController::downloadRequestDestinationDoestNotExists(record, index, location);
    }

private:
    // Weak reference to the screen; it is the only link the receiver has to the screen.
    QPointer<DownloadsViewController> screen_;
};

// The entries of a folder in listing order; none for a folder not made yet (nothing has been
// downloaded into it), nullopt with the reason when it cannot be read.
std::optional<std::vector<DownloadedFile>> listFolder(const std::string& folder, std::string& error) {
    // Passing an error_code keeps the iterator's constructor from throwing, so a missing or
    // unreadable folder is reported through the code instead.
    std::error_code code;
    fs::directory_iterator it(folder, code);
    // A folder that does not exist yet counts as empty, not as a failure.
    if (code == std::errc::no_such_file_or_directory) return std::vector<DownloadedFile>{};
    if (code) {
        error = code.message();
        return std::nullopt;
    }
    std::vector<DownloadedFile> files;
    // Entries come in whatever order the file system yields them, unsorted, and subfolders are
    // listed like files.
    for (const fs::directory_entry& entry : it) {
        files.push_back({entry.path().filename().string(), entry.path().string()});
    }
    return files;
}

// Erases only the first ".DS_Store" entry. When both folders are listed and each holds one, the
// second stays in the list.
void dropFirstDsStore(std::vector<DownloadedFile>& files) {
    auto it = std::find_if(files.begin(), files.end(), [](const DownloadedFile& file) { return file.name == ".DS_Store"; });
    if (it != files.end()) files.erase(it);
}

// The downloads folder's entries followed by those of the fallback folder (when it exists).
std::optional<std::vector<DownloadedFile>> listDownloadedFiles(std::string& error) {
    // Only a failure to read the downloads folder fails the whole listing.
    auto files = listFolder(DownloadsViewController::downloadsFolder(), error);
    if (!files) return std::nullopt;
    // An error from the fallback folder is thrown away and its entries are left out; a missing
    // fallback folder adds nothing.
    std::string ignored;
    if (auto rescued = listFolder(DownloadsViewController::fallbackFolder(), ignored))
        files->insert(files->end(), rescued->begin(), rescued->end());
    return files;
}

}  // namespace

// fileServerHost is left empty, and the header gives an empty host the meaning "this machine's
// network address".
DownloadsViewController::DownloadsViewController()
    : ui::TableViewController(ui::TableView::Style::plain), fileServerPort(media::LocalFileServer::defaultPort) {}

DownloadsViewController::~DownloadsViewController() {
    // Unregisters the completion observer so the notification center no longer holds the callback.
    // The callback also checks its QPointer, so it does nothing if it fires after destruction.
    if (completionObserver_) NotificationCenter::defaultCenter().removeObserver(*completionObserver_);
    // The file server ends with the screen.
    server.reset();
}

std::string DownloadsViewController::downloadsFolder() { return DownloadUtility::baseFilePath() + "/My Downloads"; }

std::string DownloadsViewController::fallbackFolder() { return DownloadUtility::baseFilePath() + "/Default folder"; }

void DownloadsViewController::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    setTitle("Descargas");
    tableView()->registerClass<DownloadingCell>(DownloadingCell::reuseIdentifier);
    tableView()->setAccessibilityLabel("Descargas");
    // Replaces any receiver set before, so the downloads screen whose view loaded last is the one
    // that gets manager events.
    receiver_ = std::make_shared<ScreenReceiver>(this);
    Config::shared().setConfigDownloadManagerDelegate(receiver_);

    // The cast button is appended to the existing right bar items rather than replacing them.
    auto button = std::make_unique<media::CastButton>(ui::Rect(0, 0, 24, 24));
    button->setTintColor(colorFromHexString("#F96805"));
    ui::BarButtonItems items = navigationItem().rightBarButtonItems();
    items.push_back(std::make_shared<ui::BarButtonItem>(std::move(button)));
    navigationItem().setRightBarButtonItems(std::move(items));

    // Lists the folders before the observer is added, so the first render already has section 1.
    loadDownloadedFiles();
    QPointer<DownloadsViewController> self(this);
    // The token is kept only so the destructor can remove this observer. The notification's
    // payload is ignored and the folders are listed again instead.
    completionObserver_ = NotificationCenter::defaultCenter().addObserver(
        DownloadUtility::DownloadCompletedNotif, [self](const std::any&) {
            if (self) self->downloadFinishedNotification();
        });
}

void DownloadsViewController::loadDownloadedFiles() {
    // The list is cleared first, so a failed read leaves section 1 empty rather than stale. The
    // table is not reloaded here.
    downloadedFilesArray.clear();
    std::string error;
    auto files = listDownloadedFiles(error);
    if (!files) {
        console::line("Error while getting directory content " + error);
        return;
    }
    downloadedFilesArray = std::move(*files);
    dropFirstDsStore(downloadedFilesArray);
}

// Unlike loadDownloadedFiles, a failed read keeps the previous list. On success the table is
// reloaded.
void DownloadsViewController::downloadFinishedNotification() {
    std::string error;
    auto files = listDownloadedFiles(error);
    if (!files) {
        console::line(error);
        return;
    }
    downloadedFilesArray = std::move(*files);
    dropFirstDsStore(downloadedFilesArray);
    reloadTable();
}

void DownloadsViewController::reloadTable() {
    // The check keeps a reload from forcing the view to load before it is shown.
    if (isViewLoaded()) tableView()->reloadData();
}

// Three sections; section 2 always has zero rows (see numberOfRowsInSection).
int DownloadsViewController::numberOfSections(ui::TableView&) { return 3; }

int DownloadsViewController::numberOfRowsInSection(ui::TableView&, int section) {
    // Read from the manager on each call, not cached. The first call to downloadManager() is what
    // creates the manager.
    if (section == 0) return static_cast<int>(Config::shared().downloadManager().downloadingArray().size());
    if (section == 1) return static_cast<int>(downloadedFilesArray.size());
    return 0;
}

ui::TableViewCell* DownloadsViewController::cellForRowAt(ui::TableView& table, ui::IndexPath indexPath) {
    auto* cell = table.dequeue<DownloadingCell>(DownloadingCell::reuseIdentifier, indexPath);
    // A failed dequeue is passed on as null.
    if (!cell) return nullptr;
    if (indexPath.section == 0) {
        const DownloadRecords& records = Config::shared().downloadManager().downloadingArray();
        // A row past the current list gets the dequeued cell without updating it.
        if (indexPath.row() < static_cast<int>(records.size())) cell->updateCell(*records[static_cast<std::size_t>(indexPath.row())]);
    } else if (indexPath.section == 1 && indexPath.row() < static_cast<int>(downloadedFilesArray.size())) {
        cell->updateCell(downloadedFilesArray[static_cast<std::size_t>(indexPath.row())].name);
    }
    return cell;
}

std::optional<std::string> DownloadsViewController::titleForHeaderInSection(ui::TableView& table, int section) {
    // The counts come from the same sources as the row counts, so two downloads give "En proceso
    // de descarga (2)".
    if (section == 0)
        return "En proceso de descarga (" + std::to_string(Config::shared().downloadManager().downloadingArray().size()) + ")";
    if (section == 1) return "Descargado (" + std::to_string(downloadedFilesArray.size()) + ")";
    // Section 2 asks numberOfRowsInSection, which returns 0 for it, so the title reads "Fallido
    // (0)".
    return "Fallido (" + std::to_string(numberOfRowsInSection(table, section)) + ")";
}

void DownloadsViewController::willDisplayHeaderView(ui::TableView&, ui::View& view, int section) {
    // Built once and shared by every call. The colours are orange for section 0, green for section
    // 1 and red for the rest.
    static const QColor orange = QColor::fromRgbF(1, 0.5f, 0, 1);
    static const QColor green = QColor::fromRgbF(0, 1, 0, 1);
    static const QColor red = QColor::fromRgbF(1, 0, 0, 1);
    view.setBackgroundColor(section == 0 ? orange : section == 1 ? green : red);
    // The default grey title fades into the bright backgrounds.
    if (auto* title = dynamic_cast<ui::Label*>(&view)) title->setTextColor(Qt::black);
}

// Sections 1 and 2 report editable, but only section 1 gets a swipe action (see
// trailingSwipeActionsConfigurationForRowAt).
bool DownloadsViewController::canEditRowAt(ui::TableView&, ui::IndexPath indexPath) { return indexPath.section != 0; }

std::optional<ui::SwipeActionsConfiguration> DownloadsViewController::trailingSwipeActionsConfigurationForRowAt(
    ui::TableView&, ui::IndexPath indexPath) {
    if (indexPath.section != 1) return std::nullopt;
    ui::ContextualAction remove;
    remove.style = ui::ContextualAction::Style::normal;
    remove.title = "Borrar";
    remove.backgroundColor = QColor::fromRgbF(1, 0, 0, 1);
    // A row past the list gives no actions, even though the action was already built.
    if (indexPath.row() < 0 || indexPath.row() >= static_cast<int>(downloadedFilesArray.size())) return std::nullopt;
    // The file is found again by its path when the action runs: the list may have changed since.
    QPointer<DownloadsViewController> self(this);
    // The path is copied into the handler by value, so it stays valid after the list changes.
    const std::string file = downloadedFilesArray[static_cast<std::size_t>(indexPath.row())].path;
    // The completion is called with true even when the screen is gone or the deletion failed.
    remove.handler = [self, file](const ui::ContextualAction&, ui::View*, std::function<void(bool)> completion) {
        if (self) self->deleteFile(file);
        if (completion) completion(true);
    };
    ui::SwipeActionsConfiguration configuration;
    configuration.actions.push_back(std::move(remove));
    return configuration;
}

std::optional<double> DownloadsViewController::heightForRowAt(ui::TableView&, ui::IndexPath indexPath) {
    return indexPath.section == 0 ? kDownloadRowHeight : kFileRowHeight;
}

void DownloadsViewController::deleteFile(const std::string& file) {
    // Only a path still in the list is deleted, so a path that has dropped out of the list does
    // nothing.
    const auto listed = std::find_if(downloadedFilesArray.begin(), downloadedFilesArray.end(),
                                     [&](const DownloadedFile& entry) { return entry.path == file; });
    if (listed == downloadedFilesArray.end()) return;
    std::error_code error;
    // fs::remove returns false without an error for a file that is already missing; that case is
    // logged as "no such file". On any failure the list entry stays.
    if (!fs::remove(file, error) || error) {
        console::line("Error while deleting file: " + (error ? error.message() : std::string("no such file")));
        return;
    }
    // The entry is erased from the list rather than listing the folders again.
    downloadedFilesArray.erase(listed);
    reloadTable();
}

void DownloadsViewController::didSelectRowAt(ui::TableView& table, ui::IndexPath indexPath) {
    if (indexPath.section == 0) {
        // The download's row is deselected right away, whether or not its status gets a sheet.
        selectedIndexPath = indexPath;
        const DownloadRecords& records = Config::shared().downloadManager().downloadingArray();
        if (indexPath.row() < static_cast<int>(records.size()))
            showStatusSheet(records[static_cast<std::size_t>(indexPath.row())]);
        table.deselectRow(indexPath, true);
        return;
    }
    if (indexPath.section == 1) {
        selectedIndexPath = indexPath;
        if (indexPath.row() >= static_cast<int>(downloadedFilesArray.size())) return table.deselectRow(indexPath, true);
        const DownloadedFile& file = downloadedFilesArray[static_cast<std::size_t>(indexPath.row())];
        // pathString, path and name are the state that playDownloadedFile and share read later.
        // They are set only here, and the row stays selected while the sheet is up.
        pathString = file.path;
        // Built from the local path: a "?" or "#" in a name stays part of the name.
        const QUrl url = QUrl::fromLocalFile(QString::fromStdString(file.path));
        // A URL that is not valid deselects the row and leaves the earlier file's state untouched.
        if (!url.isValid()) return table.deselectRow(indexPath, true);
        path = url;
        name = file.name;
        showFileSheet();
        return;
    }
    table.deselectRow(indexPath, true);
}

void DownloadsViewController::showStatusSheet(const std::shared_ptr<DownloadModel>& record) {
    struct Titles {
        const char* first;
        const char* remove;
        const char* cancel;
    };
    Titles titles;
    // The status picks the first action. For example, "Paused" shows "Iniciar", which calls
    // resumeDownloadTaskAtIndex. Any other status, a finished one among them, shows no sheet at
    // all.
    void (DownloadManager::*operation)(std::int64_t) = nullptr;
    const std::string& status = record->status;
    if (status == "Downloading") {
        titles = {"Pause", "Remove", "Cancel"};
        operation = &DownloadManager::pauseDownloadTaskAtIndex;
    } else if (status == "Failed") {
        titles = {"Reintentar", "Borrar", "Cancelar"};
        operation = &DownloadManager::retryDownloadTaskAtIndex;
    } else if (status == "Paused") {
        titles = {"Iniciar", "Borrar", "Cancelar"};
        operation = &DownloadManager::resumeDownloadTaskAtIndex;
    } else {
        return;
    }
    // The record is found again when the action is chosen (the list may have changed while the
    // sheet was up); one the list no longer holds is left alone.
    std::weak_ptr<DownloadModel> shown = record;
    auto onRecord = [shown](void (DownloadManager::*call)(std::int64_t)) {
        const auto chosen = shown.lock();
        if (!chosen) return;
        DownloadManager& manager = Config::shared().downloadManager();
        const DownloadRecords& records = manager.downloadingArray();
        const auto it = std::find(records.begin(), records.end(), chosen);
        // The index is the record's position at the moment of choosing. If the record was at 2
        // when shown and an earlier download was removed since, the call gets 1.
        if (it != records.end()) (manager.*call)(it - records.begin());
    };
    auto sheet = std::make_unique<ui::AlertController>("", "", ui::AlertController::Style::actionSheet);
    sheet->addAction({titles.first, ui::AlertActionStyle::defaultStyle,
                      [onRecord, operation](const ui::AlertAction&) { onRecord(operation); }});
    sheet->addAction({titles.remove, ui::AlertActionStyle::destructive,
                      [onRecord](const ui::AlertAction&) { onRecord(&DownloadManager::cancelTaskAtIndex); }});
    // The cancel action has no handler; it only dismisses the sheet.
    sheet->addAction({titles.cancel, ui::AlertActionStyle::cancel, {}});
    // The popover is anchored to the whole view, not to the tapped row.
    sheet->setPopoverSourceView(view());
    present(std::move(sheet), true);
}

void DownloadsViewController::showFileSheet() {
    QPointer<DownloadsViewController> self(this);
    auto sheet = std::make_unique<ui::AlertController>("", "", ui::AlertController::Style::actionSheet);
    sheet->addAction({"Ver", ui::AlertActionStyle::defaultStyle, [self](const ui::AlertAction&) {
                          if (self) self->playDownloadedFile();
                      }});
    sheet->addAction({"Compartir", ui::AlertActionStyle::defaultStyle, [self](const ui::AlertAction&) {
                          if (self) self->share();
                      }});
    sheet->setPopoverSourceView(view());
    // present returns null when another screen is already up, and then the blur step is skipped.
    ui::ViewController* shown = present(std::move(sheet), true);
    if (!shown) return;  // a screen is already up: this sheet was not shown
    // The sheet's first visual-effect view, if there is one, is switched to a dark blur.
    if (ui::VisualEffectView* blur = firstVisualEffectView(*shown->view())) blur->setEffect(ui::BlurStyle::dark);
}

void DownloadsViewController::share() {
    // path is set only by a tap on a file row, so without one there is nothing to share.
    if (!path) return;
    auto activity = std::make_unique<ui::ActivityViewController>(std::vector<QUrl>{*path});
    present(std::move(activity), true);
}

// Updates the visible cell in place without a reload. The index is narrowed from int64 to int, and
// if the table returns no cell for that row, nothing changes.
void DownloadsViewController::refreshRow(const DownloadModel& record, std::int64_t index) {
    if (!isViewLoaded()) return;
    auto* cell = dynamic_cast<DownloadingCell*>(tableView()->cellForRow(ui::IndexPath::forRow(static_cast<int>(index), 0)));
    if (cell) cell->updateCell(record);
}

// Start, repopulate and cancel can change the row count, so they reload the whole table; progress,
// pause and resume only redraw one row.
void DownloadsViewController::downloadRequestStarted(const std::shared_ptr<DownloadModel>&, std::int64_t) { reloadTable(); }

void DownloadsViewController::downloadRequestDidPopulatedInterruptedTasks(const DownloadRecords&) { reloadTable(); }

void DownloadsViewController::downloadRequestDidUpdateProgress(const std::shared_ptr<DownloadModel>& record, std::int64_t index) {
    refreshRow(*record, index);
}

void DownloadsViewController::downloadRequestDidPaused(const std::shared_ptr<DownloadModel>& record, std::int64_t index) {
    refreshRow(*record, index);
}

void DownloadsViewController::downloadRequestDidResumed(const std::shared_ptr<DownloadModel>& record, std::int64_t index) {
    refreshRow(*record, index);
}

void DownloadsViewController::downloadRequestCanceled(const std::shared_ptr<DownloadModel>&, std::int64_t) { reloadTable(); }

void DownloadsViewController::downloadRequestFinished(const std::shared_ptr<DownloadModel>& record, std::int64_t) {
    // The folders are listed at once, but the reload is queued on the main dispatch queue. The
    // notification posted next reaches this screen's own observer, which lists and reloads again.
    loadDownloadedFiles();
    QPointer<DownloadsViewController> self(this);
    dispatch::main().async([self] {
        if (self) self->reloadTable();
    });
    // The payload joins the base file path and the record's file name, with an empty name when the
    // record has none.
    NotificationCenter::defaultCenter().post(DownloadUtility::DownloadCompletedNotif,
                                             std::any(DownloadUtility::baseFilePath() + "/" + record->fileName.value_or("")));
}

void DownloadsViewController::downloadRequestDidFailedWithError(const DownloadError& error,
                                                                const std::shared_ptr<DownloadModel>& record,
                                                                std::int64_t index) {
    // The full reload comes first, then the row redraw with the record's new state.
    reloadTable();
    refreshRow(*record, index);
    // Nothing in this file clears errorDown, so a screen probes only the first failure it sees;
    // later failures are only logged.
    if (!errorDown) {
        errorDown = true;
        probeFailedDownload(record);
    }
    console::line("Error while downloading file: " + record->fileName.value_or("") + "  Error: " + error.description);
}

// Asks the source for its headers only (the address may have moved), stores where it answered
// from and retries that download once.
void DownloadsViewController::probeFailedDownload(const std::shared_ptr<DownloadModel>& record) {
    // A record with no URL, or an empty one, is not probed and not retried.
    if (!record->fileURL || record->fileURL->empty()) return;
    net::HttpRequest request;
    request.method = net::HttpMethod::Head;
    request.url = *record->fileURL;
    request.deadline = net::kApiDeadline;  // a head only
    // The stream host may answer only with the download's own header fields (Referer, cookies).
    if (record->task) {
        // Every header field of the task's original request is copied onto the probe.
        for (const auto& [name, value] : record->task->originalRequest().headers) request.headers.emplace_back(name, value);
    }
    std::weak_ptr<DownloadModel> weak = record;
    net::HttpSession::defaultSession().request(std::move(request), [weak](const net::HttpResponse& answer) {
        // A failed probe is only logged; the download stays failed.
        if (answer.failed()) {
            console::line("Download source check failed: " + answer.error.value_or(""));
            return;
        }
        auto failed = weak.lock();
        if (!failed) return;
        // The address itself carries tokens and stays off the console.
        console::debug(answer.url.empty() ? "Download source check: no address" : "Download source check: answered");
        // An empty answer URL clears fileURL, and the check below then skips the retry.
        if (answer.url.empty()) failed->fileURL.reset();
        else failed->fileURL = answer.url;
        DownloadManager& manager = Config::shared().downloadManager();
        const DownloadRecords& records = manager.downloadingArray();
        const auto it = std::find(records.begin(), records.end(), failed);
        // The record is found by identity, since its index may have changed while the probe was in
        // flight. A record the list no longer holds is not retried.
        if (it != records.end() && failed->fileURL) manager.retryDownloadTaskAtIndex(it - records.begin());
    });
}

void DownloadsViewController::downloadRequestDestinationDoestNotExists(const std::shared_ptr<DownloadModel>& record,
                                                                       std::int64_t, const std::string& location) {
    const std::string folder = fallbackFolder();
    std::error_code error;
    // Both calls write into the same error_code, so the check below catches a failure of either
    // one.
    if (!fs::exists(folder, error)) fs::create_directories(folder, error);
    if (error) {
        console::line("Could not create the folder " + folder + ": " + error.message());
        return;
    }
    // Never a partial file under a final name, never over another file: the manager's own move.
    const FileMoveResult moved =
        moveIntoFolder(location, folder, DownloadUtility::safeFileName(record->fileName.value_or("download")));
    // moved.error is an errno-style code, turned into text by strerror.
    if (moved.error) console::line(std::string("Could not move the finished file: ") + std::strerror(moved.error));
    console::debug("Default folder path: " + folder);
}

void registerDownloadsScene() {
    ui::Storyboard& storyboard = ui::Storyboard::named("Main");
    storyboard.registerScene(DownloadsViewController::sceneIdentifier, [] { return std::make_unique<DownloadsViewController>(); });
    // The segue is added only when missing, so a second call registers the scene again without
    // adding a second segue.
    if (!storyboard.hasSegue("", DownloadsViewController::sceneIdentifier))
        storyboard.registerSegue("", DownloadsViewController::sceneIdentifier, DownloadsViewController::sceneIdentifier,
                                 ui::SegueKind::show);
}
