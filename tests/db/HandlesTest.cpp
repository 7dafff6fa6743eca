#include "DatabaseTest.h"

#include "EventLoop.h"
#include "model/Media.h"
#include "platform/dispatch/Dispatch.h"

#include <atomic>

TEST_F(DatabaseTest, ThreadSafeReferenceResolvesOnAGlobalQueueThread) {
    auto episode = Capitulo::initFromScrape("c1", 1, 1, "Piloto", "", "", "https://site/e/c1", "0");
    write([&] { database->add(episode); });
    db::ThreadSafeReference<Capitulo> reference(episode);

    std::atomic<bool> done{false};
    std::atomic<bool> sameThreadHandle{false};
    std::string seenName;
    std::atomic<bool> written{false};
    dispatch::global().async([&, reference] {
        auto handle = db::Database::open();
        sameThreadHandle = handle && handle != database;
        auto resolved = handle ? handle->resolve(reference) : nullptr;
        if (resolved) {
            seenName = resolved->nombre();
            written = handle->write([&] { resolved->setVisto(true); });
        }
        done = true;
    });
    ASSERT_TRUE(testkit::waitUntil([&] { return done.load(); }));
    EXPECT_TRUE(sameThreadHandle);
    EXPECT_EQ(seenName, "Piloto");
    EXPECT_TRUE(written);
    // The main thread's live object sees what the other thread committed.
    EXPECT_TRUE(episode->visto());
}

TEST_F(DatabaseTest, HandlesRefuseUseFromAnotherThread) {
    std::atomic<bool> refused{false};
    std::atomic<bool> done{false};
    auto handle = database;
    dispatch::global().async([&, handle] {
        try {
            handle->objects<Media>().count();
        } catch (const db::Error&) {
            refused = true;
        }
        done = true;
    });
    ASSERT_TRUE(testkit::waitUntil([&] { return done.load(); }));
    EXPECT_TRUE(refused);
}

TEST_F(DatabaseTest, FileReopensAtVersionSixWithItsObjects) {
    EXPECT_EQ(database->schemaVersion(), 6u);
    write([&] { database->add(Media::initFromScrape("m1", "Título", "2020", "", "", "")); });
    database.reset();

    // A new configuration (as after a restart) opens a new handle on the same file.
    auto configuration = catalogueDatabaseConfiguration();
    configuration.path = path;
    bool migrated = false;
    configuration.migration = [&](db::Database&, std::uint64_t) { migrated = true; };
    db::Database::setDefaultConfiguration(configuration);
    auto reopened = db::Database::open();
    ASSERT_TRUE(reopened);
    EXPECT_FALSE(migrated);
    EXPECT_EQ(reopened->schemaVersion(), 6u);
    EXPECT_EQ(reopened->object<Media>("m1")->title(), "Título");
}

TEST_F(DatabaseTest, OlderFilesMigrateAndNewerFilesAreRefused) {
    write([&] { database->add(Media::initFromScrape("m1", "Título", "2020", "", "", "")); });
    database.reset();

    db::Configuration older;
    older.path = path;
    older.schemaVersion = 7;
    std::uint64_t migratedFrom = 0;
    older.migration = [&](db::Database&, std::uint64_t version) { migratedFrom = version; };
    ASSERT_TRUE(db::Database::open(older));
    EXPECT_EQ(migratedFrom, 6u);

    std::string error;
    db::Configuration atSix;
    atSix.path = path;
    atSix.schemaVersion = 6;
    EXPECT_EQ(db::Database::open(atSix, &error), nullptr);
    EXPECT_NE(error.find("newer"), std::string::npos);
}

TEST(DatabaseOpen, UnusableFileFailsWithAReason) {
    std::string error;
    db::Configuration configuration;
    configuration.path = "/proc/no-such-dir/default.sqlite";
    EXPECT_EQ(db::Database::open(configuration, &error), nullptr);
    EXPECT_FALSE(error.empty());
}
