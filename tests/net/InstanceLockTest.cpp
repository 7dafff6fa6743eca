#include "TestFiles.h"
#include "ChildTest.h"
#include "FlockFailure.h"
#include "platform/foundation/InstanceLock.h"
#include "platform/net/cookies/CookieStorage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <algorithm>
#include <thread>
#include <sstream>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using net::CookieStorage;

namespace {

namespace fs = std::filesystem;

fs::path freshFolder(const std::string& name) { return testkit::freshFolder("instance-lock", name); }

using testkit::fileBytes;
using testkit::writeBytes;

const CookieStorage::KeptDomains siteExample = [] { return std::vector<std::string>{"site.example"}; };

void answerSets(CookieStorage& storage, const std::string& line) {
    const QUrl site("https://www.site.example/");
    storage.setCookies(CookieStorage::cookiesFromHeaders({{"Set-Cookie", line}}, site), site);
}

// The record of a process that has ended: one started and waited for.
std::string goneProcessRecord() {
    pid_t child = 0;
    char program[] = "/bin/true";
    char* argv[] = {program, nullptr};
    if (::posix_spawn(&child, program, nullptr, nullptr, argv, environ) != 0) return {};
    int status = 0;
    ::waitpid(child, &status, 0);
    return std::to_string(child) + " 0 -\n";
}

// The record of a holder killed but not reaped (a zombie, as a holder is until its parent waits
// for it): one started and left unwaited; `child` is its id, for the caller to reap.
std::string zombieRecord(pid_t& child) {
    char program[] = "/bin/true";
    char* argv[] = {program, nullptr};
    if (::posix_spawn(&child, program, nullptr, nullptr, argv, environ) != 0) return {};
    const std::string stat = "/proc/" + std::to_string(child) + "/stat";
    std::vector<std::string> fields;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(stat);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        fields.clear();
        std::istringstream words(text.substr(std::min(text.size(), text.rfind(')') + 1)));
        for (std::string word; words >> word;) fields.push_back(word);
        // Fields from the third on: the state, then field 22 (the start) is the 20th.
        if (fields.size() >= 20 && fields[0] == "Z") break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (fields.size() < 20 || fields[0] != "Z") return {};
    std::string own = InstanceLock::ownRecord();
    const std::string boot = own.substr(own.rfind(' ') + 1);
    return std::to_string(child) + " " + fields[19] + " " + boot;
}

// This process's record with one word changed (0: id, 1: start, 2: boot).
std::string ownRecordWith(int word, const std::string& value) {
    std::vector<std::string> words;
    std::string record = InstanceLock::ownRecord();
    for (std::size_t at = 0; at < record.size();) {
        const std::size_t end = record.find_first_of(" \n", at);
        words.push_back(record.substr(at, end - at));
        at = end + 1;
    }
    words.at(static_cast<std::size_t>(word)) = value;
    return words[0] + " " + words[1] + " " + words[2] + "\n";
}

}  // namespace

// Where flock fails, the lock file's record decides: one that names a running process keeps the
// file from this store (it writes nothing), one of a process that is gone, or of an id reused by
// another process, or from another boot, or no record, is taken over and the store writes.
TEST(InstanceLock, WhereLocksFailTheRecordOfARunningHolderKeepsTheFile) {
    const std::string gone = goneProcessRecord();
    ASSERT_FALSE(gone.empty());
    pid_t zombie = 0;
    const std::string unreaped = zombieRecord(zombie);
    ASSERT_FALSE(unreaped.empty());
    struct Reaped {
        pid_t child;
        ~Reaped() {
            int status = 0;
            if (child > 0) ::waitpid(child, &status, 0);
        }
    } reaped{zombie};
    const std::string running = InstanceLock::ownRecord();
    ASSERT_TRUE(InstanceLock::namesRunningProcess(running));
    struct Case {
        const char* what;
        std::optional<std::string> record;  // nullopt: no lock file
        bool heldElsewhere;
    };
    const std::vector<Case> cases = {
        {"no lock file", std::nullopt, false},
        {"an empty lock file", "", false},
        {"garbage", "not a record\n", false},
        {"a process that is gone", gone, false},
        {"a holder killed but not reaped", unreaped, false},
        {"an id another process took since", ownRecordWith(1, "1"), false},
        {"an earlier boot", ownRecordWith(2, "00000000-0000-0000-0000-000000000000"), false},
        {"a running process", running, true},
        {"a running process whose start cannot be told", ownRecordWith(1, "0"), true},
    };
    const testkit::FlockFails noLocks;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = freshFolder("record") / "cookies.json";
        const fs::path lock = file.string() + ".lock";
        writeBytes(file, "[]");
        if (c.record) writeBytes(lock, *c.record);
        {
            CookieStorage store(file.string(), siteExample);
            EXPECT_EQ(store.fileHeldElsewhere(), c.heldElsewhere);
            answerSets(store, "sid=1; Path=/; Max-Age=3600");
            EXPECT_EQ(fileBytes(file) == "[]", c.heldElsewhere);
            // The holder's record is in the file while it holds it; another's is left as it was.
            EXPECT_EQ(fileBytes(lock), c.heldElsewhere ? *c.record : running);
            // A second store of this process finds the file kept.
            CookieStorage second(file.string(), siteExample);
            EXPECT_TRUE(second.fileHeldElsewhere());
        }
        // Letting go clears the holder's own record; another's stays.
        EXPECT_EQ(fileBytes(lock), c.heldElsewhere ? *c.record : "");
        // Nothing is left beside it.
        std::vector<std::string> beside;
        for (const auto& entry : fs::directory_iterator(file.parent_path())) beside.push_back(entry.path().filename().string());
        EXPECT_EQ(beside.size(), 2u) << ::testing::PrintToString(beside);
    }
}

// A second instance of the app is another process. Here its flock fails: whether the first
// could lock or not, the second writes nothing while the first runs, and takes the file once the
// first is gone.
TEST(InstanceLock, ASecondInstanceWhoseLocksFailDoesNotWrite) {
    for (const bool firstLocks : {true, false}) {
        SCOPED_TRACE(firstLocks ? "the first instance locks" : "neither instance can lock");
        const fs::path file = freshFolder(firstLocks ? "first-locks" : "no-locks") / "cookies.json";
        std::optional<testkit::FlockFails> noLocks;
        if (!firstLocks) noLocks.emplace();
        auto first = std::make_unique<CookieStorage>(file.string(), siteExample);
        ASSERT_FALSE(first->fileHeldElsewhere());
        answerSets(*first, "first=1; Path=/; Max-Age=3600");
        const std::string written = fileBytes(file);
        ASSERT_NE(written.find("first"), std::string::npos);
        auto second = [&](const char* expect) {
            return testkit::runChildTest("InstanceLockChild.SecondInstance",
                                         {{testkit::kFlockFailsVariable, "1"},
                                          {"TESTKIT_COOKIE_FILE", file.string()},
                                          {"TESTKIT_EXPECT", expect}},
                                         std::chrono::minutes(2));
        };
        const testkit::ChildEnd whileRunning = second("held-elsewhere");
        ASSERT_TRUE(whileRunning.ended);
        EXPECT_EQ(whileRunning.exitStatus, 0) << whileRunning.output;
        EXPECT_EQ(fileBytes(file), written);

        first.reset();
        const testkit::ChildEnd afterwards = second("alone");
        ASSERT_TRUE(afterwards.ended);
        EXPECT_EQ(afterwards.exitStatus, 0) << afterwards.output;
        EXPECT_NE(fileBytes(file).find("second"), std::string::npos);
    }
}

// The second instance of the test above, run in a process of its own.
TEST(InstanceLockChild, SecondInstance) {
    const char* file = std::getenv("TESTKIT_COOKIE_FILE");
    if (!file) GTEST_SKIP() << "run by InstanceLock.ASecondInstanceWhoseLocksFailDoesNotWrite";
    const bool alone = std::string(std::getenv("TESTKIT_EXPECT")) == "alone";
    CookieStorage store(file, siteExample);
    EXPECT_EQ(store.fileHeldElsewhere(), !alone);
    answerSets(store, "second=1; Path=/; Max-Age=3600");
    if (!alone) store.deleteSiteCookies();
}
