/*
 * Tests the launch check (`db::checkDatabaseFile`) against the ways a catalogue file can be found
 * at start: damaged, missing, unreadable, in a folder that cannot be written, not a regular file,
 * another program's, unmarked from before the mark, or of a newer version. Each case starts in an
 * empty folder of its own and builds its file with `storeCatalogueTitles` or raw SQL through
 * `execute`. It then runs the check, often capturing its console lines, and compares the outcome,
 * cause and bytes of anything set aside with what was there before. Every helper opens and closes
 * its own handle, so no connection is open while a check runs.
 */
#include "CatalogueFiles.h"
#include "FileModesObeyed.h"
#include "PlantedFifo.h"
#include "TestFiles.h"

#include "model/CatalogueDatabase.h"
#include "model/Media.h"
#include "platform/db/DatabaseFile.h"
#include "platform/db/ObjectDatabase.h"
#include "platform/db/Sqlite.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using Outcome = db::DatabaseFileCheck::Outcome;

using testkit::fileBytes;
using testkit::writeBytes;

// A folder of its own under the test program's private data folder, empty.
fs::path freshFolder(const std::string& name) { return testkit::freshFolder("database-file", name); }

using testkit::storeCatalogueTitles;

db::Configuration configurationFor(const fs::path& path, bool marked = true) {
    return testkit::catalogueConfigurationFor(path, marked);
}

// Runs `sql` on the file at `path` through a connection of its own, closed on return.
void execute(const fs::path& path, const std::string& sql) {
    // A raw SQLite connection, not the database layer, so it can write what `Database::open`
    // refuses, such as another program's mark or `user_version` 99. A failed open ends the helper
    // through the assertion without running `sql`.
    std::string error;
    auto connection = db::sqlite::Connection::open(path.string(), &error);
    ASSERT_TRUE(connection) << error;
    connection->exec(sql);
}

// Reads through a raw connection, so reading `application_id` never goes through `Database::open`,
// which marks an unmarked file. On a failed open it records the failure and gives -1.
std::int64_t queryInteger(const fs::path& path, const std::string& sql) {
    std::string error;
    auto connection = db::sqlite::Connection::open(path.string(), &error);
    EXPECT_TRUE(connection) << error;
    return connection ? connection->queryInteger(sql) : -1;
}

// Opens through the database layer, so on an unmarked file of the app this open itself sets the
// mark, as the before-the-mark test relies on; gives 0 when the open fails.
std::size_t storedTitles(const fs::path& path) {
    std::string error;
    auto database = db::Database::open(configurationFor(path), &error);
    EXPECT_TRUE(database) << error;
    return database ? database->objects<Media>().count() : 0;
}

// Runs the check and gives the console lines it wrote.
db::DatabaseFileCheck checkCapturingConsole(const fs::path& path, std::vector<std::string>& lines) {
    // Only the check's own output is captured. The split below drops a trailing newline: "a\nb\n"
    // gives start 0, end 1 → "a", then start 2, end 3 → "b", then start 4 equals the size and
    // stops, so two lines; empty output gives no lines.
    testing::internal::CaptureStderr();
    auto check = db::checkDatabaseFile(configurationFor(path));
    const std::string text = testing::internal::GetCapturedStderr();
    lines.clear();
    for (std::size_t start = 0, end; start < text.size(); start = end + 1) {
        end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
    }
    return check;
}

// Only direct entries of `folder` are looked at; anything whose name contains ".damaged-" counts
// as set aside.
std::vector<fs::path> setAsideFiles(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().find(".damaged-") != std::string::npos) found.push_back(entry.path());
    return found;
}

}  // namespace

// Each damage is made from the intact bytes of a 60-title file written by the app, with a stale
// write-ahead log placed beside it.
TEST(DatabaseFile, ADamagedFileIsSetAsideAsItIsAndANewDatabaseWorks) {
    struct Damage {
        const char* what;
        std::string (*make)(const std::string& intact);
    };
    const std::vector<Damage> damages{
        {"garbage", [](const std::string&) {
             // 8192 bytes of a fixed non-zero pattern, with no SQLite header at all.
             std::string bytes(8192, '\0');
             for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7919 % 251);
             return bytes;
         }},
        {"cut short", [](const std::string& intact) { return intact.substr(0, intact.size() / 2 + 100); }},
        {"cut inside its header", [](const std::string& intact) { return intact.substr(0, 60); }},
        {"garbled pages", [](const std::string& intact) {
             std::string bytes = intact;
             // Bytes 8192 to 16383, the third and fourth 4096-byte pages, overwritten; the header
             // page is left whole, so the damage shows only when the pages are read.
             for (std::size_t i = 4096 * 2; i < bytes.size() && i < 4096 * 4; ++i) bytes[i] = static_cast<char>(0xA5);
             return bytes;
         }},
    };
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.what);
        const fs::path folder = freshFolder("damaged");
        const fs::path path = folder / "default.sqlite";
        storeCatalogueTitles(path, 60);
        // A clean close leaves no write-ahead log, so the "-wal" written below is the only one,
        // and its bytes prove it moved with the file.
        ASSERT_FALSE(fs::exists(path.string() + "-wal"));
        const std::string intact = fileBytes(path);
        // More than five pages, so the garbled range lies wholly inside the file.
        ASSERT_GT(intact.size(), 4096u * 5);
        const std::string damaged = damage.make(intact);
        writeBytes(path, damaged);
        writeBytes(path.string() + "-wal", "stale journal");

        std::vector<std::string> lines;
        const auto check = checkCapturingConsole(path, lines);
        EXPECT_EQ(check.outcome, Outcome::setAside) << check.reason;
        EXPECT_EQ(check.cause, db::DatabaseFileCheck::Cause::damaged);
        EXPECT_FALSE(check.reason.empty());
        // The file and its journal files, moved together; nothing of them is left in place.
        EXPECT_EQ(fs::path(check.setAsidePath).parent_path(), folder);
        EXPECT_EQ(fileBytes(check.setAsidePath), damaged);
        EXPECT_EQ(fileBytes(check.setAsidePath + "-wal"), "stale journal");
        for (const char* suffix : {"", "-wal", "-shm"}) EXPECT_FALSE(fs::exists(path.string() + suffix)) << suffix;
        // Exactly one console line, and it names where the file went.
        ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
        EXPECT_NE(lines[0].find(check.setAsidePath), std::string::npos) << lines[0];

        // A new database takes its place and works; the next start finds it sound.
        storeCatalogueTitles(path, 3);
        EXPECT_EQ(storedTitles(path), 3u);
        EXPECT_EQ(db::checkDatabaseFile(configurationFor(path)).outcome, Outcome::ready);
        EXPECT_EQ(fileBytes(check.setAsidePath), damaged);
    }
}

TEST(DatabaseFile, ASoundOrMissingFileIsLeftAlone) {
    const fs::path folder = freshFolder("sound");
    const fs::path path = folder / "default.sqlite";
    std::vector<std::string> lines;
    // A missing file counts as ready: no line, and the check makes no file.
    EXPECT_EQ(checkCapturingConsole(path, lines).outcome, Outcome::ready);
    EXPECT_TRUE(lines.empty());
    EXPECT_FALSE(fs::exists(path));

    storeCatalogueTitles(path, 60);
    const std::string intact = fileBytes(path);
    EXPECT_EQ(checkCapturingConsole(path, lines).outcome, Outcome::ready);
    EXPECT_TRUE(lines.empty());
    // The check on a sound file changes none of its bytes.
    EXPECT_EQ(fileBytes(path), intact);
    EXPECT_TRUE(setAsideFiles(folder).empty());
    EXPECT_EQ(storedTitles(path), 60u);
    // A file the app makes carries its mark.
    EXPECT_EQ(queryInteger(path, "PRAGMA application_id"), catalogueApplicationId);
}

// Two unwritable places: a path whose parent is a regular file, so the folder cannot be made, and
// a folder of mode 0500.
TEST(DatabaseFile, AFolderThatCannotBeWrittenIsNamed) {
    // A file where the folder should be, and a folder of mode 0500 (obeyed even by root).
    const fs::path base = freshFolder("unwritable");
    const fs::path blocked = base / "blocked";
    writeBytes(blocked, "a file, not a folder");
    const fs::path readOnly = base / "read-only";
    fs::create_directories(readOnly);
    ::chmod(readOnly.c_str(), 0500);
    for (const auto& folder : {blocked / "data", readOnly}) {
        SCOPED_TRACE(folder.string());
        std::vector<std::string> lines;
        db::DatabaseFileCheck check;
        {
            // The check runs inside this scope; the assertions below run after `modes` is gone.
            FileModesObeyed modes;
            ASSERT_TRUE(modes.active());
            check = checkCapturingConsole(folder / "default.sqlite", lines);
        }
        // The outcome names the folder, not the file, and nothing is written in either place.
        EXPECT_EQ(check.outcome, Outcome::folderNotWritable);
        EXPECT_EQ(check.folder, folder.string());
        EXPECT_FALSE(check.reason.empty());
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(folder.string()), std::string::npos) << lines[0];
    }
    EXPECT_EQ(fileBytes(blocked), "a file, not a folder");
    EXPECT_TRUE(fs::is_empty(readOnly));
    ::chmod(readOnly.c_str(), 0700);
}

// Mode 0 makes the file unreadable; the check must report it unusable and move nothing.
TEST(DatabaseFile, AFileThatCannotBeOpenedIsNeverSetAside) {
    const fs::path folder = freshFolder("unreadable");
    const fs::path path = folder / "default.sqlite";
    storeCatalogueTitles(path, 10);
    const std::string intact = fileBytes(path);
    ::chmod(path.c_str(), 0);
    db::DatabaseFileCheck check;
    {
        FileModesObeyed modes;
        ASSERT_TRUE(modes.active());
        check = db::checkDatabaseFile(configurationFor(path));
    }
    EXPECT_EQ(check.outcome, Outcome::fileUnusable);
    EXPECT_TRUE(setAsideFiles(folder).empty());
    ::chmod(path.c_str(), 0600);
    // With the mode put back, the bytes and all 10 titles are as they were.
    EXPECT_EQ(fileBytes(path), intact);
    EXPECT_EQ(storedTitles(path), 10u);
}

// A FIFO or a link to the zero device in place of the database or one of its journals must be
// moved aside unopened, since reading either could block or never end.
TEST(DatabaseFile, WhatIsNoFileIsSetAsideWithoutWaitingOnIt) {
    using Cause = db::DatabaseFileCheck::Cause;
    struct Case {
        const char* what;
        const char* suffix;  // where it is planted: the database itself or one of its journals
        bool fifo;           // else a link to the zero device
    };
    const Case cases[] = {
        {"a FIFO for the database", "", true},
        {"a link to the zero device for the database", "", false},
        {"a FIFO for the rollback journal", "-journal", true},
        {"a FIFO for the write-ahead log", "-wal", true},
        {"a FIFO for the shared-memory index", "-shm", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = freshFolder("not-a-file");
        const fs::path path = folder / "default.sqlite";
        const fs::path planted = path.string() + c.suffix;
        // An empty suffix means the database itself is planted, so no database is stored first and
        // there are no intact bytes to compare.
        const bool journal = *c.suffix != '\0';
        if (journal) storeCatalogueTitles(path, 20);
        const std::string intact = journal ? fileBytes(path) : "";
        // Held in an optional so the FIFO outlives the check and is let go only at `reset` below.
        std::optional<testkit::PlantedFifo> fifo;
        if (c.fifo) {
            fifo.emplace(planted);
            ASSERT_TRUE(fifo->planted());
        } else {
            fs::create_symlink("/dev/zero", planted);
        }

        std::vector<std::string> lines;
        const auto check = checkCapturingConsole(path, lines);
        if (fifo) {
            // A released FIFO fails the test as a wait on it.
            EXPECT_FALSE(fifo->released()) << "the check waited on the FIFO";
        }
        EXPECT_EQ(check.outcome, Outcome::setAside) << check.reason;
        EXPECT_EQ(check.cause, Cause::notRegularFile);
        EXPECT_EQ(check.setAsideFrom, planted.string());
        // Moved as it is: the FIFO or the link itself (reading the database may make a new log or
        // index in its place).
        const auto plantedType = c.fifo ? fs::file_type::fifo : fs::file_type::symlink;
        EXPECT_EQ(fs::symlink_status(check.setAsidePath).type(), plantedType);
        // The planted path is no longer of the planted type: it is gone, or reading the database
        // made a regular log or index there.
        EXPECT_NE(fs::symlink_status(planted).type(), plantedType);
        ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
        EXPECT_NE(lines[0].find(check.setAsidePath), std::string::npos) << lines[0];

        // A journal case keeps the database whole; a database case starts a new file of three
        // titles.
        if (journal) {
            // Only the journal went; the database is kept whole and works.
            EXPECT_EQ(fileBytes(path), intact);
            EXPECT_EQ(storedTitles(path), 20u);
        } else {
            storeCatalogueTitles(path, 3);
            EXPECT_EQ(storedTitles(path), 3u);
        }
        EXPECT_EQ(db::checkDatabaseFile(configurationFor(path)).outcome, Outcome::ready);
        fifo.reset();
        // The moved entry is still a FIFO after the planted one is let go.
        if (c.fifo) {
            EXPECT_EQ(fs::symlink_status(check.setAsidePath).type(), fs::file_type::fifo);
        }
    }
}

TEST(DatabaseFile, AnotherProgramsDatabaseIsSetAsideAndNeverWritten) {
    struct Case {
        const char* what;
        void (*make)(const fs::path& path);
    };
    // Four foreign files: a mark of 1234 with its own table; no mark with a `Media` table of other
    // columns; no mark with the app's tables plus an extra one; the app's tables with a mark of
    // 1234.
    const Case cases[] = {
        {"marked as another program's", [](const fs::path& path) {
             execute(path, "PRAGMA application_id = 1234; CREATE TABLE Albums (id INTEGER PRIMARY KEY, name TEXT);"
                           "INSERT INTO Albums (name) VALUES ('Discos');");
         }},
        {"unmarked, with a Media table of its own", [](const fs::path& path) {
             execute(path, "CREATE TABLE Media (id INTEGER PRIMARY KEY, path TEXT);"
                           "INSERT INTO Media (path) VALUES ('/music/a.flac');");
         }},
        {"unmarked, the app's tables and one more", [](const fs::path& path) {
             storeCatalogueTitles(path, 5, false);
             execute(path, "CREATE TABLE Albums (id INTEGER PRIMARY KEY, name TEXT);");
         }},
        {"the app's tables, marked as another program's", [](const fs::path& path) {
             storeCatalogueTitles(path, 5, false);
             execute(path, "PRAGMA application_id = 1234;");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = freshFolder("other-program");
        const fs::path path = folder / "default.sqlite";
        c.make(path);
        ASSERT_FALSE(fs::exists(path.string() + "-wal"));
        const std::string theirs = fileBytes(path);

        // The database layer refuses it before writing anything, its journal mode included.
        std::string error;
        // Refused with an error naming another program, before any write, its journal mode
        // included; the bytes stay exactly `theirs`.
        EXPECT_FALSE(db::Database::open(configurationFor(path), &error));
        EXPECT_NE(error.find("another program"), std::string::npos) << error;
        EXPECT_EQ(fileBytes(path), theirs);

        std::vector<std::string> lines;
        const auto check = checkCapturingConsole(path, lines);
        EXPECT_EQ(check.outcome, Outcome::setAside) << check.reason;
        EXPECT_EQ(check.cause, db::DatabaseFileCheck::Cause::otherProgram);
        EXPECT_FALSE(check.reason.empty());
        EXPECT_EQ(fileBytes(check.setAsidePath), theirs);
        EXPECT_FALSE(fs::exists(path));
        ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
        EXPECT_NE(lines[0].find(check.setAsidePath), std::string::npos) << lines[0];

        // The app starts on a file of its own.
        storeCatalogueTitles(path, 2);
        EXPECT_EQ(storedTitles(path), 2u);
        EXPECT_EQ(queryInteger(path, "PRAGMA application_id"), catalogueApplicationId);
        EXPECT_EQ(fileBytes(check.setAsidePath), theirs);
    }
}

// An unmarked file holding only the app's tables is taken as the app's own, not another program's.
TEST(DatabaseFile, TheAppsDatabaseFromBeforeTheMarkIsAdoptedWithItsData) {
    const fs::path folder = freshFolder("before-the-mark");
    const fs::path path = folder / "default.sqlite";
    storeCatalogueTitles(path, 60, false);
    ASSERT_EQ(queryInteger(path, "PRAGMA application_id"), 0);
    const std::string unmarked = fileBytes(path);

    std::vector<std::string> lines;
    // The check neither marks nor moves it; the first open through the database layer marks it and
    // keeps all 60 titles.
    EXPECT_EQ(checkCapturingConsole(path, lines).outcome, Outcome::ready);
    EXPECT_TRUE(lines.empty()) << testing::PrintToString(lines);
    EXPECT_EQ(fileBytes(path), unmarked);
    EXPECT_TRUE(setAsideFiles(folder).empty());

    // The first open marks it and keeps every title.
    EXPECT_EQ(storedTitles(path), 60u);
    EXPECT_EQ(queryInteger(path, "PRAGMA application_id"), catalogueApplicationId);
    EXPECT_EQ(checkCapturingConsole(path, lines).outcome, Outcome::ready);
    EXPECT_EQ(storedTitles(path), 60u);
}

TEST(DatabaseFile, ADatabaseOfANewerVersionIsLeftAsItIs) {
    // Run both marked and unmarked, so a newer version wins over the question of the mark.
    for (const bool marked : {true, false}) {
        SCOPED_TRACE(marked ? "marked" : "from before the mark");
        const fs::path folder = freshFolder("newer");
        const fs::path path = folder / "default.sqlite";
        storeCatalogueTitles(path, 10, marked);
        // Written through a raw connection, since the database layer refuses a newer version.
        execute(path, "PRAGMA user_version = 99");
        ASSERT_FALSE(fs::exists(path.string() + "-wal"));
        const std::string newer = fileBytes(path);

        std::vector<std::string> lines;
        const auto check = checkCapturingConsole(path, lines);
        // Reported with the stored version and the file's own path, never set aside; the open
        // fails naming "newer", and bytes and `user_version` stay unchanged.
        EXPECT_EQ(check.outcome, Outcome::newerSchema) << check.reason;
        EXPECT_EQ(check.storedVersion, 99u);
        ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
        EXPECT_NE(lines[0].find(path.string()), std::string::npos) << lines[0];

        std::string error;
        EXPECT_FALSE(db::Database::open(configurationFor(path), &error));
        EXPECT_NE(error.find("newer"), std::string::npos) << error;
        EXPECT_EQ(fileBytes(path), newer);
        EXPECT_TRUE(setAsideFiles(folder).empty());
        EXPECT_EQ(queryInteger(path, "PRAGMA user_version"), 99);
    }
}
