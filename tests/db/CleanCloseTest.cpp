#include "CatalogueFiles.h"
#include "PlantedFifo.h"
#include "TestFiles.h"

#include "model/CatalogueDatabase.h"
#include "model/Media.h"
#include "platform/db/CleanClose.h"
#include "platform/db/DatabaseFile.h"
#include "platform/db/ObjectDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <sys/stat.h>

// The launch check leaves SQLite's quick check out for a file exactly as the app left it at its
// last clean close, and runs it whenever anything may have happened to the file since.

namespace {

namespace fs = std::filesystem;
using Outcome = db::DatabaseFileCheck::Outcome;
using testkit::fileBytes;
using testkit::writeBytes;

using testkit::storeCatalogueTitles;

db::Configuration configurationFor(const fs::path& path) { return testkit::catalogueConfigurationFor(path); }

std::shared_ptr<db::Database> openDatabase(const fs::path& path) {
    std::string error;
    auto database = db::Database::open(configurationFor(path), &error);
    EXPECT_TRUE(database) << error;
    return database;
}

// The pages past the first two, overwritten in place: the file keeps its size and inode.
void garblePages(const fs::path& path) {
    std::string bytes = fileBytes(path);
    for (std::size_t i = 4096 * 2; i < bytes.size() && i < 4096 * 4; ++i) bytes[i] = static_cast<char>(0xA5);
    std::FILE* file = std::fopen(path.c_str(), "r+b");
    ASSERT_TRUE(file);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);
}

}  // namespace

TEST(CleanClose, TheQuickCheckIsLeftOutOnlyForAFileAsTheAppLeftIt) {
    struct Case {
        const char* what;
        // Done between the clean close and the launch check; `folder` holds the database.
        std::function<void(const fs::path& path, const fs::path& folder)> after;
        bool scanned;
        Outcome outcome;
    };
    const auto record = [](const fs::path& path) { return fs::path(db::cleanclose::recordPath(path.string())); };
    const Case cases[] = {
        {"a clean close", [](const fs::path&, const fs::path&) {}, false, Outcome::ready},
        {"no record", [&](const fs::path& path, const fs::path&) { fs::remove(record(path)); }, true, Outcome::ready},
        {"pages damaged in place after the close", [](const fs::path& path, const fs::path&) { garblePages(path); },
         true, Outcome::setAside},
        {"pages damaged in place, the times set back",
         [](const fs::path& path, const fs::path&) {
             struct stat before {};
             ASSERT_EQ(::stat(path.c_str(), &before), 0);
             garblePages(path);
             const struct timespec times[2] = {before.st_atim, before.st_mtim};
             ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
         },
         true, Outcome::setAside},
        {"another file of the same size put in its place",
         [](const fs::path& path, const fs::path& folder) {
             std::string bytes = fileBytes(path);
             bytes.replace(4096 * 2, 4096 * 2, std::string(4096 * 2, static_cast<char>(0xA5)));
             writeBytes(folder / "other", bytes);
             fs::rename(folder / "other", path);
         },
         true, Outcome::setAside},
        {"a write-ahead log left with something in it",
         [](const fs::path& path, const fs::path&) { writeBytes(path.string() + "-wal", "left behind"); }, true,
         Outcome::ready},
        {"a damaged record",
         [&](const fs::path& path, const fs::path&) { writeBytes(record(path), "trevanto-clean-close 1\n12 x\n"); },
         true, Outcome::ready},
        {"a record that is a link to a matching record",
         [&](const fs::path& path, const fs::path& folder) {
             fs::rename(record(path), folder / "elsewhere");
             fs::create_symlink(folder / "elsewhere", record(path));
         },
         true, Outcome::ready},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = testkit::freshFolder("clean-close", "table");
        const fs::path path = folder / "default.sqlite";
        storeCatalogueTitles(path, 60);
        ASSERT_TRUE(fs::is_regular_file(record(path)));
        EXPECT_EQ(fs::status(record(path)).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
        c.after(path, folder);
        const std::string before = fileBytes(path);
        const fs::path elsewhere = folder / "elsewhere";
        const std::string linkedRecord = fs::exists(elsewhere) ? fileBytes(elsewhere) : "";

        const auto check = db::checkDatabaseFile(configurationFor(path));
        EXPECT_EQ(check.scanned, c.scanned);
        EXPECT_EQ(check.outcome, c.outcome) << check.reason;
        if (c.outcome == Outcome::setAside) {
            // Caught and set aside as it is, as without a record.
            EXPECT_EQ(check.cause, db::DatabaseFileCheck::Cause::damaged);
            EXPECT_TRUE(fileBytes(check.setAsidePath) == before) << "not set aside as it was";
            EXPECT_FALSE(fs::exists(path));
            EXPECT_FALSE(fs::exists(fs::symlink_status(record(path))));
        }
        // Nothing follows a link: what it leads to is left as it was.
        if (!linkedRecord.empty()) {
            EXPECT_EQ(fileBytes(elsewhere), linkedRecord);
        }
    }
}

TEST(CleanClose, ARecordThatIsAFifoIsNotWaitedOn) {
    const fs::path folder = testkit::freshFolder("clean-close", "fifo");
    const fs::path path = folder / "default.sqlite";
    storeCatalogueTitles(path, 10);
    const fs::path record = db::cleanclose::recordPath(path.string());
    fs::remove(record);
    testkit::PlantedFifo fifo(record);
    ASSERT_TRUE(fifo.planted());
    const auto check = db::checkDatabaseFile(configurationFor(path));
    EXPECT_FALSE(fifo.released()) << "the check waited on the FIFO";
    EXPECT_TRUE(check.scanned);
    EXPECT_EQ(check.outcome, Outcome::ready) << check.reason;
}

TEST(CleanClose, TheRecordIsThereOnlyWhileNoHandleIsOpen) {
    const fs::path folder = testkit::freshFolder("clean-close", "handles");
    const fs::path path = folder / "default.sqlite";
    const fs::path record = db::cleanclose::recordPath(path.string());
    storeCatalogueTitles(path, 10);
    ASSERT_TRUE(fs::exists(record));

    // The first open removes it: a process that ends without closing leaves none, and the next
    // launch checks the whole file.
    auto first = openDatabase(path);
    auto second = openDatabase(path);
    EXPECT_FALSE(fs::exists(record));
    EXPECT_TRUE(db::checkDatabaseFile(configurationFor(path)).scanned);
    first.reset();
    EXPECT_FALSE(fs::exists(record)) << "written while a handle was still open";
    second.reset();
    EXPECT_TRUE(fs::exists(record));
    EXPECT_FALSE(fs::exists(path.string() + "-wal"));
    EXPECT_FALSE(db::checkDatabaseFile(configurationFor(path)).scanned);
    // The check itself leaves the record and the file as they were: the next launch skips it too.
    EXPECT_FALSE(db::checkDatabaseFile(configurationFor(path)).scanned);
}
