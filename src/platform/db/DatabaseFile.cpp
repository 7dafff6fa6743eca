#include "platform/db/DatabaseFile.h"

#include "platform/foundation/DamagedFile.h"
#include "platform/foundation/Log.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace db {

namespace {

// The files SQLite keeps beside a database; they belong to it and move with it.
constexpr const char* kJournalSuffixes[] = {"-wal", "-shm", "-journal"};

// Whether a new file can be made in `folder`; the reason when not.
bool folderTakesFiles(const std::filesystem::path& folder, std::string& reason) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        reason = ec.message();
        return false;
    }
    std::string probe = (folder / ".write-check-XXXXXX").string();
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

enum class Health { sound, damaged, unreadable };

// Runs SQLite's quick check on the existing file. Read-only: a read-write connection would, as
// it closes, copy the write-ahead log into the file and delete the log, changing a damaged file
// before it is set aside.
Health examine(const std::string& path, std::string& reason) {
    sqlite3* handle = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    Health health = Health::sound;
    sqlite3_stmt* statement = nullptr;
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(handle, 2000);
        rc = sqlite3_prepare_v2(handle, "PRAGMA quick_check(1)", -1, &statement, nullptr);
    }
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            std::string verdict = text ? text : "";
            if (verdict != "ok") {
                health = Health::damaged;
                // SQLite's report runs over lines; the console gets one.
                for (char& c : verdict)
                    if (c == '\n') c = ' ';
                reason = verdict;
            }
            rc = SQLITE_OK;
        }
    }
    if (rc != SQLITE_OK) {
        const int primary = rc & 0xff;
        reason = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
        if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) health = Health::damaged;
        // Held by another process right now: not a fault of the file, left alone.
        else if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) health = Health::sound;
        else health = Health::unreadable;
    }
    sqlite3_finalize(statement);
    sqlite3_close_v2(handle);
    return health;
}

}  // namespace

DatabaseFileCheck checkDatabaseFile(const std::string& path) {
    DatabaseFileCheck check;
    check.path = path;
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty()) folder = ".";
    check.folder = folder.string();

    auto unusable = [&](DatabaseFileCheck::Outcome outcome, const std::string& what) {
        check.outcome = outcome;
        console::line(what + " (" + check.reason + "); the app cannot keep its data");
        return check;
    };
    using Outcome = DatabaseFileCheck::Outcome;
    if (!folderTakesFiles(folder, check.reason))
        return unusable(Outcome::folderNotWritable, "Data folder " + check.folder + " cannot be written");

    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return check;
        check.reason = std::strerror(errno);
        return unusable(Outcome::fileUnusable, "Database file " + path + " cannot be read");
    }
    // An empty file is an empty database to SQLite.
    if (S_ISREG(info.st_mode) && info.st_size == 0) return check;

    switch (examine(path, check.reason)) {
    case Health::sound: check.reason.clear(); return check;
    case Health::unreadable: return unusable(Outcome::fileUnusable, "Database file " + path + " cannot be opened");
    case Health::damaged: break;
    }
    std::string moveError;
    auto aside = setAsideDamagedFile(path, &moveError);
    if (!aside) {
        check.reason += "; cannot be moved aside: " + moveError;
        return unusable(Outcome::fileUnusable, "Database file " + path + " is damaged");
    }
    for (const char* suffix : kJournalSuffixes) {
        const std::string journal = path + suffix;
        if (::access(journal.c_str(), F_OK) == 0) std::rename(journal.c_str(), (*aside + suffix).c_str());
    }
    check.outcome = Outcome::setAside;
    check.setAsidePath = *aside;
    console::line("Database file " + path + " is damaged (" + check.reason + "); kept as " + *aside +
                  ", a new one is created and filled again from the site");
    return check;
}

}  // namespace db
