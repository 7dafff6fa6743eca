#include "EventLoop.h"
#include "FakeCastReceiver.h"
#include "FakeFileHost.h"
#include "FakeServer.h"
#include "RawPeer.h"
#include "downloads/DownloadsViewController.h"
#include "downloads/DownloadingCell.h"
#include "downloads/engine/Config.h"
#include "downloads/engine/DownloadUtility.h"
#include "platform/media/cast/CastContext.h"
#include "platform/media/cast/CastSession.h"
#include "platform/media/cast/ExpandedControlsViewController.h"
#include "platform/media/player/PlayerViewController.h"
#include "platform/media/server/LocalFileServer.h"
#include "platform/ui/app/ActivityViewController.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/Window.h"

#include <httplib.h>

#include <QTcpServer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using testkit::FakeFileHost;
using testkit::waitUntil;
namespace fs = std::filesystem;

namespace {

// The message namespace that the tests pass to the fake receiver when they look up its QUEUE_LOAD
// messages.
const std::string kCast = "urn:x-cast:com.google.cast.media";

// Reads the whole file in binary mode; a file that cannot be opened gives an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const std::string& body) {
    // Parent folders are created first, because SetUp removes the fallback folder and does not
    // recreate it.
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << body;
}

class DownloadsScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::remove_all(DownloadsViewController::downloadsFolder());
        fs::remove_all(DownloadsViewController::fallbackFolder());
        fs::create_directories(DownloadsViewController::downloadsFolder());
    }
    void TearDown() override {
        DownloadManager& manager = Config::shared().downloadManager();
        // Always cancels index 0, then waits for the count to drop before the next cancel, because
        // the record is removed later rather than during the call.
        while (!manager.downloadingArray().empty()) {
            const std::size_t before = manager.downloadingArray().size();
            manager.cancelTaskAtIndex(0);
            waitUntil([&] { return manager.downloadingArray().size() < before; });
        }
        auto& sessions = media::CastContext::sharedInstance().sessionManager();
        if (sessions.hasConnectedSession()) {
            sessions.endSessionAndStopCasting(true);
            waitUntil([&] { return !sessions.hasConnectedSession(); });
        }
        // Dropping the window destroys the screen, which also ends its local file server; the
        // short pump lets work queued by that run.
        window.reset();
        testkit::pumpFor(std::chrono::milliseconds(20));
    }

    DownloadsViewController* open() {
        // Port 0 lets the system choose a free port; a test may still change the host or port
        // before it presses "Ver".
        auto screen = std::make_unique<DownloadsViewController>();
        screen->fileServerPort = 0;
        screen->fileServerHost = "127.0.0.1";
        // raw stays valid while window owns the screen, that is, until TearDown or a test resets
        // window.
        DownloadsViewController* raw = screen.get();
        window = std::make_unique<ui::Window>(ui::Rect(0, 0, 375, 667));
        window->setRootViewController(std::make_unique<ui::NavigationController>(std::move(screen)));
        window->makeKeyAndVisible();
        // Asking for the view makes the screen load it now, so its table and lists exist before
        // the test reads them.
        raw->view();
        testkit::pumpFor(std::chrono::milliseconds(20));
        return raw;
    }
    // The topmost controller as an alert sheet, or null when no sheet is on top.
    ui::AlertController* sheet() const { return dynamic_cast<ui::AlertController*>(window->topmostViewController()); }
    std::vector<std::string> sheetTitles() const {
        std::vector<std::string> titles;
        if (auto* shown = sheet())
            for (const auto& action : shown->actions()) titles.push_back(action.title);
        return titles;
    }
    static std::vector<std::string> listed(const DownloadsViewController& screen) {
        std::vector<std::string> names;
        for (const auto& file : screen.downloadedFilesArray) names.push_back(file.name);
        return names;
    }
    static std::string header(DownloadsViewController& screen, int section) {
        // value_or("") makes a section without a title compare as an empty string.
        return screen.titleForHeaderInSection(*screen.tableView(), section).value_or("");
    }

    std::unique_ptr<ui::Window> window;
};

}  // namespace

TEST_F(DownloadsScreenTest, ListsTheDownloadsFolderAndRescuedFilesWithTheirCounts) {
    // .DS_Store must be neither listed nor deleted; the file in the fallback folder must be listed
    // together with the downloads folder.
    writeFile(DownloadsViewController::downloadsFolder() + "/.DS_Store", "x");
    writeFile(DownloadsViewController::downloadsFolder() + "/Show T1E2.mp4", "x");
    writeFile(DownloadsViewController::downloadsFolder() + "/Que? #1.mp4", "x");
    writeFile(DownloadsViewController::fallbackFolder() + "/Rescued.mp4", "x");
    DownloadsViewController* screen = open();
    ui::TableView& table = *screen->tableView();

    std::vector<std::string> names = listed(*screen);
    // The names are sorted because the listing order is not what this test checks.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Que? #1.mp4", "Rescued.mp4", "Show T1E2.mp4"}));
    // Section 0 is running downloads, 1 downloaded files and 2 failed downloads; each header
    // carries its count.
    EXPECT_EQ(header(*screen, 0), "En proceso de descarga (0)");
    EXPECT_EQ(header(*screen, 1), "Descargado (3)");
    EXPECT_EQ(header(*screen, 2), "Fallido (0)");
    EXPECT_EQ(table.numberOfSections(), 3);
    EXPECT_EQ(table.numberOfRowsInSection(1), 3);
    EXPECT_EQ(table.numberOfRowsInSection(2), 0);
    EXPECT_TRUE(table.swipeActionTitles(ui::IndexPath::forRow(0, 1)) == std::vector<std::string>{"Borrar"});

    // A name with "?" and "#" still makes the address of that very file.
    int odd = 0;
    // Finds the row that holds the odd name, since the listing order is not fixed.
    for (; odd < static_cast<int>(screen->downloadedFilesArray.size()); ++odd)
        if (screen->downloadedFilesArray[static_cast<std::size_t>(odd)].name == "Que? #1.mp4") break;
    // Touching a file row opens the "Ver"/"Compartir" sheet and sets screen->path to that file's
    // URL.
    table.touchRow(ui::IndexPath::forRow(odd, 1));
    EXPECT_EQ(sheetTitles(), (std::vector<std::string>{"Ver", "Compartir"}));
    ASSERT_TRUE(screen->path);
    EXPECT_EQ(screen->path->toLocalFile().toStdString(), DownloadsViewController::downloadsFolder() + "/Que? #1.mp4");
    // "Compartir" must present an activity view whose only item is that same URL.
    ASSERT_TRUE(sheet()->pressAction("Compartir"));
    waitUntil([&] { return dynamic_cast<ui::ActivityViewController*>(window->topmostViewController()) != nullptr; });
    auto* activity = dynamic_cast<ui::ActivityViewController*>(window->topmostViewController());
    ASSERT_NE(activity, nullptr);
    ASSERT_EQ(activity->items().size(), 1u);
    EXPECT_EQ(activity->items()[0], *screen->path);
    activity->dismiss(false);
    testkit::pumpFor(std::chrono::milliseconds(20));

    // Deleting every file leaves an empty section with the count 0.
    while (!screen->downloadedFilesArray.empty()) {
        // The path is read before the swipe, because the row and its entry are gone afterwards.
        const std::string path = screen->downloadedFilesArray[0].path;
        ASSERT_TRUE(table.performSwipeAction(ui::IndexPath::forRow(0, 1), "Borrar"));
        EXPECT_FALSE(fs::exists(path));
    }
    EXPECT_EQ(header(*screen, 1), "Descargado (0)");
    // .DS_Store outlives the deletions because it never had a row.
    EXPECT_TRUE(fs::exists(DownloadsViewController::downloadsFolder() + "/.DS_Store"));
}

// Before the first download the downloads folder does not exist: the screen lists what the
// rescue folder holds and prints nothing about the folder it could not read.
TEST_F(DownloadsScreenTest, ADownloadsFolderNotMadeYetListsNothingAndSaysNothingOnTheConsole) {
    fs::remove_all(DownloadsViewController::downloadsFolder());
    writeFile(DownloadsViewController::fallbackFolder() + "/Rescued.mp4", "x");
    // stderr is captured only while the screen opens, so the check below sees only what opening
    // printed.
    testing::internal::CaptureStderr();
    DownloadsViewController* screen = open();
    const std::string console = testing::internal::GetCapturedStderr();
    EXPECT_EQ(console.find("directory content"), std::string::npos) << console;
    EXPECT_EQ(listed(*screen), (std::vector<std::string>{"Rescued.mp4"}));
    EXPECT_EQ(header(*screen, 1), "Descargado (1)");
    // Listing must not create the downloads folder.
    EXPECT_FALSE(fs::exists(DownloadsViewController::downloadsFolder()));
}

TEST_F(DownloadsScreenTest, DownloadsRunPauseResumeFinishAndCancelFromTheSheets) {
    FakeFileHost host;
    FakeFileHost::File slow;
    // 4 MiB sent in chunks 40 ms apart keeps this download running for the whole test.
    slow.body = testkit::patternBytes(4 * 1024 * 1024);
    slow.chunkDelay = std::chrono::milliseconds(40);
    host.serve("/slow.mp4", slow);
    FakeFileHost::File small;
    small.body = testkit::patternBytes(2000);
    host.serve("/small.mp4", small);

    DownloadsViewController* screen = open();
    ui::TableView& table = *screen->tableView();
    DownloadManager& manager = Config::shared().downloadManager();
    manager.addDownloadTask("Slow.mp4", host.url("/slow.mp4"), DownloadsViewController::downloadsFolder());
    ASSERT_TRUE(waitUntil([&] { return table.numberOfRowsInSection(0) == 1; }));
    EXPECT_EQ(header(*screen, 0), "En proceso de descarga (1)");
    // Waits for a first downloaded size, so the details text can leave its placeholder.
    ASSERT_TRUE(waitUntil([&] { return manager.downloadingArray()[0]->downloadedFile.has_value(); }));
    auto* cell = dynamic_cast<DownloadingCell*>(table.cellForRow(ui::IndexPath::forRow(0, 0)));
    ASSERT_NE(cell, nullptr);
    // rfind with position 0 is a prefix test: this waits until the text no longer starts with
    // "Calculating...".
    ASSERT_TRUE(waitUntil([&] { return cell->lblDetails()->text().rfind("Calculating...", 0) != 0; }));
    EXPECT_EQ(cell->lblTitle()->text(), "Slow.mp4");

    // Running: Pause / Remove / Cancel.
    table.touchRow(ui::IndexPath::forRow(0, 0));
    EXPECT_EQ(sheetTitles(), (std::vector<std::string>{"Pause", "Remove", "Cancel"}));
    ASSERT_TRUE(sheet()->pressAction("Pause"));
    // Status strings are compared exactly; pausing is seen only once the record's status reads
    // "Paused".
    ASSERT_TRUE(waitUntil([&] { return manager.downloadingArray()[0]->status == "Paused"; }));

    // Paused: Iniciar / Borrar / Cancelar; "Cancelar" only closes.
    table.touchRow(ui::IndexPath::forRow(0, 0));
    EXPECT_EQ(sheetTitles(), (std::vector<std::string>{"Iniciar", "Borrar", "Cancelar"}));
    ASSERT_TRUE(sheet()->pressAction("Cancelar"));
    ASSERT_TRUE(waitUntil([&] { return sheet() == nullptr; }));
    EXPECT_EQ(manager.downloadingArray()[0]->status, "Paused");
    table.touchRow(ui::IndexPath::forRow(0, 0));
    ASSERT_TRUE(sheet()->pressAction("Iniciar"));
    ASSERT_TRUE(waitUntil([&] { return manager.downloadingArray()[0]->status == "Downloading"; }));

    // A second, small download finishes and shows up as a file.
    manager.addDownloadTask("Show T1E2.mp4", host.url("/small.mp4"), DownloadsViewController::downloadsFolder());
    // The small file finishes and is listed in section 1 while the slow one still fills section 0.
    ASSERT_TRUE(waitUntil([&] { return listed(*screen) == std::vector<std::string>{"Show T1E2.mp4"}; }));
    ASSERT_TRUE(waitUntil([&] { return table.numberOfRowsInSection(1) == 1 && table.numberOfRowsInSection(0) == 1; }));
    EXPECT_EQ(header(*screen, 1), "Descargado (1)");
    auto* fileCell = dynamic_cast<DownloadingCell*>(table.cellForRow(ui::IndexPath::forRow(0, 1)));
    ASSERT_NE(fileCell, nullptr);
    // "Serie", because "Show T1E2.mp4" fits the episode pattern.
    EXPECT_EQ(fileCell->typeDownloaded()->text(), "Serie");

    // Remove cancels the running one; its row goes when the manager says so.
    table.touchRow(ui::IndexPath::forRow(0, 0));
    ASSERT_TRUE(sheet()->pressAction("Remove"));
    ASSERT_TRUE(waitUntil([&] { return table.numberOfRowsInSection(0) == 0; }));
    EXPECT_EQ(header(*screen, 0), "En proceso de descarga (0)");
}

// A failed download leads to one HEAD check of its address, carrying its own headers; the redirect
// that check follows gives the address the retry downloads from.
TEST_F(DownloadsScreenTest, AFailedDownloadIsCheckedWithOneHeadRequestAndRetriedFromWhereItAnswered) {
    FakeFileHost host;
    FakeFileHost::File missing;
    // Status 404 is given to /gone2.mp4 and to GET /gone.mp4.
    missing.status = 404;
    host.serve("/gone2.mp4", missing);
    const std::string body = testkit::patternBytes(64 * 1024, 41);
    // The file at its new address, answered with status 200 and the ETag "\"mv\"".
    host.serve("/moved.mp4", {body, "\"mv\"", "", true, std::nullopt, std::chrono::milliseconds(0), 200});
    // The download fails; the check of its source is sent on to where the file is now.
    host.serve("/gone.mp4", missing);
    // Only HEAD on /gone.mp4 is answered with a 302 to /moved.mp4; a GET there still gets 404.
    host.server().route("HEAD", "/gone.mp4", [&](const httplib::Request&, httplib::Response& res) {
        res.status = 302;
        res.set_header("Location", host.url("/moved.mp4"));
    });
    DownloadsViewController* screen = open();
    DownloadManager& manager = Config::shared().downloadManager();
    // X-Stream-Key is checked below on the HEAD check and on the retried GET.
    manager.addDownloadTask("Gone.mp4", host.url("/gone.mp4"), DownloadsViewController::downloadsFolder(),
                            {{"X-Stream-Key", "k3"}});
    // The screen sets errorDown after it sees the failure; the retried file can take up to 20 s to
    // appear.
    ASSERT_TRUE(waitUntil([&] { return screen->errorDown; }));
    ASSERT_TRUE(waitUntil([&] { return fs::exists(DownloadsViewController::downloadsFolder() + "/Gone.mp4"); },
                          std::chrono::seconds(20)));
    EXPECT_TRUE(readFile(DownloadsViewController::downloadsFolder() + "/Gone.mp4") == body);
    // A check is a HEAD to a download's own address (the redirect it followed is part of it).
    auto checks = [&] {
        std::vector<testkit::RecordedRequest> heads;
        for (const auto& request : host.server().requests()) {
            // A HEAD to /moved.mp4 is left out because it is the redirect the check followed, not
            // a second check.
            if (request.method == "HEAD" && request.path != "/moved.mp4") heads.push_back(request);
        }
        return heads;
    };
    auto heads = checks();
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_EQ(heads[0].header("X-Stream-Key"), "k3") << "the check went without the download's own headers";
    auto fetched = host.server().requestsTo("/moved.mp4");
    ASSERT_FALSE(fetched.empty());
    // The last request to /moved.mp4 is a GET carrying the download's header, so the retry fetched
    // from the redirect target with the same headers.
    EXPECT_EQ(fetched.back().method, "GET");
    EXPECT_EQ(fetched.back().header("X-Stream-Key"), "k3");

    // A second failure in the same screen starts no second check.
    manager.addDownloadTask("Gone2.mp4", host.url("/gone2.mp4"), DownloadsViewController::downloadsFolder());
    ASSERT_TRUE(waitUntil([&] {
        return std::any_of(manager.downloadingArray().begin(), manager.downloadingArray().end(),
                           [](const auto& record) { return record->fileName == "Gone2.mp4" && record->status == "Failed"; });
    }));
    // Gives a second check 300 ms to appear before they are counted again.
    testkit::pumpFor(std::chrono::milliseconds(300));
    EXPECT_EQ(checks().size(), 1u);
}

TEST_F(DownloadsScreenTest, VerCastsTheFileThroughTheLocalServerWhichEndsWithTheScreen) {
    const std::string clip = testkit::readFixture("media/clip.mp4");
    writeFile(DownloadsViewController::downloadsFolder() + "/Clip.mp4", clip);
    // The receiver at 127.0.0.3 reaches this machine at 127.0.0.1.
    testkit::FakeCastReceiver receiver("Salón", "127.0.0.3");
    auto& sessions = media::CastContext::sharedInstance().sessionManager();
    // The cast session is connected before the screen opens, so "Ver" takes the cast path.
    sessions.startSession(std::make_shared<const media::CastDevice>(receiver.device()));
    ASSERT_TRUE(waitUntil([&] { return sessions.hasConnectedSession(); }));

    DownloadsViewController* screen = open();
    // The address named to the receiver is the one it reaches this machine on, not the
    // machine's first network address.
    screen->fileServerHost.clear();
    screen->tableView()->touchRow(ui::IndexPath::forRow(0, 1));
    ASSERT_TRUE(sheet()->pressAction("Ver"));
    ASSERT_TRUE(waitUntil([&] { return !receiver.messages(kCast, "QUEUE_LOAD").empty(); }));
    const auto load = receiver.messages(kCast, "QUEUE_LOAD")[0].payload;
    const auto& media = load["items"][0]["media"];
    const std::string address = media["contentId"];
    ASSERT_TRUE(screen->server && screen->server->url());
    EXPECT_EQ(address, *screen->server->url());
    EXPECT_EQ(address.rfind("http://127.0.0.1:" + std::to_string(screen->server->port()) + "/", 0), 0u) << address;
    EXPECT_EQ(media["metadata"]["metadataType"], 2);
    EXPECT_EQ(media["metadata"]["title"], "Clip.mp4");
    EXPECT_EQ(media["contentType"], "video/mp4");
    // The duration is taken from the clip and must be within 0.2 s of 2.0.
    EXPECT_NEAR(media["duration"].get<double>(), 2.0, 0.2);
    EXPECT_EQ(load["items"][0]["preloadTime"], 5.0);
    ASSERT_TRUE(waitUntil([&] {
        return dynamic_cast<media::ExpandedControlsViewController*>(window->topmostViewController()) != nullptr;
    }));

    // What the receiver would ask for, from its own address; another device is turned away.
    const std::uint16_t port = screen->server->port();
    const std::string path = address.substr(address.find('/', 7));
    testkit::RawPeer fromReceiver(port, "127.0.0.3");
    // A request for bytes 0-1023 must get a 206 with those 1024 bytes and a Content-Range that
    // carries the clip's full size.
    ASSERT_TRUE(fromReceiver.send("GET " + path + " HTTP/1.1\r\nHost: x\r\nRange: bytes=0-1023\r\n\r\n"));
    ASSERT_TRUE(fromReceiver.waitFor(clip.substr(0, 1024), std::chrono::seconds(5))) << fromReceiver.received().substr(0, 300);
    EXPECT_EQ(fromReceiver.received().rfind("HTTP/1.1 206 Partial Content\r\n", 0), 0u);
    EXPECT_NE(fromReceiver.received().find("Content-Range: bytes 0-1023/" + std::to_string(clip.size()) + "\r\n"),
              std::string::npos);
    testkit::RawPeer fromElsewhere(port, "127.0.0.2");
    fromElsewhere.send("GET " + path + " HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_TRUE(fromElsewhere.waitForEnd(std::chrono::seconds(2)));
    EXPECT_EQ(fromElsewhere.received(), "");

    // Destroying the window ends the screen and, with it, the server, so a later GET on that port
    // must fail.
    window.reset();
    testkit::pumpFor(std::chrono::milliseconds(50));
    EXPECT_FALSE(httplib::Client("127.0.0.1", port).Get(path.c_str()));
}

TEST_F(DownloadsScreenTest, VerWithoutCastPlaysTheFileHereAndStartsNoServer) {
    // No picture and no sound are needed to see the time run.
    setenv("TREVANTO_PLAYER_VO", "null", 1);
    setenv("TREVANTO_PLAYER_AO", "null", 1);
    // A name that an address must escape.
    writeFile(DownloadsViewController::downloadsFolder() + "/Clip #1 100%.mp4", testkit::readFixture("media/clip.mp4"));
    DownloadsViewController* screen = open();
    screen->tableView()->touchRow(ui::IndexPath::forRow(0, 1));
    ASSERT_TRUE(sheet()->pressAction("Ver"));
    ASSERT_TRUE(waitUntil([&] {
        return dynamic_cast<media::PlayerViewController*>(window->topmostViewController()) != nullptr;
    }));
    auto* player = dynamic_cast<media::PlayerViewController*>(window->topmostViewController())->player();
    ASSERT_NE(player, nullptr);
    // Waits up to 30 s for the player to pass 0.2 s or to fail; the two checks below tell which of
    // the two happened.
    EXPECT_TRUE(waitUntil([&] { return player->currentTime() > 0.2 || player->status() == media::Player::Status::failed; },
                          std::chrono::seconds(30)));
    EXPECT_NE(player->status(), media::Player::Status::failed) << player->error();
    EXPECT_GT(player->currentTime(), 0.2);
    // Playing on this device must not start the local file server.
    EXPECT_EQ(screen->server, nullptr);
    // The player is closed before the variables are unset.
    player->close();
    unsetenv("TREVANTO_PLAYER_VO");
    unsetenv("TREVANTO_PLAYER_AO");
}

TEST_F(DownloadsScreenTest, AFileServerThatCannotStartEndsWithTheErrorAlertAndLoadsNothing) {
    writeFile(DownloadsViewController::downloadsFolder() + "/Clip.mp4", testkit::readFixture("media/clip.mp4"));
    QTcpServer taken;  // the server's port is someone else's
    // Listening on port 0 lets the system pick the port, which the screen is then told to use.
    ASSERT_TRUE(taken.listen(QHostAddress::AnyIPv4, 0));
    testkit::FakeCastReceiver receiver("Salón");
    auto& sessions = media::CastContext::sharedInstance().sessionManager();
    sessions.startSession(std::make_shared<const media::CastDevice>(receiver.device()));
    ASSERT_TRUE(waitUntil([&] { return sessions.hasConnectedSession(); }));

    DownloadsViewController* screen = open();
    // Pointing the screen's server at the taken port makes it fail to start.
    screen->fileServerPort = taken.serverPort();
    screen->tableView()->touchRow(ui::IndexPath::forRow(0, 1));
    ASSERT_TRUE(sheet()->pressAction("Ver"));
    ASSERT_TRUE(waitUntil([&] { return !ui::AlertView::visibleAlerts().empty(); }));
    auto alert = ui::AlertView::visibleAlerts().back();
    EXPECT_EQ(alert->title(), "Error");
    // A 300 ms pause shows that no QUEUE_LOAD is sent after the error, not merely that none was
    // sent before it.
    testkit::pumpFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(receiver.messages(kCast, "QUEUE_LOAD").empty());
    EXPECT_FALSE(screen->server && screen->server->isRunning());
    alert->hideView();
}

// Checks that swipe and sheet actions act on the file or download they were offered for, even
// after rows have moved.
TEST_F(DownloadsScreenTest, SwipeAndSheetActionsFindTheirRowAgainWhenTheListChanged) {
    for (const char* name : {"A.mp4", "B.mp4", "C.mp4"}) writeFile(DownloadsViewController::downloadsFolder() + "/" + name, "x");
    DownloadsViewController* screen = open();
    ui::TableView& table = *screen->tableView();

    // "Borrar" offered for the second file; the first goes away before it is pressed.
    ASSERT_EQ(screen->downloadedFilesArray.size(), 3u);
    // Both paths are taken before the list changes, so the checks can follow each file.
    const std::string first = screen->downloadedFilesArray[0].path;
    const std::string second = screen->downloadedFilesArray[1].path;
    // The action is built for row 1, the second file, before the first file goes away.
    auto swipe = screen->trailingSwipeActionsConfigurationForRowAt(table, ui::IndexPath::forRow(1, 1));
    ASSERT_TRUE(swipe && swipe->actions.size() == 1);
    fs::remove(first);
    // The notification reloads the list from disk: two files remain, and the second file now sits
    // at row 0.
    screen->downloadFinishedNotification();
    ASSERT_EQ(screen->downloadedFilesArray.size(), 2u);
    // Calling the handler directly must delete the file it was offered for, not whichever file now
    // sits at row 1.
    swipe->actions[0].handler(swipe->actions[0], nullptr, {});
    EXPECT_FALSE(fs::exists(second)) << "the file the action was offered for is still there";
    EXPECT_EQ(screen->downloadedFilesArray.size(), 1u);
    for (const auto& file : screen->downloadedFilesArray) EXPECT_TRUE(fs::exists(file.path)) << file.name;

    // Two paused downloads; the sheet of the second is up when the first is cancelled.
    FakeFileHost host;
    FakeFileHost::File slow;
    slow.body = testkit::patternBytes(4 * 1024 * 1024);
    slow.chunkDelay = std::chrono::milliseconds(40);
    host.serve("/slow.mp4", slow);
    DownloadManager& manager = Config::shared().downloadManager();
    for (const char* name : {"One.mp4", "Two.mp4"}) {
        manager.addDownloadTask(name, host.url("/slow.mp4"), DownloadsViewController::downloadsFolder());
        // The index of the record just added; the loop waits for it to run, then to be paused.
        const auto index = static_cast<std::int64_t>(manager.downloadingArray().size() - 1);
        ASSERT_TRUE(waitUntil([&] { return manager.downloadingArray()[static_cast<std::size_t>(index)]->status == "Downloading"; }));
        manager.pauseDownloadTaskAtIndex(index);
        ASSERT_TRUE(waitUntil([&] { return manager.downloadingArray()[static_cast<std::size_t>(index)]->status == "Paused"; }));
    }
    // Finds records by name, because indexes shift when a download is cancelled.
    auto named = [&](const std::string& name) -> std::shared_ptr<DownloadModel> {
        for (const auto& record : manager.downloadingArray())
            if (record->fileName == name) return record;
        return nullptr;
    };

    table.touchRow(ui::IndexPath::forRow(1, 0));  // "Two.mp4"
    ASSERT_EQ(sheetTitles(), (std::vector<std::string>{"Iniciar", "Borrar", "Cancelar"}));
    // Cancelling One while Two's sheet is open moves Two to index 0.
    manager.cancelTaskAtIndex(0);
    ASSERT_TRUE(waitUntil([&] { return manager.downloadingArray().size() == 1; }));
    // "Iniciar" must start Two, now at index 0, not the row index the sheet was opened on.
    ASSERT_TRUE(sheet()->pressAction("Iniciar"));
    ASSERT_TRUE(waitUntil([&] { return named("Two.mp4") && named("Two.mp4")->status == "Downloading"; }));

    // A sheet whose download went meanwhile touches no other one.
    manager.addDownloadTask("Three.mp4", host.url("/slow.mp4"), DownloadsViewController::downloadsFolder());
    ASSERT_TRUE(waitUntil([&] { return manager.downloadingArray().size() == 2; }));
    table.touchRow(ui::IndexPath::forRow(0, 0));  // "Two.mp4", running
    ASSERT_EQ(sheetTitles(), (std::vector<std::string>{"Pause", "Remove", "Cancel"}));
    // Cancelling Two while its sheet is open; "Remove" must then touch nothing and leave Three
    // running.
    manager.cancelTaskAtIndex(0);
    ASSERT_TRUE(waitUntil([&] { return manager.downloadingArray().size() == 1; }));
    ASSERT_TRUE(sheet()->pressAction("Remove"));
    testkit::pumpFor(std::chrono::milliseconds(300));
    ASSERT_EQ(manager.downloadingArray().size(), 1u);
    // Three is the only record left, so the stale "Remove" changed nothing.
    EXPECT_EQ(manager.downloadingArray()[0]->fileName, "Three.mp4");
    manager.cancelTaskAtIndex(0);  // while its host still answers
    ASSERT_TRUE(waitUntil([&] { return manager.downloadingArray().empty(); }));
}
