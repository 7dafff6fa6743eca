// A store damaged while the app runs (or by bit rot after a clean close, which the launch's
// record of that close cannot see): a read that meets a malformed page neither ends the app nor
// goes unnoticed, the check after the first frame finds what the record vouched for, and the
// next launch sets the file aside.

#include "CatalogueFiles.h"
#include "EventLoop.h"
#include "TestFiles.h"

#include "model/Media.h"
#include "platform/db/CleanClose.h"
#include "platform/db/DamageNote.h"
#include "platform/db/DatabaseFile.h"
#include "platform/db/Error.h"
#include "platform/db/ObjectDatabase.h"
#include "platform/dispatch/Dispatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;
using Outcome = db::DatabaseFileCheck::Outcome;

// Overwrites the second half of the file's pages in place, where the titles' rows lie (the
// header, the schema and the small tables stay whole, so the file opens and the launch's look at
// its header passes), as a disk's fault would.
void garbleTablePages(const fs::path& path) {
    std::string bytes = testkit::fileBytes(path);
    ASSERT_GT(bytes.size(), 4096u * 16);
    for (std::size_t i = bytes.size() / 4096 / 2 * 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xA5);
    std::FILE* file = std::fopen(path.c_str(), "r+b");
    ASSERT_TRUE(file);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);
}

std::shared_ptr<db::Database> openFresh(const fs::path& path) {
    std::string error;
    auto database = db::Database::open(testkit::catalogueConfigurationFor(path), &error);
    EXPECT_TRUE(database) << error;
    return database;
}

}  // namespace

// A page damaged under an open handle; the app's next read of the table (on the GUI thread, in
// an event, as a media record is built from a stored title) meets it. The app goes on, the damage
// is noted, and the clean close that follows does not vouch for the file: the next launch sets it
// aside as damaged.
TEST(StoreDamage, AReadThatMeetsAMalformedPageIsCaughtNotedAndTheFileSetAsideAtTheNextLaunch) {
    const fs::path path = testkit::freshFolder("store-damage", "read") / "default.sqlite";
    testkit::storeCatalogueTitles(path, 400);
    {
        auto open = openFresh(path);
        ASSERT_TRUE(open);
        garbleTablePages(path);
        EXPECT_FALSE(db::damage::noted(path.string()));

        std::atomic<int> reached{0};
        dispatch::main().async([path, &reached] {
            reached = 1;
            // A handle of its own: nothing of the table is in its cache yet.
            auto reader = db::Database::open(testkit::catalogueConfigurationFor(path));
            if (!reader) return;
            reached = 2;
            for (const auto& media : reader->objects<Media>()) (void)media->toDictionary();
            reached = 3;
        });
        bool after = false;
        dispatch::main().async([&after] { after = true; });
        ASSERT_TRUE(testkit::waitUntil([&] { return after; }));
        EXPECT_EQ(reached, 2) << "the store did not open, or the read met no damaged page";
        ASSERT_TRUE(db::damage::noted(path.string()));
        EXPECT_NE(db::damage::noted(path.string())->find("malformed"), std::string::npos) << *db::damage::noted(path.string());
    }
    // Every handle closed: the record of a clean close is there, and counts for nothing now.
    EXPECT_TRUE(db::cleanclose::closedCleanly(path.string()));
    const auto check = db::checkDatabaseFile(testkit::catalogueConfigurationFor(path));
    EXPECT_EQ(check.outcome, Outcome::setAside) << check.reason;
    EXPECT_EQ(check.cause, db::DatabaseFileCheck::Cause::damaged);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(db::damage::noted(path.string()));
    // The next file is sound and checked as usual.
    testkit::storeCatalogueTitles(path, 10);
    EXPECT_EQ(db::checkDatabaseFile(testkit::catalogueConfigurationFor(path)).outcome, Outcome::ready);
}

// Pages damaged while a handle is open and nothing reads them: the close vouches for the file,
// the launch leaves its check out, and the check in the background finds the fault, which the
// launch after sets aside. A sound file passes and nothing is noted.
TEST(StoreDamage, TheCheckInTheBackgroundFindsWhatACleanCloseVouchedFor) {
    for (const bool damaged : {true, false}) {
        SCOPED_TRACE(damaged ? "damaged" : "sound");
        const fs::path path = testkit::freshFolder("store-damage", damaged ? "rot" : "sound") / "default.sqlite";
        testkit::storeCatalogueTitles(path, 400);
        {
            auto open = openFresh(path);
            ASSERT_TRUE(open);
            if (damaged) garbleTablePages(path);
        }
        const auto skipped = db::checkDatabaseFile(testkit::catalogueConfigurationFor(path));
        EXPECT_EQ(skipped.outcome, Outcome::ready);
        EXPECT_FALSE(skipped.scanned);

        std::atomic<int> verdict{-1};
        db::damage::checkInBackground(path.string(), [&verdict](bool sound) { verdict = sound ? 1 : 0; });
        ASSERT_TRUE(testkit::waitUntil([&] { return verdict >= 0; }, std::chrono::seconds(30)));
        EXPECT_EQ(verdict, damaged ? 0 : 1);
        EXPECT_EQ(db::damage::noted(path.string()).has_value(), damaged);

        const auto next = db::checkDatabaseFile(testkit::catalogueConfigurationFor(path));
        EXPECT_EQ(next.outcome, damaged ? Outcome::setAside : Outcome::ready) << next.reason;
    }
}
