/*
 * Drives the background download session against a fake file host whose files set the body, ETag,
 * Last-Modified, range support, a cut point, a delay and the status. Tasks are moved through
 * resume, suspend and cancel, and what the session reports (completions, finished files, progress,
 * idle) is read from a SessionRecorder. Resume data decoded with ResumeData is checked for its
 * partial file and validators, and the host's recorded requests for Range, If-Range and headers.
 * Some tests close a session and open another on the same folder, so the journal must carry the
 * tasks across; the full-disk tests skip where a small file system cannot be mounted.
 */
#include "EventLoop.h"
#include "FakeFileHost.h"
#include "PlantedFifo.h"
#include "PlantedSocket.h"
#include "SessionRecorder.h"
#include "SmallFileSystem.h"
#include "platform/net/downloads/BackgroundSession.h"
#include "platform/net/downloads/ResumeData.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

using net::BackgroundSession;
using net::DownloadTask;
using net::DownloadTaskState;
using testkit::FakeFileHost;
using testkit::patternBytes;
namespace download_error = net::download_error;

namespace {

// Every session in a test gets the same identifier and the folder's "session" subfolder, so a
// session opened again on the same TempFolder finds the journal the first one left there.
net::BackgroundSessionConfiguration configIn(const TempFolder& folder) {
    return {"com.test.session", folder / "session"};
}

// The resume data of a transfer that the server cut after `cut` bytes.
std::string resumeDataAfterDrop(BackgroundSession& session, SessionRecorder& recorder, const std::string& url,
                                std::vector<std::pair<std::string, std::string>> headers = {}) {
    // Runs a new task to its end and expects it to fail with networkConnectionLost and no finished
    // file. It returns an empty string when there was no error or no resume data, which callers
    // catch with their empty check.
    auto task = session.downloadTask({url, std::move(headers)});
    task->resume();
    auto done = recorder.completion(task);
    EXPECT_TRUE(done && done->error);
    if (!done || !done->error) return {};
    EXPECT_EQ(done->error->code, download_error::networkConnectionLost);
    EXPECT_TRUE(recorder.of("file", task).empty());
    return done->error->resumeData.value_or("");
}

// Resumes the task and checks that it finishes with exactly `served` as its file.
void expectFinishesWith(SessionRecorder& recorder, const std::shared_ptr<DownloadTask>& task, const std::string& served) {
    // These ASSERTs return only from this helper, so a failure here lets the calling test go on.
    ASSERT_TRUE(task);
    task->resume();
    auto done = recorder.completion(task);
    ASSERT_TRUE(done);
    EXPECT_FALSE(done->error) << done->error->description;
    auto files = recorder.of("file", task);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].bytes.size(), served.size());
    EXPECT_TRUE(files[0].bytes == served) << "the finished file is not byte-identical to the server's";
}

}  // namespace

TEST(BackgroundSession, DownloadsWithTheRequestHeadersAndReportsOnItsOwnThread) {
    TempFolder folder;
    FakeFileHost host;
    const std::string body = patternBytes(700 * 1024);
    // A 700 KiB body with an ETag, range support, no cut, no delay and status 200.
    host.serve("/video.mp4", {body, "\"v1\"", "", true, std::nullopt, std::chrono::milliseconds(0), 200});
    SessionRecorder recorder;
    BackgroundSession session(configIn(folder), recorder);

    auto task = session.downloadTask({host.url("/video.mp4"), {{"Referer", "https://host.example/embed"}, {"X-Token", "t1"}}});
    task->setTaskDescription("Movie.mp4,url,folder");
    // A new task stays suspended until resume() is called.
    EXPECT_EQ(task->state(), DownloadTaskState::suspended);
    task->resume();
    auto done = recorder.completion(task);
    ASSERT_TRUE(done);
    EXPECT_FALSE(done->error) << done->error->description;
    EXPECT_EQ(task->state(), DownloadTaskState::completed);

    auto requests = host.server().requestsTo("/video.mp4");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].header("Referer"), "https://host.example/embed");
    EXPECT_EQ(requests[0].header("X-Token"), "t1");
    // A first download asks for the whole file, with no Range header.
    EXPECT_EQ(requests[0].header("Range"), "");

    auto files = recorder.of("file", task);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(files[0].bytes == body) << "the finished file differs from what the server sent";
    // The session removes the temporary file once the file report has been delivered, so the
    // recorder must have copied the bytes.
    EXPECT_FALSE(std::filesystem::exists(files[0].location)) << "the temporary file outlived its report";
    auto progress = recorder.of("progress", task);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back().total, static_cast<std::int64_t>(body.size()));
    EXPECT_EQ(progress.back().expected, static_cast<std::int64_t>(body.size()));
    EXPECT_EQ(task->countOfBytesReceived(), static_cast<std::int64_t>(body.size()));

    // Every report on one thread that is not the main thread, the finished file before the completion.
    auto reports = recorder.reports();
    // Each report must come from the first report's thread, and that thread must not be the test's
    // own.
    for (const auto& report : reports) {
        EXPECT_EQ(report.thread, reports.front().thread);
        EXPECT_NE(report.thread, std::this_thread::get_id());
    }
    // The idle report may come after the completion, so it is waited for; then the session lists
    // no tasks.
    EXPECT_TRUE(testkit::waitUntil([&] { return !recorder.of("idle").empty(); }));
    EXPECT_TRUE(listTasks(session).empty());
}

TEST(BackgroundSession, AnErrorStatusFailsTheTaskInsteadOfDeliveringTheErrorPage) {
    TempFolder folder;
    FakeFileHost host;
    host.serve("/gone.mp4", {"", "", "", true, std::nullopt, std::chrono::milliseconds(0), 404});
    SessionRecorder recorder;
    BackgroundSession session(configIn(folder), recorder);
    auto task = session.downloadTask({host.url("/gone.mp4"), {}});
    task->resume();
    auto done = recorder.completion(task);
    ASSERT_TRUE(done && done->error);
    // A 404 ends the task with badServerResponse; no file is reported and no resume data is given.
    EXPECT_EQ(done->error->code, download_error::badServerResponse);
    EXPECT_FALSE(done->error->resumeData);
    EXPECT_TRUE(recorder.of("file", task).empty());

    // No server at all.
    auto unreachable = session.downloadTask({"http://127.0.0.1:1/x.mp4", {}});
    unreachable->resume();
    auto refused = recorder.completion(unreachable);
    ASSERT_TRUE(refused && refused->error);
    EXPECT_EQ(refused->error->code, download_error::cannotConnectToHost);
}

// A connection dropped half-way, then a task from the resume data against servers that do
// and do not continue the same file. Validators and header values in Latin-1 (bytes that are
// not UTF-8) are kept in the resume data and sent back exactly.
TEST(BackgroundSession, ResumeAppendsOnlyWhenTheServerContinuesTheSameEntity) {
    struct Case {
        const char* name;
        bool ranges;
        bool changeEntity;
        const char* etag;
        const char* lastModified;
        bool expectAppend;
        bool latin1Header = false;  // the request carries a cookie in Latin-1
    };
    const Case cases[] = {
        {"206 same ETag", true, false, "\"e1\"", "", true},
        {"206 same Last-Modified", true, false, "", "Tue, 01 Jul 2025 10:00:00 GMT", true},
        {"no range support: 200", false, false, "\"e1\"", "", false},
        {"206 of a changed file", true, true, "\"e1\"", "", false},
        {"206 same Latin-1 ETag", true, false, "\"caf\xE9\"", "", true, true},
        {"206 same Latin-1 Last-Modified", true, false, "", "Mi\xE9, 02 Jul 2025 10:00:00 GMT", true, true},
        {"206 of a changed file after a Latin-1 ETag", true, true, "\"caf\xE9\"", "", false},
    };
    const std::vector<std::pair<std::string, std::string>> latin1Cookie = {{"Cookie", "lang=espa\xF1ol"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        FakeFileHost host;
        // A 600 KiB body whose first transfer is cut at 250 KiB, so the partial file must hold
        // exactly the first 256000 bytes.
        const std::string original = patternBytes(600 * 1024, 3);
        const std::size_t cut = 250 * 1024;
        host.serve("/f.mp4", {original, c.etag, c.lastModified, c.ranges, cut, std::chrono::milliseconds(0), 200});
        SessionRecorder recorder;
        BackgroundSession session(configIn(folder), recorder);
        std::string resumeData = resumeDataAfterDrop(session, recorder, host.url("/f.mp4"),
                                                     c.latin1Header ? latin1Cookie : decltype(latin1Cookie){});
        ASSERT_FALSE(resumeData.empty());
        auto data = net::ResumeData::decode(resumeData);
        ASSERT_TRUE(data);
        EXPECT_EQ(readFile(data->partialFile), original.substr(0, cut));
        EXPECT_EQ(data->validators.etag, c.etag);
        EXPECT_EQ(data->validators.lastModified, c.lastModified);

        std::string served = original;
        // A changed entity gets another pattern seed and the ETag "e2", so the old prefix no
        // longer matches.
        if (c.changeEntity) served = patternBytes(600 * 1024, 4);
        FakeFileHost::File next{served, c.changeEntity ? "\"e2\"" : c.etag, c.lastModified, c.ranges, std::nullopt,
                                std::chrono::milliseconds(0), 200};
        next.ifRange = false;  // a server that answers the range whatever If-Range says: the session must see it
        host.serve("/f.mp4", next);
        host.server().clearRequests();
        expectFinishesWith(recorder, session.downloadTaskWithResumeData(resumeData), served);

        auto requests = host.server().requestsTo("/f.mp4");
        ASSERT_FALSE(requests.empty());
        // Every case resumes from the cut: with 250 * 1024 = 256000 this is "bytes=256000-".
        EXPECT_EQ(requests[0].header("Range"), "bytes=" + std::to_string(cut) + "-");
        // *c.etag tests for an empty ETag: If-Range carries the ETag when there is one, else
        // Last-Modified.
        EXPECT_EQ(requests[0].header("If-Range"), *c.etag ? c.etag : c.lastModified);
        if (c.latin1Header) {
            for (const auto& request : requests) EXPECT_EQ(request.header("Cookie"), latin1Cookie[0].second);
        }
        // When the append is accepted, one request finishes the file; the no-range case checks no
        // request count.
        if (c.expectAppend) {
            EXPECT_EQ(requests.size(), 1u);
        } else if (c.changeEntity) {
            // The 206 of another entity is refused and the whole file asked for again.
            ASSERT_EQ(requests.size(), 2u);
            EXPECT_EQ(requests[1].header("Range"), "");
        }
    }
}

// A partial file holding more than the entity's length is not to be trusted: the whole entity is
// asked for again, and the file must end as exactly the server's bytes, not the new bytes over a
// longer old file.
TEST(BackgroundSession, APartialFileLongerThanTheEntityStartsOverAndIsCut) {
    TempFolder folder;
    FakeFileHost host;
    const std::string body = patternBytes(300 * 1024, 5);
    host.serve("/f.mp4", {body, "\"e1\"", "", true, std::nullopt, std::chrono::milliseconds(0), 200});
    const std::string partial = folder / "stale.part";
    // A stale 400 KiB partial file, longer than the 300 KiB body.
    std::ofstream(partial, std::ios::binary) << patternBytes(400 * 1024, 6);
    SessionRecorder recorder;
    BackgroundSession session(configIn(folder), recorder);
    // Resume data made by hand from the request, the partial file, the expected length (the body's
    // 300 KiB) and the validators {ETag, Last-Modified}.
    expectFinishesWith(recorder, session.downloadTaskWithResumeData(net::ResumeData{
        {host.url("/f.mp4"), {}}, partial, static_cast<std::int64_t>(body.size()), {"\"e1\"", ""}}.encode()), body);
    auto requests = host.server().requestsTo("/f.mp4");
    ASSERT_EQ(requests.size(), 1u);
    // No Range was sent: the session started from byte zero rather than appending past the
    // entity's end.
    EXPECT_EQ(requests[0].header("Range"), "");
}

// A task whose server sent a validator in Latin-1, and whose request carries a header value in
// Latin-1, is kept in the journal as it is: the session opened again on the folder lists it,
// and resuming it sends both back byte for byte and appends to what it had.
TEST(BackgroundSession, Latin1ValidatorsAndHeadersComeBackWithTheSessionOpenedAgain) {
    TempFolder folder;
    FakeFileHost host;
    const std::string body = patternBytes(1024 * 1024, 6);
    const std::string etag = "\"caf\xE9\"";
    const std::vector<std::pair<std::string, std::string>> cookie = {{"Cookie", "lang=espa\xF1ol"}};
    // A delay keeps the transfer going long enough to suspend it part-way.
    host.serve("/slow.mp4", {body, etag, "", true, std::nullopt, std::chrono::milliseconds(15), 200});
    {
        SessionRecorder recorder;
        BackgroundSession session(configIn(folder), recorder);
        auto task = session.downloadTask({host.url("/slow.mp4"), cookie});
        task->resume();
        ASSERT_TRUE(testkit::waitUntil([&] { return !recorder.of("progress", task).empty(); }));
        task->suspend();
        testkit::pumpFor(std::chrono::milliseconds(100));
    }
    host.serve("/slow.mp4", {body, etag, "", true, std::nullopt, std::chrono::milliseconds(0), 200});
    host.server().clearRequests();
    SessionRecorder recorder;
    BackgroundSession session(configIn(folder), recorder);
    auto tasks = listTasks(session);
    ASSERT_EQ(tasks.size(), 1u);
    // The task listed by the new session has the bytes received before the suspend.
    EXPECT_GT(tasks[0]->countOfBytesReceived(), 0);
    expectFinishesWith(recorder, tasks[0], body);
    auto requests = host.server().requestsTo("/slow.mp4");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].header("Range"), "");
    EXPECT_EQ(requests[0].header("If-Range"), etag);
    EXPECT_EQ(requests[0].header("Cookie"), cookie[0].second);
}

TEST(BackgroundSession, SuspendStopsTheTransferAndResumeContinuesWithARange) {
    TempFolder folder;
    FakeFileHost host;
    const std::string body = patternBytes(1024 * 1024, 5);
    host.serve("/slow.mp4", {body, "\"s\"", "", true, std::nullopt, std::chrono::milliseconds(15), 200});
    SessionRecorder recorder;
    BackgroundSession session(configIn(folder), recorder);
    auto task = session.downloadTask({host.url("/slow.mp4"), {}});
    task->resume();
    ASSERT_TRUE(testkit::waitUntil([&] { return !recorder.of("progress", task).empty(); }));
    task->suspend();
    EXPECT_EQ(task->state(), DownloadTaskState::suspended);
    testkit::pumpFor(std::chrono::milliseconds(300));
    // The progress count is taken twice, 300 ms apart; no new progress between them shows the
    // transfer stopped.
    const auto progressWhileSuspended = recorder.of("progress", task).size();
    const std::int64_t kept = task->countOfBytesReceived();
    testkit::pumpFor(std::chrono::milliseconds(300));
    EXPECT_EQ(recorder.of("progress", task).size(), progressWhileSuspended);
    EXPECT_GT(kept, 0);
    // A part of the file only, neither nothing nor all of it.
    EXPECT_LT(kept, static_cast<std::int64_t>(body.size()));

    host.serve("/slow.mp4", {body, "\"s\"", "", true, std::nullopt, std::chrono::milliseconds(0), 200});
    task->resume();
    auto done = recorder.completion(task);
    ASSERT_TRUE(done);
    EXPECT_FALSE(done->error);
    ASSERT_EQ(recorder.of("file", task).size(), 1u);
    EXPECT_TRUE(recorder.of("file", task)[0].bytes == body);
    auto requests = host.server().requestsTo("/slow.mp4");
    ASSERT_EQ(requests.size(), 2u);
    // The second request resumes at exactly the number of bytes kept.
    EXPECT_EQ(requests[1].header("Range"), "bytes=" + std::to_string(kept) + "-");
}

// The partial files on a file system that fills up mid-way: the task fails with the system's
// reason, what was written is the start of the file and nothing else, and once there is room the
// resume data continues from there.
TEST(BackgroundSession, AFullDiskFailsTheTaskAndKeepsAResumablePrefix) {
    TempFolder folder;
    // A 1 MiB file system mounted at the session folder, for a 3 MiB body.
    testkit::SmallFileSystem small(folder / "session", "1m");
    if (!small.mounted()) GTEST_SKIP() << "cannot mount a small file system here: " << small.why();
    FakeFileHost host;
    const std::string body = patternBytes(3 * 1024 * 1024, 37);
    host.serve("/big.mp4", {body, "\"b\"", "", true, std::nullopt, std::chrono::milliseconds(0), 200});
    SessionRecorder recorder;
    BackgroundSession session(configIn(folder), recorder);
    auto task = session.downloadTask({host.url("/big.mp4"), {}});
    task->resume();
    auto failed = recorder.completion(task);
    ASSERT_TRUE(failed);
    ASSERT_TRUE(failed->error);
    EXPECT_EQ(failed->error->code, download_error::cannotWriteToFile);
    EXPECT_EQ(failed->error->description, "No space left on device");
    EXPECT_TRUE(recorder.of("file", task).empty());
    ASSERT_TRUE(failed->error->resumeData);
    auto data = net::ResumeData::decode(*failed->error->resumeData);
    ASSERT_TRUE(data);
    std::ifstream in(data->partialFile, std::ios::binary);
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(kept.size(), 0u);
    // The disk filled up part-way, so the partial file holds some of the body but not all of it.
    ASSERT_LT(kept.size(), body.size());
    EXPECT_TRUE(kept == body.substr(0, kept.size())) << "the partial file is not the start of the server's file";

    // With room for the whole body, the same resume data must continue with one ranged request.
    ASSERT_TRUE(small.resize("8m")) << small.why();
    host.server().clearRequests();
    auto again = session.downloadTaskWithResumeData(*failed->error->resumeData);
    again->resume();
    auto done = recorder.completion(again);
    ASSERT_TRUE(done);
    EXPECT_FALSE(done->error) << done->error->description;
    ASSERT_EQ(recorder.of("file", again).size(), 1u);
    EXPECT_TRUE(recorder.of("file", again)[0].bytes == body);
    auto requests = host.server().requestsTo("/big.mp4");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].header("Range"), "bytes=" + std::to_string(kept.size()) + "-");
}

// Every byte but the last arrives and the server then holds the connection: the bytes gathered
// meanwhile do not fit in the file system, and the task fails at once, not when more bytes come.
TEST(BackgroundSession, ABlockTheDiskRefusesFailsTheTaskWhileTheServerHoldsTheConnection) {
    TempFolder folder;
    // A 128 KiB file system for a 400 KiB body.
    testkit::SmallFileSystem small(folder / "session", "128k");
    if (!small.mounted()) GTEST_SKIP() << "cannot mount a small file system here: " << small.why();
    FakeFileHost host;
    FakeFileHost::File file{patternBytes(400 * 1024, 39), "\"h\"", "", true, std::nullopt, std::chrono::milliseconds(0), 200};
    // The host sends every byte but the last and then keeps the connection open.
    file.holdAfter = file.body.size() - 1;
    host.serve("/held.mp4", file);
    SessionRecorder recorder;
    BackgroundSession session(configIn(folder), recorder);
    auto task = session.downloadTask({host.url("/held.mp4"), {}});
    task->resume();
    // Up to 10 s for the failure; a task still waiting for bytes ends here with no completion.
    auto failed = recorder.completion(task, std::chrono::seconds(10));
    ASSERT_TRUE(failed) << "the task waited for bytes the server holds back";
    ASSERT_TRUE(failed->error);
    EXPECT_EQ(failed->error->description, "No space left on device");
    EXPECT_TRUE(recorder.of("file", task).empty());
}

TEST(BackgroundSession, CancelEndsWithTheCancelledCodeAndOptionallyResumeData) {
    TempFolder folder;
    FakeFileHost host;
    const std::string body = patternBytes(1024 * 1024, 6);
    host.serve("/slow.mp4", {body, "\"s\"", "", true, std::nullopt, std::chrono::milliseconds(15), 200});
    SessionRecorder recorder;
    BackgroundSession session(configIn(folder), recorder);

    auto plain = session.downloadTask({host.url("/slow.mp4"), {}});
    plain->resume();
    ASSERT_TRUE(testkit::waitUntil([&] { return !recorder.of("progress", plain).empty(); }));
    plain->cancel();
    auto cancelled = recorder.completion(plain);
    ASSERT_TRUE(cancelled && cancelled->error);
    EXPECT_EQ(cancelled->error->code, download_error::cancelled);
    EXPECT_FALSE(cancelled->error->resumeData);
    // A plain cancel gives no resume data and no background cancellation reason.
    EXPECT_FALSE(cancelled->error->backgroundTaskCancelledReason);

    auto keeping = session.downloadTask({host.url("/slow.mp4"), {}});
    keeping->resume();
    ASSERT_TRUE(testkit::waitUntil([&] { return !recorder.of("progress", keeping).empty(); }));
    // The callback may run on another thread, so `produced` is written and read under this mutex.
    std::mutex mutex;
    // The outer optional tells that the callback ran, the inner one whether it gave data.
    std::optional<std::optional<std::string>> produced;
    keeping->cancelByProducingResumeData([&](std::optional<std::string> data) {
        std::lock_guard lock(mutex);
        produced = std::move(data);
    });
    auto done = recorder.completion(keeping);
    ASSERT_TRUE(done && done->error);
    EXPECT_EQ(done->error->code, download_error::cancelled);
    std::lock_guard lock(mutex);
    ASSERT_TRUE(produced && *produced);
    // The completion's resume data and the callback's must be the same string.
    EXPECT_EQ(done->error->resumeData, **produced);
    auto data = net::ResumeData::decode(**produced);
    ASSERT_TRUE(data);
    EXPECT_GT(std::filesystem::file_size(data->partialFile), 0u);
    // A cancelled task is no longer listed.
    EXPECT_TRUE(listTasks(session).empty());
}

TEST(BackgroundSession, TasksOutliveTheSessionThroughItsJournal) {
    TempFolder folder;
    FakeFileHost host;
    const std::string body = patternBytes(800 * 1024, 7);
    host.serve("/slow.mp4", {body, "\"j\"", "", true, std::nullopt, std::chrono::milliseconds(15), 200});
    std::int64_t suspendedId = 0;
    std::int64_t runningId = 0;
    {
        SessionRecorder recorder;
        BackgroundSession session(configIn(folder), recorder);
        auto waiting = session.downloadTask({host.url("/slow.mp4"), {{"Referer", "https://r.example/"}}});
        // The description, escaped comma included, must come back unchanged from the journal.
        waiting->setTaskDescription("A%2C B.mp4,u,d");
        suspendedId = waiting->taskIdentifier();
        auto running = session.downloadTask({host.url("/slow.mp4"), {}});
        running->setTaskDescription("running");
        runningId = running->taskIdentifier();
        running->resume();
        ASSERT_TRUE(testkit::waitUntil([&] { return !recorder.of("progress", running).empty(); }));
    }  // the application ends while `running` transfers

    host.serve("/slow.mp4", {body, "\"j\"", "", true, std::nullopt, std::chrono::milliseconds(0), 200});
    SessionRecorder recorder;
    BackgroundSession session(configIn(folder), recorder);
    // The reopened session must not report anything before its tasks are listed.
    testkit::pumpFor(std::chrono::milliseconds(200));
    EXPECT_TRUE(recorder.reports().empty()) << "reports came before the tasks were listed";
    auto tasks = listTasks(session);
    ASSERT_EQ(tasks.size(), 2u);
    // The tasks come back in the order they were made, each with its identifier, state,
    // description and request headers.
    EXPECT_EQ(tasks[0]->taskIdentifier(), suspendedId);
    EXPECT_EQ(tasks[0]->state(), DownloadTaskState::suspended);
    EXPECT_EQ(tasks[0]->taskDescription(), "A%2C B.mp4,u,d");
    ASSERT_EQ(tasks[0]->originalRequest().headers.size(), 1u);
    EXPECT_EQ(tasks[0]->originalRequest().headers[0].second, "https://r.example/");
    EXPECT_EQ(tasks[1]->taskIdentifier(), runningId);
    EXPECT_EQ(tasks[1]->taskDescription(), "running");
    EXPECT_EQ(tasks[1]->state(), DownloadTaskState::running) << "a task running at the end goes on at the next start";

    auto done = recorder.completion(tasks[1]);
    ASSERT_TRUE(done);
    EXPECT_FALSE(done->error);
    ASSERT_EQ(recorder.of("file", tasks[1]).size(), 1u);
    EXPECT_TRUE(recorder.of("file", tasks[1])[0].bytes == body);
    // The running task went on with a ranged request rather than starting over.
    EXPECT_NE(host.server().requestsTo("/slow.mp4").back().header("Range"), "");
    EXPECT_EQ(tasks[0]->state(), DownloadTaskState::suspended);
}

TEST(BackgroundSession, TasksMadeAndDescribedJustBeforeTheCloseAreInTheJournal) {
    // The manager makes a replacement task and describes it from a failure report; the app may
    // end right after. Whatever was asked before the close must be kept.
    TempFolder folder;
    // Forty tasks in each of five sessions, each session closed right after its tasks are made and
    // described; port 9 is never reached because no task is resumed.
    constexpr int kTasks = 40;
    for (int round = 0; round < 5; ++round) {
        SessionRecorder recorder;
        BackgroundSession session(configIn(folder), recorder);
        for (int i = 0; i < kTasks; ++i) {
            auto task = session.downloadTask({"http://127.0.0.1:9/r" + std::to_string(round) + ".mp4", {}});
            task->setTaskDescription(std::string("R").append(std::to_string(round)) + "-" + std::to_string(i) + ".mp4,u,d");
        }
    }
    SessionRecorder recorder;
    BackgroundSession session(configIn(folder), recorder);
    auto tasks = listTasks(session);
    // All 200 tasks from the five rounds must be in the journal.
    ASSERT_EQ(tasks.size(), 5u * kTasks);
    std::size_t described = 0;
    // rfind("R", 0) == 0 is a starts-with test for the description given before the close.
    for (const auto& task : tasks) described += task->taskDescription().rfind("R", 0) == 0 ? 1 : 0;
    EXPECT_EQ(described, tasks.size()) << "a description asked for before the close was lost";
}

TEST(BackgroundSession, ATaskRunningWhenTheProcessDiedContinuesAfterTheListing) {
    TempFolder folder;
    FakeFileHost host;
    const std::string body = patternBytes(500 * 1024, 8);
    // The first transfer is cut at 200 KiB, leaving a partial file of 204800 bytes.
    host.serve("/f.mp4", {body, "\"d\"", "", true, 200 * 1024, std::chrono::milliseconds(0), 200});
    {
        SessionRecorder recorder;
        BackgroundSession session(configIn(folder), recorder);
        std::string resumeData = resumeDataAfterDrop(session, recorder, host.url("/f.mp4"));
        auto task = session.downloadTaskWithResumeData(resumeData);
        ASSERT_TRUE(task);
        task->setTaskDescription("died");
        // Its answer is awaited so that the journal holds the task before the session closes.
        listTasks(session);  // the journal has the task once the session has answered
    }
    // What a process that died mid-transfer leaves behind: the row still says running.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((folder / "session/journal.sqlite").c_str(), &db), SQLITE_OK);
    // Marks the task's row as running; sqlite3_changes must show exactly one row.
    ASSERT_EQ(sqlite3_exec(db, "UPDATE tasks SET state = 'running'", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_changes(db), 1);
    sqlite3_close(db);

    // Sent slowly, so that the rest of the file cannot arrive before the listing answers, however
    // busy the machine: the listing must find the task still running.
    host.serve("/f.mp4", {body, "\"d\"", "", true, std::nullopt, std::chrono::milliseconds(25), 200});
    host.server().clearRequests();
    SessionRecorder recorder;
    BackgroundSession session(configIn(folder), recorder);
    // The listing must show the task as running and, once complete, the body fetched with a single
    // request.
    auto tasks = listTasks(session);
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0]->state(), DownloadTaskState::running);
    EXPECT_EQ(tasks[0]->taskDescription(), "died");
    auto done = recorder.completion(tasks[0]);
    ASSERT_TRUE(done);
    EXPECT_FALSE(done->error);
    ASSERT_EQ(recorder.of("file", tasks[0]).size(), 1u);
    EXPECT_TRUE(recorder.of("file", tasks[0])[0].bytes == body);
    ASSERT_EQ(host.server().requestsTo("/f.mp4").size(), 1u);
    // 200 * 1024 = 204800: the transfer went on from the partial file's end.
    EXPECT_EQ(host.server().requestsTo("/f.mp4")[0].header("Range"), "bytes=204800-");
}

TEST(BackgroundSession, WhatIsNoRegularFileAtTheJournalPathIsSetAsideUntouched) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        // Also the type the set-aside path must still have, read with symlink_status so links are
        // not followed.
        fs::file_type kind;  // of what is planted, and of what is set aside
        bool dangling;       // a link that leads nowhere (else to another file)
    };
    const Case cases[] = {
        {"a link to another file", fs::file_type::symlink, false},
        {"a link that leads nowhere", fs::file_type::symlink, true},
        {"a socket", fs::file_type::socket, false},
        {"a FIFO", fs::file_type::fifo, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        fs::create_directories(folder / "session");
        const fs::path journal = folder / "session/journal.sqlite";
        const fs::path target = folder / "theirs.db";
        if (!c.dangling) {
            std::ofstream(target) << "not the journal's";
            // Given 0644 so a change of permissions through the link would show below.
            fs::permissions(target, fs::perms(0644), fs::perm_options::replace);
        }
        // Kept alive past the session's scope, so whether it was released can be checked after the
        // session closes.
        std::optional<testkit::PlantedFifo> fifo;
        if (c.kind == fs::file_type::symlink) fs::create_symlink(target, journal);
        else if (c.kind == fs::file_type::socket) ASSERT_TRUE(testkit::plantSocket(journal));
        else fifo.emplace(journal);
        {
            SessionRecorder recorder;
            BackgroundSession session(configIn(folder), recorder);
            // damagedJournal returns the path where what was found has been set aside.
            ASSERT_TRUE(session.damagedJournal());
            EXPECT_EQ(fs::symlink_status(*session.damagedJournal()).type(), c.kind);
            auto task = session.downloadTask({"http://127.0.0.1:9/f.mp4", {}});
            task->setTaskDescription("kept");
            // Waited on so the new journal holds the task before the session closes.
            listTasks(session);
        }
        if (fifo) {
            EXPECT_FALSE(fifo->released()) << "the session waited on the FIFO";
        }
        // What was there is as it was; the new journal is the session's own file, and keeps its task.
        if (c.dangling) {
            // The dangling link's target must still not exist: following the link would have made
            // it.
            EXPECT_FALSE(fs::exists(fs::symlink_status(target))) << "the link was followed";
        } else if (c.kind == fs::file_type::symlink) {
            EXPECT_EQ(readFile(target.string()), "not the journal's");
            EXPECT_EQ(fs::status(target).permissions(), fs::perms(0644));
        }
        EXPECT_EQ(fs::symlink_status(journal).type(), fs::file_type::regular);
        // The journal made in its place is a regular file that only its owner can read and write.
        EXPECT_EQ(fs::status(journal).permissions(), fs::perms::owner_read | fs::perms::owner_write);
        SessionRecorder recorder;
        BackgroundSession session(configIn(folder), recorder);
        // The session opened again finds its own journal, reports no damage and lists the kept
        // task.
        EXPECT_FALSE(session.damagedJournal());
        auto tasks = listTasks(session);
        ASSERT_EQ(tasks.size(), 1u);
        EXPECT_EQ(tasks[0]->taskDescription(), "kept");
    }
}
