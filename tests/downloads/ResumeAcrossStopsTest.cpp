// A download stopped part-way (the process killed, the application ended, the task paused)
// while the server's file changes, and a journal found damaged: what the session resumes must
// be exactly one version of the file, and nothing it had may be lost.
#include "EventLoop.h"
#include "FakeFileHost.h"
#include "SessionRecorder.h"
#include "platform/net/downloads/BackgroundSession.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// The parent's environment, copied whole into each child so the child runs with the same settings
// plus the two variables that make it the child.
extern char** environ;

using net::BackgroundSession;
using net::DownloadTask;
using net::DownloadTaskState;
using testkit::FakeFileHost;
using testkit::patternBytes;
namespace fs = std::filesystem;

namespace {

// Names of the environment variables that carry the session folder and the URL to the child; the
// child test skips itself unless both are set.
constexpr const char* kChildSession = "TREVANTO_TEST_CHILD_SESSION";
constexpr const char* kChildUrl = "TREVANTO_TEST_CHILD_URL";

// Every session in these tests uses the same identifier and the "session" subfolder, so a session
// made after a crash, quit or pause opens the journal and partial files that the earlier one left.
net::BackgroundSessionConfiguration sessionIn(const TempFolder& folder) {
    return {"com.test.session", folder / "session"};
}

// Looks only directly inside folder, not in subfolders, and returns -1 when there is no ".part"
// file or the folder cannot be read; errors go into ec instead of throwing.
std::int64_t largestPartial(const fs::path& folder) {
    std::int64_t largest = -1;
    std::error_code ec;
    for (const auto& item : fs::directory_iterator(folder, ec)) {
        if (item.path().extension() == ".part")
            largest = std::max(largest, static_cast<std::int64_t>(fs::file_size(item.path(), ec)));
    }
    return largest;
}

// Runs this test program again as a child that starts one download of `url` in the session
// folder, waits until `bytes` of it are in its partial file, and kills the child (-9).
bool downloadInAChildAndKillIt(const TempFolder& folder, const std::string& url, std::int64_t bytes) {
    // The child gets the parent's environment plus the session folder and URL, which it reads back
    // through kChildSession and kChildUrl.
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
    environment.push_back(std::string(kChildSession) + "=" + (folder / "session"));
    environment.push_back(std::string(kChildUrl) + "=" + url);
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    // The child is this same test binary, found through /proc/self/exe, run with a filter that
    // selects only DownloadChildProcess.
    std::string program = fs::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=DownloadChildProcess.*";
    char* argv[] = {program.data(), filter.data(), nullptr};
    // The child's stdout and stderr go to /dev/null, so its test output does not mix with the
    // parent's.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &quiet, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) return false;
    // The host holds its answer after `bytes`, so the partial file stops growing at exactly that
    // size; reaching it means the child has written all it will get. The poll gives up after 60 s.
    const bool reached = testkit::waitUntil([&] { return largestPartial(folder / "session") == bytes; },
                                            std::chrono::seconds(60));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Both conditions must hold: the size was reached and the child died of SIGKILL. A child that
    // exited on its own, for example because it was skipped, makes this false.
    return reached && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace

// The child of downloadInAChildAndKillIt; skipped when run as a test of its own.
TEST(DownloadChildProcess, StartsADownloadAndWaitsToBeKilled) {
    const char* folder = std::getenv(kChildSession);
    const char* url = std::getenv(kChildUrl);
    // In an ordinary test run these variables are unset, so the test only reports a skip.
    if (!folder || !url) GTEST_SKIP() << "runs only as the child process of a crash test";
    SessionRecorder recorder;
    // Uses the same identifier as sessionIn, with the folder from the parent, so the parent's next
    // session finds this task in the same journal.
    BackgroundSession session({"com.test.session", folder}, recorder);
    auto task = session.downloadTask({url, {}});
    // The parent checks this description after the kill, which shows that the description was
    // stored with the task.
    task->setTaskDescription("child");
    task->resume();
    while (true) std::this_thread::sleep_for(std::chrono::seconds(1));
}

// Runs each of the four server-change cases under each of the three ways of stopping, twelve runs,
// each with a fresh folder, host and recorder.
TEST(ResumeAcrossStops, TheFinishedFileIsExactlyOneVersionOfTheServersFile) {
    enum class Stop { crash, quit, pause };
    const std::string lastModified1 = "Tue, 01 Jul 2025 10:00:00 GMT";
    const std::string lastModified2 = "Wed, 02 Jul 2025 10:00:00 GMT";
    // 256 KiB is 262144 bytes; the first version is held there, so every resume must ask for
    // "bytes=262144-".
    const std::size_t cut = 256 * 1024;
    const std::string v1 = patternBytes(600 * 1024, 21);
    struct Case {
        const char* name;
        FakeFileHost::File first;
        FakeFileHost::File second;
        std::string ifRange;  // what the resume must send
        bool continues;       // the resume appends to the partial file
    };
    // Builds a served file from body and validators; honoursIfRange goes into the host's ifRange
    // flag and defaults to true.
    auto file = [](std::string body, std::string etag, std::string modified, bool honoursIfRange = true) {
        FakeFileHost::File f;
        f.body = std::move(body);
        f.etag = std::move(etag);
        f.lastModified = std::move(modified);
        f.ifRange = honoursIfRange;
        return f;
    };
    // The If-Range expected on the resume is the ETag when the first version had one, its
    // Last-Modified when it had only that, and empty when it had neither. In "changed ETag" the
    // new body is 102400 bytes, shorter than the 262144 already on disk.
    const Case cases[] = {
        {"same file", file(v1, "\"v1\"", lastModified1), file(v1, "\"v1\"", lastModified1), "\"v1\"", true},
        // A shorter new version answered whole (200): the partial file must be cut, not overwritten.
        {"changed ETag", file(v1, "\"v1\"", lastModified1), file(patternBytes(100 * 1024, 22), "\"v2\"", lastModified2),
         "\"v1\"", false},
        // A server that ignores If-Range and answers 206 of the new version.
        {"changed Last-Modified only", file(v1, "", lastModified1),
         file(patternBytes(600 * 1024, 23), "", lastModified2, false), lastModified1, false},
        // Nothing but the length tells the versions apart.
        {"no validators", file(v1, "", ""), file(patternBytes(700 * 1024, 24), "", ""), "", false},
    };
    for (Stop stop : {Stop::crash, Stop::quit, Stop::pause}) {
        for (const Case& c : cases) {
            // Names the stop and the case, so a failure shows which of the twelve runs it came
            // from.
            SCOPED_TRACE(std::string(stop == Stop::crash ? "crash, " : stop == Stop::quit ? "quit, " : "pause, ") + c.name);
            TempFolder folder;
            FakeFileHost host;
            const std::string url = host.url("/f.mp4");
            // Only the first version is held at cut; the second is served without a hold, so the
            // resumed download can run to the end.
            FakeFileHost::File first = c.first;
            first.holdAfter = cut;
            host.serve("/f.mp4", first);
            SessionRecorder recorder;
            std::optional<BackgroundSession> session;
            std::shared_ptr<DownloadTask> task;
            // Polls the in-process task's byte count for up to 30 s; only the quit and pause
            // branches call it, after task has been set.
            auto cutReached = [&] {
                return testkit::waitUntil([&] { return task->countOfBytesReceived() == static_cast<std::int64_t>(cut); },
                                          std::chrono::seconds(30));
            };
            // Crash: a child downloads up to cut and is killed, and the file changes while no
            // process runs; a new session in the same folder must list exactly that one task from
            // the journal.
            if (stop == Stop::crash) {
                ASSERT_TRUE(downloadInAChildAndKillIt(folder, url, cut));
                host.serve("/f.mp4", c.second);
                session.emplace(sessionIn(folder), recorder);
                auto tasks = listTasks(*session);
                ASSERT_EQ(tasks.size(), 1u);
                task = tasks[0];
                EXPECT_EQ(task->taskDescription(), "child");
            } else {
                session.emplace(sessionIn(folder), recorder);
                task = session->downloadTask({url, {}});
                task->resume();
                ASSERT_TRUE(cutReached());
                if (stop == Stop::quit) {
                    // Destroying the session is the quit; the task must stay in the journal so the
                    // next session can list it after the file has changed.
                    session.reset();
                    host.serve("/f.mp4", c.second);
                    session.emplace(sessionIn(folder), recorder);
                    auto tasks = listTasks(*session);
                    ASSERT_EQ(tasks.size(), 1u);
                    task = tasks[0];
                } else {
                    // Pause keeps the same session and task object; the server's file changes
                    // between suspend and resume.
                    task->suspend();
                    listTasks(*session);  // the suspension has taken effect before the file changes
                    host.serve("/f.mp4", c.second);
                    task->resume();
                }
            }
            // Running, or already completed: a local download may end before this line runs.
            EXPECT_NE(task->state(), DownloadTaskState::suspended) << "the download does not go on by itself";
            // Waits up to 30 s for the task's completion report, whichever branch produced the
            // task.
            auto done = recorder.completion(task, std::chrono::seconds(30));
            ASSERT_TRUE(done);
            ASSERT_FALSE(done->error) << done->error->description;
            // Exactly one "file" report: even a resume that has to start again from the beginning
            // must hand over one file.
            auto files = recorder.of("file", task);
            ASSERT_EQ(files.size(), 1u);
            EXPECT_TRUE(files[0].bytes == c.second.body) << "the file is not the server's version";

            // The first request is the initial fetch with no Range; the second is the resume, for
            // example "bytes=262144-". Later requests, such as a whole refetch after a changed
            // version, are allowed in every case except "same file".
            auto requests = host.server().requestsTo("/f.mp4");
            ASSERT_GE(requests.size(), 2u);
            EXPECT_EQ(requests[0].header("Range"), "");
            EXPECT_EQ(requests[1].header("Range"), "bytes=" + std::to_string(cut) + "-");
            EXPECT_EQ(requests[1].header("If-Range"), c.ifRange);
            // When the file did not change, the resume's 206 has to complete the download, so a
            // third request would mean the same bytes were fetched twice.
            if (c.continues) {
                EXPECT_EQ(requests.size(), 2u) << "the same file was fetched again";
            }
        }
    }
}

// For each kind of damage, checks that the session sets the damaged journal aside, keeps the
// orphaned partial file, and then works normally with a new journal.
TEST(ResumeAcrossStops, ADamagedJournalIsSetAsideAndNothingThatCanBeKeptIsLost) {
    // 128 KiB is 131072 bytes, the point where the host holds its answer.
    const std::size_t cut = 128 * 1024;
    const std::string body = patternBytes(400 * 1024, 25);
    // "garbage" replaces the journal with 8192 pattern bytes; "truncated" cuts it to half its
    // size.
    for (const char* damage : {"garbage", "truncated"}) {
        SCOPED_TRACE(damage);
        TempFolder folder;
        FakeFileHost host;
        FakeFileHost::File held;
        held.body = body;
        held.etag = "\"j1\"";
        held.holdAfter = cut;
        host.serve("/f.mp4", held);
        const fs::path sessionFolder = folder / "session";
        const fs::path journal = sessionFolder / "journal.sqlite";
        {
            // The first session lives in its own scope, so it is destroyed, and its journal is
            // closed, before the file is damaged.
            SessionRecorder recorder;
            BackgroundSession session(sessionIn(folder), recorder);
            auto task = session.downloadTask({host.url("/f.mp4"), {}});
            task->resume();
            ASSERT_TRUE(testkit::waitUntil([&] { return task->countOfBytesReceived() == static_cast<std::int64_t>(cut); }));
            task->suspend();
            listTasks(session);  // the suspension is in the journal
        }
        // The partial file holds exactly cut bytes before the damage, so any bytes missing later
        // were lost in the recovery.
        ASSERT_EQ(largestPartial(sessionFolder), static_cast<std::int64_t>(cut));
        if (std::string(damage) == "garbage") {
            std::ofstream(journal, std::ios::binary | std::ios::trunc) << patternBytes(8192, 26);
        } else {
            fs::resize_file(journal, fs::file_size(journal) / 2);
        }

        {
            SessionRecorder recorder;
            BackgroundSession session(sessionIn(folder), recorder);
            // damagedJournal gives the path that the damaged journal was set aside at: the file
            // must exist and its name must contain "journal-damaged-".
            ASSERT_TRUE(session.damagedJournal());
            EXPECT_TRUE(fs::exists(*session.damagedJournal()));
            EXPECT_NE(fs::path(*session.damagedJournal()).filename().string().find("journal-damaged-"), std::string::npos);
            // No task comes back, because the journal rows that named it could not be read.
            EXPECT_TRUE(listTasks(session).empty());
        }
        // The partial file that no row names any more is kept for the user.
        std::vector<fs::path> kept;
        // The search is recursive because the kept partial file is expected to sit in a subfolder,
        // checked below to start with "Recovered-".
        for (const auto& item : fs::recursive_directory_iterator(sessionFolder)) {
            if (item.path().extension() == ".part") kept.push_back(item.path());
        }
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_TRUE(readFile(kept[0].string()) == body.substr(0, cut));
        // rfind with position 0 tests for a prefix: it returns 0 only when the folder name starts
        // with "Recovered-".
        EXPECT_EQ(kept[0].parent_path().filename().string().rfind("Recovered-", 0), 0u);

        // The new journal is in use: a download started later survives a kill.
        host.serve("/g.mp4", held);
        // The same kill test as the crash case, run against the journal that was created after the
        // damage.
        ASSERT_TRUE(downloadInAChildAndKillIt(folder, host.url("/g.mp4"), static_cast<std::int64_t>(cut)));
        // /g.mp4 is served again, answered with status 200, so the resumed download can finish.
        host.serve("/g.mp4", {body, "\"j1\"", "", true, std::nullopt, std::chrono::milliseconds(0), 200});
        SessionRecorder recorder;
        BackgroundSession session(sessionIn(folder), recorder);
        // A start with a readable journal reports no damaged journal.
        EXPECT_FALSE(session.damagedJournal());
        auto tasks = listTasks(session);
        ASSERT_EQ(tasks.size(), 1u);
        auto done = recorder.completion(tasks[0], std::chrono::seconds(30));
        ASSERT_TRUE(done);
        EXPECT_FALSE(done->error);
        ASSERT_EQ(recorder.of("file", tasks[0]).size(), 1u);
        EXPECT_TRUE(recorder.of("file", tasks[0])[0].bytes == body);
        // The last request asks for "bytes=131072-", which shows that the partial file left by the
        // killed child was reused.
        EXPECT_EQ(host.server().requestsTo("/g.mp4").back().header("Range"), "bytes=" + std::to_string(cut) + "-");
        EXPECT_TRUE(fs::exists(kept[0])) << "a later healthy start removed the kept partial file";
    }
}

// A download whose bytes were all on disk when the process died must be finished from the partial
// file alone, with no request to the host.
TEST(ResumeAcrossStops, AllBytesInBeforeACrashAreHandedOverWithoutARequest) {
    TempFolder folder;
    FakeFileHost host;
    const std::string body = patternBytes(300 * 1024, 27);
    FakeFileHost::File file;
    file.body = body;
    file.etag = "\"w\"";
    // Every byte is sent, then the answer is held open: the process dies before the hand-over.
    file.holdAfter = body.size() - 1;
    host.serve("/f.mp4", file);
    // The child dies with body.size() - 1 bytes in its partial file, that is 307199 of 307200.
    ASSERT_TRUE(downloadInAChildAndKillIt(folder, host.url("/f.mp4"), static_cast<std::int64_t>(body.size() - 1)));
    // The last byte, written by hand as if the cut came just after it arrived.
    for (const auto& item : fs::directory_iterator(folder / "session")) {
        if (item.path().extension() == ".part") std::ofstream(item.path(), std::ios::binary | std::ios::app) << body.back();
    }
    // Forgets the child's requests, so the final check sees only what the new session asked for.
    host.server().clearRequests();
    SessionRecorder recorder;
    BackgroundSession session(sessionIn(folder), recorder);
    auto tasks = listTasks(session);
    ASSERT_EQ(tasks.size(), 1u);
    // Uses completion's default 20 s timeout.
    auto done = recorder.completion(tasks[0]);
    ASSERT_TRUE(done);
    EXPECT_FALSE(done->error);
    ASSERT_EQ(recorder.of("file", tasks[0]).size(), 1u);
    EXPECT_TRUE(recorder.of("file", tasks[0])[0].bytes == body);
    EXPECT_TRUE(host.server().requestsTo("/f.mp4").empty()) << "a complete file was asked for again";
}
