/*
 * Notes database files found damaged and checks files for damage. isDamage sorts SQLite result
 * codes, and note writes the reason into a file beside the database. Once per path per process,
 * note also logs a line and calls the callback that setWhenFirstNoted gave. noted and clear read
 * and remove that file for the next launch, and checkInBackground runs a read-only quick check on
 * the global queue and passes any fault to note. One mutex guards the shared Telling state; the
 * callback is copied out under it and called after it is released.
 */
#include "platform/db/DamageNote.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PrivateFiles.h"

#include <sqlite3.h>

#include <fstream>
#include <iterator>
#include <mutex>
#include <set>

namespace db::damage {

bool isDamage(int code) {
    // Extended codes keep the primary code in the low byte, so SQLITE_CORRUPT_INDEX, for example,
    // masks down to SQLITE_CORRUPT.
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string notePath(const std::string& databasePath) { return databasePath + ".damage-noted"; }

namespace {

struct Telling {
    std::mutex mutex;
    std::set<std::string> told;
    std::function<void(const std::string&)> whenFirstNoted;
};

Telling& telling() {
    static Telling shared;
    return shared;
}

}  // namespace

void setWhenFirstNoted(std::function<void(const std::string& databasePath)> told) {
    auto& state = telling();
    std::lock_guard lock(state.mutex);
    state.whenFirstNoted = std::move(told);
}

void note(const std::string& databasePath, const std::string& reason) {
    if (databasePath.empty()) return;
    auto& state = telling();
    std::function<void(const std::string&)> tell;
    {
        std::lock_guard lock(state.mutex);
        if (!privatefiles::writeFile(notePath(databasePath), reason + "\n"))
            console::line("cannot note that the database file " + databasePath + " is damaged");
        // The note file is rewritten on every call, but the log line and the callback come only
        // when the path is new to the set. A path spelled differently (relative, or through a
        // link) counts as another file.
        if (!state.told.insert(databasePath).second) return;
        console::line("the database file " + databasePath + " is damaged (" + reason +
                      "); the next launch sets it aside");
        tell = state.whenFirstNoted;
    }
    // Called outside the lock, so the callback may itself call note or setWhenFirstNoted without
    // blocking on the non-recursive mutex.
    if (tell) tell(databasePath);
}

std::optional<std::string> noted(const std::string& databasePath) {
    std::ifstream in(notePath(databasePath), std::ios::binary);
    if (!in) return std::nullopt;
    std::string reason((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
    return reason.empty() ? std::string("damage found while the app ran") : reason;
}

void clear(const std::string& databasePath) {
    std::error_code ec;
    std::filesystem::remove(notePath(databasePath), ec);
}

namespace {

// SQLite's verdict on the file: empty when sound, else what it found.
std::string quickCheck(const std::string& databasePath) {
    sqlite3* handle = nullptr;
    int rc = sqlite3_open_v2(databasePath.c_str(), &handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    std::string verdict;
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(handle, 2000);
        sqlite3_stmt* statement = nullptr;
        rc = sqlite3_prepare_v2(handle, "PRAGMA quick_check(1)", -1, &statement, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(statement);
            if (rc == SQLITE_ROW) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
                verdict = text ? text : "";
                if (verdict == "ok") verdict.clear();
                rc = SQLITE_OK;
            }
        }
        sqlite3_finalize(statement);
    }
    // Only a damage code yields a verdict, taken from SQLite's message. Any other failure, such as
    // a busy timeout or a missing file, leaves the verdict empty, so the file counts as sound.
    if (rc != SQLITE_OK && isDamage(rc)) verdict = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
    sqlite3_close_v2(handle);
    // Newlines become spaces so that the note stays on one line when it is read back.
    for (char& c : verdict)
        if (c == '\n') c = ' ';
    return verdict;
}

}  // namespace

void checkInBackground(const std::string& databasePath, std::function<void(bool sound)> done) {
    dispatch::global().async([databasePath, done = std::move(done)] {
        const std::string verdict = quickCheck(databasePath);
        if (!verdict.empty()) note(databasePath, verdict);
        if (done) done(verdict.empty());
    });
}

}  // namespace db::damage
