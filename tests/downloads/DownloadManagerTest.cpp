/*
 * Exercises DownloadManager end to end against a FakeFileHost: adding, pausing, resuming, retrying
 * and cancelling downloads, and what the record list holds around each step. ManagerTest builds a
 * manager over a session folder inside a TempFolder. open() discards it and builds another over
 * the same folder, which plays the application's next start, so tests can check what survives a
 * restart. Events go to a shared ManagerRecorder and are awaited with waitFor. served and
 * servedCut set how the host answers: in full, slowed per chunk, or cut after a byte count.
 */
#include "EventLoop.h"
#include "FakeFileHost.h"
#include "ManagerRecorder.h"
#include "SessionRecorder.h"
#include "SmallFileSystem.h"
#include "downloads/engine/DownloadManager.h"
#include "downloads/engine/DownloadUtility.h"
#include "downloads/engine/TaskDescription.h"
#include "platform/foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <QLoggingCategory>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <thread>

using testkit::FakeFileHost;
using testkit::patternBytes;
using Event = DownloadManagerDelegate::Event;

namespace {

// Builds a host reply with the fixed ETag "\"m1\"" that the If-Range check later expects. A delay
// per chunk slows the transfer enough to pause it or delete folders mid-way.
FakeFileHost::File served(std::string body, std::chrono::milliseconds delay = std::chrono::milliseconds(0)) {
    FakeFileHost::File file;
    file.body = std::move(body);
    file.etag = "\"m1\"";
    file.chunkDelay = delay;
    return file;
}

// The same, the connection closed after `dropAfter` bytes of the body.
FakeFileHost::File servedCut(std::string body, std::size_t dropAfter) {
    auto file = served(std::move(body));
    file.dropAfter = dropAfter;
    return file;
}

// One manager over a session in a private folder, with a recording receiver.
struct ManagerTest : ::testing::Test {
    TempFolder folder;
    FakeFileHost host;
    // Shared by every manager open() creates, so events recorded before a restart stay visible
    // after it unless cleared.
    std::shared_ptr<ManagerRecorder> recorder = std::make_shared<ManagerRecorder>();
    std::shared_ptr<DownloadManager> manager;
    // Counts calls of the background-events completion handler handed to each manager.
    int handlerCalls = 0;

    void SetUp() override { open(); }

    // A manager as the next start of the application makes it, over the same session folder.
    void open() {
        // Dropping the old manager first means the fixture never holds two managers over the same
        // session folder at once.
        manager.reset();
        manager = DownloadManager::create("com.test.downloads", recorder,
                                          net::BackgroundSessionConfiguration{"com.test.downloads", folder / "session"},
                                          [this] { ++handlerCalls; });
    }
    std::string downloads() const { return folder / "My Downloads"; }
    // Waits up to 20 seconds for at least count events of that name. Progress counts vary, so
    // callers ask for a minimum, not an exact number.
    bool waitFor(const std::string& event, std::size_t count = 1) {
        return testkit::waitUntil([&] { return recorder->of(event).size() >= count; }, std::chrono::seconds(20));
    }
    // A reference into the current manager's list. Read it again after open(), because the old
    // list goes with the old manager.
    const DownloadRecords& list() const { return manager->downloadingArray(); }
};

}  // namespace

TEST_F(ManagerTest, AddedDownloadEndsInItsFolderAndLeavesTheList) {
    const std::string body = patternBytes(900 * 1024, 11);
    host.serve("/m.mp4", served(body));
    ASSERT_FALSE(std::filesystem::exists(downloads()));
    // The header pair travels with the task; the host's request log is checked for it below.
    manager->addDownloadTask("Movie.mp4", host.url("/m.mp4"), downloads(), {{"Referer", "https://host.example/"}});

    // Started at once, on the caller's thread, with the record listed last.
    ASSERT_EQ(recorder->names(), std::vector<std::string>{"started"});
    auto started = recorder->of("started")[0];
    EXPECT_EQ(started.index, 0);
    EXPECT_TRUE(started.onMain);
    ASSERT_EQ(list().size(), 1u);
    auto record = list()[0];
    EXPECT_EQ(record, started.record);
    EXPECT_EQ(record->status, "Downloading");
    EXPECT_EQ(record->fileURL, host.url("/m.mp4"));
    EXPECT_TRUE(record->startTime);
    // The task description joins name, address and folder with commas, which makes a comma in the
    // title the hard case tested next.
    EXPECT_EQ(record->task->taskDescription(), "Movie.mp4," + host.url("/m.mp4") + "," + downloads());
    EXPECT_TRUE(std::filesystem::is_directory(downloads())) << "the folder is made before the task is added";

    ASSERT_TRUE(waitFor("finished"));
    auto finished = recorder->of("finished")[0];
    EXPECT_EQ(finished.record, record);
    EXPECT_EQ(finished.index, 0);
    EXPECT_TRUE(finished.onMain);
    EXPECT_TRUE(list().empty());
    // EXPECT_TRUE on the comparison keeps the large bodies out of a failure message, which
    // EXPECT_EQ would print.
    EXPECT_TRUE(readFile(downloads() + "/Movie.mp4") == body);
    EXPECT_EQ(host.server().requestsTo("/m.mp4")[0].header("Referer"), "https://host.example/");

    auto progress = recorder->of("progress");
    ASSERT_FALSE(progress.empty());
    for (const auto& p : progress) EXPECT_TRUE(p.onMain);
    EXPECT_FLOAT_EQ(record->progress, 1.0f);
    ASSERT_TRUE(record->file && record->downloadedFile && record->speed);
    // 900 * 1024 bytes read as 900 KB, so these sizes count in units of 1024 bytes.
    EXPECT_EQ(record->file->unit, "KB");
    EXPECT_FLOAT_EQ(record->file->size, 900.0f);
    EXPECT_FLOAT_EQ(record->downloadedFile->size, 900.0f);
    EXPECT_TRUE(testkit::waitUntil([&] { return handlerCalls > 0; })) << "the background-events handler was not called";
}

TEST_F(ManagerTest, ATitleWithCommaAndSlashIsSavedUnderASafeNameAndRestoresWhole) {
    const std::string body = patternBytes(1024 * 1024, 12);
    host.serve("/s.mp4", served(body, std::chrono::milliseconds(10)));
    // The title holds both the description's comma separator and a path separator.
    const std::string title = "AC/DC, en vivo T1E2.mp4";
    manager->addDownloadTask(title, host.url("/s.mp4"), downloads());
    ASSERT_TRUE(waitFor("progress"));
    // Pausing after the first progress leaves a partial task for the next start to restore.
    manager->pauseDownloadTaskAtIndex(0);

    open();  // the next start
    ASSERT_EQ(list().size(), 1u);
    // The whole title comes back, comma included.
    EXPECT_EQ(list()[0]->fileName, title);
    EXPECT_EQ(list()[0]->fileURL, host.url("/s.mp4"));
    EXPECT_EQ(list()[0]->destinationPath, downloads());
    EXPECT_EQ(list()[0]->status, "Paused");
    EXPECT_EQ(recorder->names(), (std::vector<std::string>{"started", "paused"})) << "the restore sends no event";

    // The same body without the delay lets the resumed download finish quickly.
    host.serve("/s.mp4", served(body));
    recorder->clear();
    manager->resumeDownloadTaskAtIndex(0);
    ASSERT_TRUE(waitFor("finished"));
    // On disk the slash became a hyphen, "AC/DC, ..." saved as "AC-DC, ...", and the folder holds
    // only that file.
    EXPECT_TRUE(readFile(downloads() + "/AC-DC, en vivo T1E2.mp4") == body);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(downloads()), {}), 1);
}

TEST_F(ManagerTest, ANameClashMovesTheFileToAFreeName) {
    std::filesystem::create_directories(downloads());
    // An existing file of the same name must stay untouched.
    std::ofstream(downloads() + "/Movie.mp4") << "the earlier download";
    const std::string body = patternBytes(64 * 1024, 13);
    host.serve("/m.mp4", served(body));
    manager->addDownloadTask("Movie.mp4", host.url("/m.mp4"), downloads());
    ASSERT_TRUE(waitFor("finished"));
    EXPECT_EQ(readFile(downloads() + "/Movie.mp4"), "the earlier download");
    // The new file gets "(1)" before the extension, and the clash is not reported as a failure.
    EXPECT_TRUE(readFile(downloads() + "/Movie(1).mp4") == body);
    EXPECT_TRUE(recorder->of("failed").empty());
}

TEST_F(ManagerTest, PauseResumeRetryAndCancelFollowTheRecordsStatus) {
    host.serve("/slow.mp4", served(patternBytes(1024 * 1024, 14), std::chrono::milliseconds(20)));
    manager->addDownloadTask("Slow.mp4", host.url("/slow.mp4"), downloads());
    auto record = list()[0];
    ASSERT_TRUE(waitFor("progress"));
    // The start time set by the add, compared below with the times set by pause and retry.
    const auto addedAt = *record->startTime;

    recorder->clear();
    manager->pauseDownloadTaskAtIndex(0);
    EXPECT_EQ(record->status, "Paused");
    // Pausing restarts the clock, so startTime moves past the add time.
    EXPECT_GT(*record->startTime, addedAt);
    EXPECT_EQ(record->task->state(), net::DownloadTaskState::suspended);
    const auto pausedAt = *record->startTime;
    manager->pauseDownloadTaskAtIndex(0);  // already paused: nothing
    manager->resumeDownloadTaskAtIndex(0);
    EXPECT_EQ(record->status, "Downloading");
    EXPECT_EQ(*record->startTime, pausedAt) << "resuming keeps the start time";
    manager->resumeDownloadTaskAtIndex(0);  // already downloading: nothing
    manager->retryDownloadTaskAtIndex(0);   // already downloading: nothing
    EXPECT_EQ(*record->startTime, pausedAt);
    // Only the real state changes produced events; the repeated calls produced none.
    EXPECT_EQ(recorder->names(), (std::vector<std::string>{"paused", "resumed"}));
    EXPECT_EQ(recorder->of("paused")[0].index, 0);

    manager->pauseDownloadTaskAtIndex(0);
    manager->retryDownloadTaskAtIndex(0);
    EXPECT_EQ(record->status, "Downloading");
    EXPECT_GT(*record->startTime, pausedAt) << "retrying sets the start time";
    EXPECT_EQ(recorder->names(), (std::vector<std::string>{"paused", "resumed", "paused"})) << "retry sends no event";

    // Indexes outside the list do nothing.
    for (std::int64_t index : {-1L, 1L, 99L}) {
        manager->pauseDownloadTaskAtIndex(index);
        manager->resumeDownloadTaskAtIndex(index);
        manager->retryDownloadTaskAtIndex(index);
        manager->cancelTaskAtIndex(index);
    }
    // These are still only the paused, resumed and paused events from above.
    EXPECT_EQ(recorder->names().size(), 3u);

    manager->cancelTaskAtIndex(0);
    EXPECT_EQ(list().size(), 1u) << "the record stays until the session reports the cancellation";
    ASSERT_TRUE(waitFor("canceled"));
    EXPECT_EQ(recorder->of("canceled")[0].record, record);
    EXPECT_EQ(recorder->of("canceled")[0].index, 0);
    EXPECT_TRUE(list().empty());
    // The partial bytes never reach the destination folder.
    EXPECT_FALSE(std::filesystem::exists(downloads() + "/Slow.mp4"));
}

// Bytes under way when a download is paused are reported after the pause, which restarted the
// clock of the speed: they update the sizes and the progress, not the speed or the time left.
TEST_F(ManagerTest, AReportThatComesAfterThePauseKeepsTheSpeedAndTimeLeft) {
    const std::int64_t size = 1024 * 1024;
    host.serve("/slow.mp4", served(patternBytes(size, 15), std::chrono::milliseconds(20)));
    manager->addDownloadTask("Slow.mp4", host.url("/slow.mp4"), downloads());
    auto record = list()[0];
    // Two progress reports make sure a speed and a time left were measured before the pause.
    ASSERT_TRUE(waitFor("progress", 2));
    manager->pauseDownloadTaskAtIndex(0);
    testkit::pumpFor(std::chrono::milliseconds(100));  // the session's own late reports
    ASSERT_TRUE(record->speed && record->remainingTime);
    const DownloadSpeed speed = *record->speed;
    const DownloadRemainingTime left = *record->remainingTime;

    recorder->clear();
    // A report injected directly, as the session would send it: 16 KB just written and 512 KB in
    // all out of 1 MB, so 512 KB downloaded.
    manager->didWriteData(record->task, 16 * 1024, 512 * 1024, size);
    ASSERT_TRUE(waitFor("progress"));
    EXPECT_EQ(record->downloadedFile->size, 512.0f);
    EXPECT_EQ(record->downloadedFile->unit, "KB");
    // Speed and time left stay as measured before the pause, because the pause reset the speed
    // clock.
    EXPECT_EQ(record->speed->speed, speed.speed);
    EXPECT_EQ(record->speed->unit, speed.unit);
    EXPECT_EQ(record->remainingTime->hours, left.hours);
    EXPECT_EQ(record->remainingTime->minutes, left.minutes);
    EXPECT_EQ(record->remainingTime->seconds, left.seconds);

    // Running again, a report measures the speed anew.
    manager->resumeDownloadTaskAtIndex(0);
    recorder->clear();
    // The same kind of report, now at 600 KB while running, yields a new speed.
    manager->didWriteData(record->task, 16 * 1024, 600 * 1024, size);
    ASSERT_TRUE(waitFor("progress"));
    EXPECT_NE(record->speed->speed, speed.speed);

    // Cancelling stops the slow transfer before the fixture is torn down.
    manager->cancelTaskAtIndex(0);
    ASSERT_TRUE(waitFor("canceled"));
}

TEST_F(ManagerTest, ADroppedConnectionFailsTheRecordAndTheNextStartResumesItWithARange) {
    const std::string body = patternBytes(700 * 1024, 15);
    // The connection closes after 300 * 1024 = 307200 bytes, the offset the later Range header
    // resumes from.
    host.serve("/d.mp4", servedCut(body, 300 * 1024));
    manager->addDownloadTask("Drop.mp4", host.url("/d.mp4"), downloads(), {{"X-Stream-Key", "k1"}});
    ASSERT_TRUE(waitFor("failed"));
    auto failed = recorder->of("failed")[0];
    EXPECT_TRUE(failed.onMain);
    // A cut connection arrives as networkConnectionLost, and the record already reads Failed when
    // the event is delivered.
    EXPECT_EQ(failed.error->code, net::download_error::networkConnectionLost);
    EXPECT_EQ(failed.status, "Failed");
    ASSERT_EQ(list().size(), 1u);
    EXPECT_EQ(list()[0]->status, "Failed");
    EXPECT_EQ(list()[0]->task->state(), net::DownloadTaskState::suspended) << "the replacement has not run";
    EXPECT_TRUE(recorder->of("finished").empty());

    open();  // as after a restart, over the same journal
    ASSERT_EQ(list().size(), 1u);
    EXPECT_EQ(list()[0]->fileName, "Drop.mp4");
    // After the restart, the failed record is restored as Paused.
    EXPECT_EQ(list()[0]->status, "Paused");
    host.serve("/d.mp4", served(body));
    // Clearing the request log leaves only the retry's request to inspect.
    host.server().clearRequests();
    manager->retryDownloadTaskAtIndex(0);
    ASSERT_TRUE(waitFor("finished"));
    EXPECT_TRUE(readFile(downloads() + "/Drop.mp4") == body) << "the resumed file is not byte-identical";
    auto requests = host.server().requestsTo("/d.mp4");
    ASSERT_EQ(requests.size(), 1u);
    // 307200 is the 300 KB kept from the cut transfer, so only the rest is fetched.
    EXPECT_EQ(requests[0].header("Range"), "bytes=307200-");
    EXPECT_EQ(requests[0].header("X-Stream-Key"), "k1") << "the stream's headers were not kept with the task";
}

TEST_F(ManagerTest, DownloadsRunningAtQuitGoOnAtTheNextStartAndAPausedOneStaysPaused) {
    const std::size_t cut = 200 * 1024;
    const std::vector<std::string> names{"Hola, mundo.mp4", "B.mp4", "C.mp4"};
    const std::vector<std::string> paths{"/a.mp4", "/b.mp4", "/c.mp4"};
    std::vector<std::string> bodies;
    for (unsigned i = 0; i < 3; ++i) {
        bodies.push_back(patternBytes(700 * 1024, 31 + i));
        auto held = served(bodies[i]);
        // holdAfter keeps each reply waiting after 200 KB, so every task sits at the same known
        // offset when the manager goes.
        held.holdAfter = cut;
        host.serve(paths[i], held);
        manager->addDownloadTask(names[i], host.url(paths[i]), downloads());
    }
    // All three having received exactly the cut makes the Range offsets predictable.
    ASSERT_TRUE(testkit::waitUntil([&] {
        return std::all_of(list().begin(), list().end(), [&](const auto& record) {
            return record->task->countOfBytesReceived() == static_cast<std::int64_t>(cut);
        });
    }));
    manager->pauseDownloadTaskAtIndex(2);
    // Releasing the manager plays the application quitting; the session folder stays.
    manager.reset();  // the application quits
    for (unsigned i = 0; i < 3; ++i) host.serve(paths[i], served(bodies[i]));
    host.server().clearRequests();
    recorder->clear();

    open();
    ASSERT_EQ(list().size(), 3u);
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_EQ(list()[i]->fileName, names[i]);
        // The two running downloads come back as Downloading and go on by themselves, while the
        // paused third stays Paused.
        EXPECT_EQ(list()[i]->status, i < 2 ? "Downloading" : "Paused");
    }
    ASSERT_TRUE(waitFor("finished", 2));
    for (unsigned i = 0; i < 2; ++i) {
        EXPECT_TRUE(readFile(downloads() + "/" + names[i]) == bodies[i]) << names[i];
        auto requests = host.server().requestsTo(paths[i]);
        ASSERT_EQ(requests.size(), 1u);
        // Each resumes from 204800, the 200 KB received before the quit.
        EXPECT_EQ(requests[0].header("Range"), "bytes=" + std::to_string(cut) + "-");
    }
    // Extra time so that a wrong start of the paused download would show up as a request for
    // /c.mp4.
    testkit::pumpFor(std::chrono::milliseconds(200));
    ASSERT_EQ(list().size(), 1u);
    EXPECT_EQ(list()[0]->status, "Paused");
    EXPECT_EQ(list()[0]->task->state(), net::DownloadTaskState::suspended);
    EXPECT_TRUE(host.server().requestsTo("/c.mp4").empty());
    EXPECT_FALSE(std::filesystem::exists(downloads() + "/C.mp4"));
}

// The user cancels just as the transfer fails: the session has ended the task, and its report
// has not reached the list yet. The cancel still wins: the row goes, with its partial file.
TEST_F(ManagerTest, ACancelMadeWhileTheFailureIsOnItsWayRemovesTheRow) {
    // Kept so that the same cut reply can be served again in the second half.
    const auto file = servedCut(patternBytes(600 * 1024, 38), 200 * 1024);
    host.serve("/cut.mp4", file);
    manager->addDownloadTask("Cut.mp4", host.url("/cut.mp4"), downloads());
    ASSERT_EQ(list().size(), 1u);
    auto task = list()[0]->task;
    // No events are handled meanwhile: the failure stays queued for the main thread.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Sleeping instead of pumping leaves the main thread's queue unhandled. The session has
    // completed the task while the list still shows it running.
    while (task->state() != net::DownloadTaskState::completed && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(task->state(), net::DownloadTaskState::completed);
    manager->cancelTaskAtIndex(0);
    ASSERT_TRUE(waitFor("canceled"));
    EXPECT_TRUE(list().empty());
    // The queued failure, handled after the cancel, sends no failed event.
    EXPECT_TRUE(recorder->of("failed").empty());
    testkit::pumpFor(std::chrono::milliseconds(200));
    // No .part file may remain in the session folder after the cancel.
    for (const auto& item : std::filesystem::directory_iterator(folder / "session"))
        EXPECT_NE(item.path().extension(), ".part") << "the cancelled download's bytes were kept";

    // A cancel of a row already shown as failed ends it too.
    host.serve("/cut.mp4", file);
    manager->addDownloadTask("Cut.mp4", host.url("/cut.mp4"), downloads());
    ASSERT_TRUE(waitFor("failed"));
    manager->cancelTaskAtIndex(0);
    // The count is 2 because the first half's canceled event is still recorded.
    ASSERT_TRUE(waitFor("canceled", 2));
    EXPECT_TRUE(list().empty());
}

TEST_F(ManagerTest, ARetryAfterTheAddressChangedFetchesTheRestFromTheNewAddress) {
    const std::string body = patternBytes(600 * 1024, 34);
    host.serve("/old.mp4", servedCut(body, 250 * 1024));
    manager->addDownloadTask("Moved.mp4", host.url("/old.mp4"), downloads(), {{"X-Stream-Key", "k2"}});
    ASSERT_TRUE(waitFor("failed"));
    host.serve("/new.mp4", served(body));
    // Changing the record's address before the retry sends the resumed request to the new address.
    list()[0]->fileURL = host.url("/new.mp4");  // what the downloads screen's check found
    manager->retryDownloadTaskAtIndex(0);
    ASSERT_TRUE(waitFor("finished"));
    EXPECT_TRUE(readFile(downloads() + "/Moved.mp4") == body);
    EXPECT_EQ(host.server().requestsTo("/old.mp4").size(), 1u);
    auto requests = host.server().requestsTo("/new.mp4");
    ASSERT_EQ(requests.size(), 1u);
    // The retry asks for the rest from 256000, the 250 KB already received. If-Range carries the
    // ETag "\"m1\"" from the first reply.
    EXPECT_EQ(requests[0].header("Range"), "bytes=" + std::to_string(250 * 1024) + "-");
    EXPECT_EQ(requests[0].header("If-Range"), "\"m1\"");
    EXPECT_EQ(requests[0].header("X-Stream-Key"), "k2");
}

// The destination on a small file system of its own (a tmpfs: the test mounts it, which needs
// root, as CI has), the partial files on another: the copy runs out of space.
TEST_F(ManagerTest, AFullFileSystemLeavesNoFileUnderTheFinalNameAndTheRetryOnlyMovesTheFile) {
    const std::string small = folder / "small";
    // 256k of room against a 1 MB body, so the copy into the destination cannot complete.
    testkit::SmallFileSystem smallFileSystem(small, "256k");
    if (!smallFileSystem.mounted()) GTEST_SKIP() << "cannot mount a small file system here: " << smallFileSystem.why();
    const std::string destination = small + "/My Downloads";
    const std::string body = patternBytes(1024 * 1024, 35);
    host.serve("/big.mp4", served(body));
    manager->addDownloadTask("Big.mp4", host.url("/big.mp4"), destination);
    ASSERT_TRUE(waitFor("failed"));
    testkit::pumpFor(std::chrono::milliseconds(200));
    auto failed = recorder->of("failed")[0];
    // The failure carries the system's out-of-space message.
    EXPECT_EQ(failed.error->description, "No space left on device");
    EXPECT_TRUE(recorder->of("finished").empty());
    EXPECT_TRUE(std::filesystem::is_empty(destination)) << "a partial file or a temporary copy was left in the folder";
    ASSERT_EQ(list().size(), 1u);
    EXPECT_EQ(list()[0]->status, "Failed");

    // With 4m of room, the kept download now fits.
    ASSERT_TRUE(smallFileSystem.resize("4m")) << smallFileSystem.why();
    host.server().clearRequests();
    manager->retryDownloadTaskAtIndex(0);
    ASSERT_TRUE(waitFor("finished"));
    EXPECT_TRUE(readFile(destination + "/Big.mp4") == body);
    // No request at all means the retry only moved the file already fetched.
    EXPECT_TRUE(host.server().requestsTo("/big.mp4").empty()) << "the whole file was fetched again";
}

TEST_F(ManagerTest, ADamagedJournalIsAnnouncedOnceToTheUser) {
    std::vector<std::string> notices;
    auto token = NotificationCenter::defaultCenter().addObserver(DownloadManager::JournalRecoveredNotif,
                                                                  [&](const std::any& object) {
                                                                      notices.push_back(std::any_cast<std::string>(object));
                                                                  });
    // The manager is dropped before the journal is overwritten with patterned bytes, so no live
    // manager touches the damaged file.
    manager.reset();
    std::ofstream(folder / "session/journal.sqlite", std::ios::binary | std::ios::trunc) << patternBytes(4096, 36);
    open();
    // Opening twice checks that the damage is announced only once.
    open();
    NotificationCenter::defaultCenter().removeObserver(token);
    ASSERT_EQ(notices.size(), 1u);
    // The notice's string names the session folder.
    EXPECT_NE(notices[0].find(folder / "session"), std::string::npos);
}

TEST_F(ManagerTest, AMissingFolderGoesToTheReceiverWhileTheFileExists) {
    host.serve("/m.mp4", served(patternBytes(200 * 1024, 17), std::chrono::milliseconds(5)));
    const std::string fallback = folder / "Default folder";
    // takeFile makes the recorder act like a screen that moves the file into a fallback folder
    // when the destination is missing.
    recorder->takeFile = [&](const std::shared_ptr<DownloadModel>& record, const std::string& location) {
        std::filesystem::create_directories(fallback);
        std::filesystem::rename(location, fallback + "/" + *record->fileName);
    };
    manager->addDownloadTask("Movie.mp4", host.url("/m.mp4"), downloads());
    // The folder is removed while the slowed body is still arriving.
    std::filesystem::remove_all(downloads());
    ASSERT_TRUE(waitFor("finished"));
    auto noFolder = recorder->of("noFolder");
    ASSERT_EQ(noFolder.size(), 1u);
    EXPECT_FALSE(noFolder[0].onMain) << "the missing-folder event runs on the session's thread";
    // locationExisted shows the file was still at the reported location when the event ran.
    EXPECT_TRUE(noFolder[0].locationExisted);
    EXPECT_EQ(noFolder[0].index, 0);
    EXPECT_TRUE(std::filesystem::exists(fallback + "/Movie.mp4"));
    // The destination was not made again, since the receiver took the file.
    EXPECT_FALSE(std::filesystem::exists(downloads()));
}

TEST_F(ManagerTest, AFileNobodyTakesIsKeptAndAFileThatCannotBeMovedIsNotAnnouncedFinished) {
    // A receiver without the missing-folder event: the folder is made again and the file kept.
    recorder->implemented.erase(Event::destinationDoesNotExist);
    host.serve("/a.mp4", served(patternBytes(100 * 1024, 18), std::chrono::milliseconds(5)));
    manager->addDownloadTask("Kept.mp4", host.url("/a.mp4"), downloads());
    std::filesystem::remove_all(downloads());
    ASSERT_TRUE(waitFor("finished"));
    // Without the event, the destination is made again and the file lands in it, with no failure.
    EXPECT_TRUE(std::filesystem::exists(downloads() + "/Kept.mp4"));
    EXPECT_TRUE(recorder->of("failed").empty());

    // A destination that is a file, not a folder: the move fails.
    const std::string notAFolder = folder / "not-a-folder";
    // A regular file sits at the destination path, so the move into it fails.
    std::ofstream(notAFolder) << "x";
    recorder->clear();
    host.serve("/b.mp4", served(patternBytes(100 * 1024, 19)));
    manager->addDownloadTask("Lost.mp4", host.url("/b.mp4"), notAFolder);
    ASSERT_TRUE(waitFor("failed"));
    testkit::pumpFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(recorder->of("finished").empty()) << "a file that was not moved was announced finished";
    ASSERT_EQ(list().size(), 1u);
    EXPECT_EQ(list()[0]->status, "Failed");
    EXPECT_EQ(list()[0]->fileName, "Lost.mp4");
    // The failure's domain is "FileManager", from the file system side rather than the network.
    EXPECT_EQ(recorder->of("failed")[0].error->domain, "FileManager");
}

// A console that takes its time: standard error is a full pipe, read only after a while, so
// the first line written waits (debug lines switched on meanwhile).
struct SlowConsole {
    explicit SlowConsole(std::chrono::milliseconds wait) {
        // Switches the debug category on for this object's lifetime; the destructor switches it
        // off again.
        QLoggingCategory::setFilterRules("trevanto.debug=true");
        int fds[2];
        // If the pipe cannot be made, nothing is redirected and saved stays -1, which the
        // destructor checks.
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
        const char byte = 0;
        // Non-blocking one-byte writes until the pipe refuses one fill its buffer completely.
        while (::write(fds[1], &byte, 1) == 1) {
        }
        ::fcntl(fds[1], F_SETFL, 0);
        // The real standard error is kept for the destructor. Once descriptor 2 points at the
        // full, blocking pipe, any write to it waits until the reader drains it.
        saved = ::dup(2);
        ::dup2(fds[1], 2);
        ::close(fds[1]);
        // The reader sleeps for wait before draining, which sets how long a blocked write stalls.
        // It ends at end of file.
        reader = std::thread([fd = fds[0], wait] {
            std::this_thread::sleep_for(wait);
            char buffer[4096];
            while (::read(fd, buffer, sizeof buffer) > 0) {
            }
            ::close(fd);
        });
    }
    ~SlowConsole() {
        // Restoring descriptor 2 before the join closes the pipe's last write end, so the reader
        // sees end of file. Joining first would leave it reading forever.
        if (saved >= 0) {
            ::dup2(saved, 2);
            ::close(saved);
        }
        if (reader.joinable()) reader.join();
        QLoggingCategory::setFilterRules("trevanto.debug=false");
    }
    int saved = -1;
    std::thread reader;
};

TEST_F(ManagerTest, ADownloadThatEndsBeforeItsAddingReturnsKeepsItsFile) {
    const std::string body = patternBytes(20 * 1024, 21);
    host.serve("/quick.mp4", served(body));
    {
        SlowConsole console(std::chrono::milliseconds(500));
        // Any standard-error write during the add stalls for up to 500 ms, giving the 20 KB
        // transfer time to end before addDownloadTask returns.
        manager->addDownloadTask("Quick.mp4", host.url("/quick.mp4"), downloads());
    }
    ASSERT_TRUE(waitFor("finished"));
    EXPECT_TRUE(list().empty());
    EXPECT_TRUE(readFile(downloads() + "/Quick.mp4") == body) << "a finished download lost its file";
}

TEST_F(ManagerTest, OptionalEventsGoOnlyToAReceiverThatImplementsThem) {
    // An empty set means the recorder implements no event, so none is delivered to it.
    recorder->implemented.clear();
    host.serve("/m.mp4", served(patternBytes(300 * 1024, 20)));
    manager->addDownloadTask("Movie.mp4", host.url("/m.mp4"), downloads());
    ASSERT_TRUE(waitFor("progress"));
    // The list emptying shows the download completed even though no finish was recorded.
    ASSERT_TRUE(testkit::waitUntil([&] { return list().empty(); }));
    testkit::pumpFor(std::chrono::milliseconds(100));
    EXPECT_TRUE(recorder->names().empty()) << "optional events reached a receiver that does not implement them";
    EXPECT_TRUE(std::filesystem::exists(downloads() + "/Movie.mp4"));

    // With no receiver at all the list still changes.
    recorder.reset();
    open();
    manager->addDownloadTask("Other.mp4", host.url("/m.mp4"), downloads());
    EXPECT_EQ(list().size(), 1u);
    EXPECT_TRUE(testkit::waitUntil([&] { return list().empty(); }));
}

TEST_F(ManagerTest, AnAddressThatIsNoDownloadAddressAddsNothing) {
    // Unparsable text, other schemes and an empty address are all refused before any record or
    // event is made.
    for (const char* address : {"not a url", "ftp://h/x.mp4", "file:///etc/passwd", ""}) {
        manager->addDownloadTask("X.mp4", address, downloads());
        EXPECT_TRUE(list().empty()) << address;
    }
    EXPECT_TRUE(recorder->names().empty());
}

TEST_F(ManagerTest, TheFinishedDownloadNotificationOnlyInTheBackground) {
    bool background = false;
    std::vector<LocalNotification> shown;
    // The presenter is a background check plus a sink for notifications, and the check is asked on
    // each call.
    manager->setNotificationPresenter({[&] { return background; }, [&](const LocalNotification& n) { shown.push_back(n); }});
    manager->presentNotificationForDownload("¡Vale!", "La descarga se ha completado.");
    // In the foreground, nothing is shown.
    EXPECT_TRUE(shown.empty());
    background = true;
    manager->presentNotificationForDownload("¡Vale!", "La descarga se ha completado.");
    manager->presentNotificationForDownload("¡Vale!", "La descarga se ha completado.");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].alertBody, "La descarga se ha completado.");
    EXPECT_EQ(shown[1].alertAction, "¡Vale!");
    // The badge is 1 on the second notification as well, not a running count.
    EXPECT_EQ(shown[1].applicationIconBadgeNumber, 1);
    EXPECT_EQ(shown[1].soundName, "default");
}
