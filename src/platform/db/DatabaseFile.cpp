#include "platform/db/DatabaseFile.h"

#include "platform/db/CleanClose.h"
#include "platform/db/DamageNote.h"
#include "platform/db/Error.h"
#include "platform/db/FileOwner.h"
#include "platform/foundation/DamagedFile.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PrivateFiles.h"
#include "platform/foundation/StoreFile.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdint>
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

// Whether a new file can be made in `folder` (made private when missing, and set so when it is
// the app's data folder); the reason when not.
bool folderTakesFiles(const std::filesystem::path& folder, std::string& reason) {
    std::error_code ec;
    if (!privatefiles::makeFolder(folder, ec, folder == privatefiles::dataFolder())) {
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

enum class Health { sound, damaged, unreadable, otherProgram, newer };

struct Examination {
    Health health = Health::sound;
    std::string reason;
    std::uint64_t version = 0;
    bool scanned = false;  // the quick check ran
};

// The first column of the first row of `sql`; SQLite's result code.
int queryInteger(sqlite3* handle, const char* sql, std::int64_t& value) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW) value = sqlite3_column_int64(statement, 0);
        if (rc == SQLITE_ROW || rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    sqlite3_finalize(statement);
    return rc;
}

// Runs SQLite's quick check on the existing file: SQLite's verdict ("ok" or the first fault
// found) in `verdict`, and its result code.
int quickCheck(sqlite3* handle, std::string& verdict) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(handle, "PRAGMA quick_check(1)", -1, &statement, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            verdict = text ? text : "";
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(statement);
    return rc;
}

// Looks at the existing file: whose it is, its schema version (neither needs the schema read,
// so a file of a newer version is told even when this SQLite cannot read its tables), then
// SQLite's quick check. Read-only: a read-write connection would, as it closes, copy the
// write-ahead log into the file and delete the log, changing a damaged file before it is set
// aside.
// The quick check is left out (`scan` false) for a file as the app left it at its last clean close.
Examination examine(const std::string& path, const Configuration& configuration, bool scan) {
    Examination found;
    sqlite3* handle = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    std::int64_t version = 0;
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(handle, 2000);
        rc = queryInteger(handle, "PRAGMA user_version", version);
    }
    FileOwner owner;
    if (rc == SQLITE_OK) {
        found.version = static_cast<std::uint64_t>(version);
        try {
            owner = fileOwner(handle, configuration);
        } catch (const Error& e) {
            rc = e.code() != SQLITE_OK ? e.code() : SQLITE_ERROR;
            found.reason = sqlite3_errstr(rc);
        }
    }
    std::string verdict = "ok";
    if (rc == SQLITE_OK) {
        if (owner.verdict == FileOwner::Verdict::otherProgram) {
            found.health = Health::otherProgram;
            found.reason = owner.reason;
        } else if (configuration.schemaVersion != 0 && found.version > configuration.schemaVersion) {
            found.health = Health::newer;
            found.reason = "schema version " + std::to_string(found.version) + ", newer than " +
                           std::to_string(configuration.schemaVersion);
        } else if (scan) {
            found.scanned = true;
            rc = quickCheck(handle, verdict);
        }
    }
    if (rc == SQLITE_OK && verdict != "ok") {
        found.health = Health::damaged;
        // SQLite's report runs over lines; the console gets one.
        for (char& c : verdict)
            if (c == '\n') c = ' ';
        found.reason = verdict;
    }
    if (rc != SQLITE_OK) {
        const int primary = rc & 0xff;
        if (found.reason.empty()) found.reason = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
        if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) found.health = Health::damaged;
        // Held by another process right now: not a fault of the file, left alone.
        else if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) found.health = Health::sound;
        else found.health = Health::unreadable;
    }
    sqlite3_close_v2(handle);
    return found;
}

}  // namespace

DatabaseFileCheck checkDatabaseFile(const Configuration& configuration) {
    using Outcome = DatabaseFileCheck::Outcome;
    using Cause = DatabaseFileCheck::Cause;
    DatabaseFileCheck check;
    const std::string path = configuration.path.empty() ? defaultDatabasePath() : configuration.path;
    check.path = path;
    if (path.empty()) {
        check.outcome = Outcome::noDataFolder;
        check.reason = "$HOME is not set and this user has no home folder of their own";
        console::line("There is no data folder (" + check.reason + "); the app cannot keep its data");
        return check;
    }
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty()) folder = ".";
    check.folder = folder.string();

    auto unusable = [&](Outcome outcome, const std::string& what) {
        check.outcome = outcome;
        console::line(what + " (" + check.reason + "); the app cannot keep its data");
        return check;
    };
    // Moves `from` aside (with the journal files beside `journalBase`, when given); false with
    // the reason when it cannot be moved.
    auto setAside = [&](Cause cause, const std::string& from, const std::string& journalBase) {
        check.cause = cause;
        check.setAsideFrom = from;
        std::string moveError;
        auto aside = setAsideDamagedFile(from, &moveError);
        if (!aside) {
            check.reason += "; cannot be moved aside: " + moveError;
            return false;
        }
        if (!journalBase.empty()) {
            for (const char* suffix : kJournalSuffixes) {
                const std::string journal = journalBase + suffix;
                struct stat info {};
                if (::lstat(journal.c_str(), &info) == 0) std::rename(journal.c_str(), (*aside + suffix).c_str());
            }
            std::remove(cleanclose::recordPath(journalBase).c_str());
        }
        check.outcome = Outcome::setAside;
        check.setAsidePath = *aside;
        return true;
    };
    if (!folderTakesFiles(folder, check.reason))
        return unusable(Outcome::folderNotWritable, "Data folder " + check.folder + " cannot be written");

    auto file = StoreFile::open(path);
    switch (file.kind()) {
    case StoreFile::Kind::missing:
    case StoreFile::Kind::regular: break;
    case StoreFile::Kind::failed:
        check.reason = std::strerror(file.error());
        return unusable(Outcome::fileUnusable, "Database file " + path + " cannot be read");
    case StoreFile::Kind::folder:
        check.reason = std::strerror(EISDIR);
        return unusable(Outcome::fileUnusable, "Database file " + path + " cannot be opened");
    case StoreFile::Kind::special:
    case StoreFile::Kind::link:
        check.reason = "not a regular file: " + file.description();
        if (!setAside(Cause::notRegularFile, path, path))
            return unusable(Outcome::fileUnusable, "Database file " + path + " is " + file.description());
        console::line("Database file " + path + " is " + file.description() + "; moved to " + check.setAsidePath +
                      ", a new one is created and filled again from the site");
        return check;
    }

    // SQLite keeps the journal files beside the file a link leads to. One that is no file would
    // hold SQLite's first read of the database forever (a FIFO) or fail it; it holds nothing of
    // the database and is set aside by itself.
    std::string journalBase = path;
    if (file.kind() == StoreFile::Kind::regular) {
        std::error_code ec;
        if (auto resolved = std::filesystem::canonical(path, ec); !ec) journalBase = resolved.string();
    }
    for (const char* suffix : kJournalSuffixes) {
        const std::string journal = journalBase + suffix;
        auto journalFile = StoreFile::open(journal);
        if (journalFile.kind() != StoreFile::Kind::special) continue;
        check.reason = journal + " is not a regular file: " + journalFile.description();
        if (!setAside(Cause::notRegularFile, journal, {}))
            return unusable(Outcome::fileUnusable, "Database journal " + journal + " is " + journalFile.description());
        console::line("Database journal " + journal + " is " + journalFile.description() + "; moved to " +
                      check.setAsidePath);
    }
    // No file yet, or an empty one (an empty database to SQLite).
    if (file.kind() == StoreFile::Kind::missing || file.size() == 0) return check;

    const std::string journalReason = check.reason;
    // Damage met while the app last ran (a read's malformed page, the check after a launch's
    // first frame) counts whatever the record of the last clean close says.
    const auto damageNoted = damage::noted(path);
    Examination found;
    if (damageNoted) {
        found.health = Health::damaged;
        found.reason = *damageNoted;
    } else {
        found = examine(path, configuration, !cleanclose::closedCleanly(path));
    }
    check.reason = found.reason;
    check.scanned = found.scanned;
    switch (found.health) {
    case Health::sound: check.reason = journalReason; return check;
    case Health::unreadable: return unusable(Outcome::fileUnusable, "Database file " + path + " cannot be opened");
    case Health::newer:
        check.outcome = Outcome::newerSchema;
        check.storedVersion = found.version;
        console::line("Database file " + path + " is of a newer version of the app (" + check.reason +
                      "); it is left as it is and the app does not start");
        return check;
    case Health::damaged:
    case Health::otherProgram: break;
    }
    const bool damaged = found.health == Health::damaged;
    const std::string what = damaged ? "is damaged" : "is another program's";
    if (!setAside(damaged ? Cause::damaged : Cause::otherProgram, path, journalBase))
        return unusable(Outcome::fileUnusable, "Database file " + path + " " + what);
    damage::clear(path);
    console::line("Database file " + path + " " + what + " (" + check.reason + "); kept as " + check.setAsidePath +
                  ", a new one is created and filled again from the site");
    return check;
}

}  // namespace db
