/*
 * Tests database handles across threads and across opens of the same file, using the DatabaseTest
 * fixture's handle, path and write helper. A handle refuses use from any thread but the one that
 * opened it, so objects cross threads as ThreadSafeReference values that a handle opened on the
 * other thread resolves. A reference made withValues outside a write lets resolveAll build objects
 * without a read until a commit comes between. Blocks run on dispatch::global(), and the test
 * waits on an atomic flag with testkit::waitUntil before it reads what they set. Further tests
 * reopen a file at its schema version, migrate an older file, refuse a newer one, report why an
 * unusable path fails, and check that an earlier-schema file's status becomes stored catalogue
 * pages and user lists.
 */
#include "DatabaseTest.h"
#include "EarlierSchema.h"

#include "EventLoop.h"
#include "model/Artistas.h"
#include "model/Enlace.h"
#include "model/Media.h"
#include "model/MediaDetails.h"
#include "model/StoredLists.h"
#include "model/Temporada.h"
#include "platform/dispatch/Dispatch.h"

#include <atomic>

// A Capitulo stored by the main thread's handle crosses to a global-queue thread as a
// ThreadSafeReference. That thread opens its own handle, resolves the reference, reads its name
// and commits a change, which the main thread's object then shows.
TEST_F(DatabaseTest, ThreadSafeReferenceResolvesOnAGlobalQueueThread) {
    auto episode = Capitulo::initFromScrape("c1", 1, 1, "Piloto", "", "", "https://site/e/c1", "0");
    write([&] { database->add(episode); });
    // The reference is made after the add has committed, so the other thread's handle can find the
    // episode by its key.
    db::ThreadSafeReference<Capitulo> reference(episode);

    std::atomic<bool> done{false};
    std::atomic<bool> sameThreadHandle{false};
    std::string seenName;
    std::atomic<bool> written{false};
    // Everything is captured by reference except the reference itself, which the block takes as a
    // copy. The locals stay valid because the test waits on done before it returns.
    dispatch::global().async([&, reference] {
        auto handle = db::Database::open();
        // True only when a handle opened and it differs from the fixture's handle, which belongs
        // to the main thread.
        sameThreadHandle = handle && handle != database;
        auto resolved = handle ? handle->resolve(reference) : nullptr;
        if (resolved) {
            seenName = resolved->nombre();
            written = handle->write([&] { resolved->setVisto(true); });
        }
        done = true;
    });
    // Nothing below reads what the block set until done is true; if the wait fails, the test stops
    // here.
    ASSERT_TRUE(testkit::waitUntil([&] { return done.load(); }));
    EXPECT_TRUE(sameThreadHandle);
    EXPECT_EQ(seenName, "Piloto");
    EXPECT_TRUE(written);
    // The main thread's live object sees what the other thread committed.
    EXPECT_TRUE(episode->visto());
}

// Titles stored on another thread reach this handle with their values: while nothing else
// commits, they are built without a read; after a commit they are read again and show it.
// A reference made inside a write carries nothing, since its values may not commit.
TEST_F(DatabaseTest, ReferencesWithValuesResolveWithoutAReadUntilACommitComesBetween) {
    std::vector<db::ThreadSafeReference<Media>> references;
    std::vector<db::ThreadSafeReference<Media>> madeInWrite;
    std::atomic<bool> done{false};
    dispatch::global().async([&] {
        auto handle = db::Database::open();
        std::vector<std::shared_ptr<Media>> titles;
        for (int i = 0; i < 60; ++i) {
            titles.push_back(Media::initFromScrape(std::string("m").append(std::to_string(i)),
                                                   std::string("Título ").append(std::to_string(i)), "2020", "", "", ""));
        }
        // References with values are taken only after write returns true, that is, once the titles
        // have committed. A failed write leaves references empty, and the size check below then
        // fails.
        if (handle && handle->write([&] {
                handle->add(titles);
                // This reference is made while the write is still open, so withValues keeps no
                // values and it carries only the key.
                madeInWrite.push_back(db::ThreadSafeReference<Media>::withValues(titles[0]));
            })) {
            for (const auto& title : titles) references.push_back(db::ThreadSafeReference<Media>::withValues(title));
        }
        done = true;
    });
    ASSERT_TRUE(testkit::waitUntil([&] { return done.load(); }));
    ASSERT_EQ(references.size(), 60u);
    ASSERT_EQ(madeInWrite.size(), 1u);
    EXPECT_FALSE(madeInWrite[0].values());

    // readQueries counts the handle's read queries. It must not change while the 60 references are
    // resolved and a title is read, since each object is built from the values its reference
    // carries.
    const auto readsBefore = database->readQueries();
    auto titles = database->resolveAll(references);
    ASSERT_EQ(titles.size(), 60u);
    EXPECT_EQ(database->readQueries(), readsBefore);
    EXPECT_EQ(titles[59]->title(), "Título 59");
    EXPECT_EQ(database->readQueries(), readsBefore);
    EXPECT_TRUE(titles[59]->isManaged());
    // The objects belong to this handle: they change in it.
    write([&] { titles[0]->setYear("1999"); });
    EXPECT_EQ(titles[0]->year(), "1999");

    // A commit since the values were read: they are read again, with one query.
    write([&] { database->object<Media>("m59")->setTitle("Renombrada"); });
    const auto readsAfterCommit = database->readQueries();
    auto again = database->resolveAll(references);
    // One query serves all 60 references, not one query per reference.
    EXPECT_EQ(database->readQueries(), readsAfterCommit + 1);
    ASSERT_TRUE(again[59]);
    EXPECT_EQ(again[59]->title(), "Renombrada");
    EXPECT_EQ(again[0]->year(), "1999");
    // The reference made in the write resolves all the same, by its key.
    auto first = database->resolveAll(madeInWrite);
    ASSERT_TRUE(first[0]);
    EXPECT_EQ(first[0]->title(), "Título 0");
}

// A handle is tied to the thread that opened it: the fixture's handle, used from a global-queue
// thread, throws db::Error instead of counting.
TEST_F(DatabaseTest, HandlesRefuseUseFromAnotherThread) {
    std::atomic<bool> refused{false};
    std::atomic<bool> done{false};
    // The block gets its own copy of the handle rather than capturing the fixture member.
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

// The same file is opened again through the default configuration at the version already stored,
// so the migration callback is not called and the added title is still there.
TEST_F(DatabaseTest, FileReopensAtItsVersionWithItsObjects) {
    EXPECT_EQ(database->schemaVersion(), catalogueSchemaVersion);
    write([&] { database->add(Media::initFromScrape("m1", "Título", "2020", "", "", "")); });
    // Releases the fixture's handle before the file is opened again.
    database.reset();

    // A new configuration (as after a restart) opens a new handle on the same file.
    auto configuration = catalogueDatabaseConfiguration();
    configuration.path = path;
    bool migrated = false;
    configuration.migration = [&](db::Database&, std::uint64_t) { migrated = true; };
    // open() with no arguments uses this default configuration.
    db::Database::setDefaultConfiguration(configuration);
    auto reopened = db::Database::open();
    ASSERT_TRUE(reopened);
    EXPECT_FALSE(migrated);
    EXPECT_EQ(reopened->schemaVersion(), catalogueSchemaVersion);
    EXPECT_EQ(reopened->object<Media>("m1")->title(), "Título");
}

// A file written at catalogueSchemaVersion, opened one version higher, runs the migration with the
// version it found. After that the file is at catalogueSchemaVersion + 1, so opening it at
// catalogueSchemaVersion returns nullptr with an error that mentions a newer version.
TEST_F(DatabaseTest, OlderFilesMigrateAndNewerFilesAreRefused) {
    write([&] { database->add(Media::initFromScrape("m1", "Título", "2020", "", "", "")); });
    database.reset();

    db::Configuration older;
    older.path = path;
    older.schemaVersion = catalogueSchemaVersion + 1;
    std::uint64_t migratedFrom = 0;
    older.migration = [&](db::Database&, std::uint64_t version) { migratedFrom = version; };
    ASSERT_TRUE(db::Database::open(older));
    EXPECT_EQ(migratedFrom, catalogueSchemaVersion);

    std::string error;
    db::Configuration atSix;
    atSix.path = path;
    atSix.schemaVersion = catalogueSchemaVersion;
    EXPECT_EQ(db::Database::open(atSix, &error), nullptr);
    EXPECT_NE(error.find("newer"), std::string::npos);
}

// An open whose path lies in a folder that does not exist returns nullptr and fills error with a
// non-empty reason.
TEST(DatabaseOpen, UnusableFileFailsWithAReason) {
    std::string error;
    db::Configuration configuration;
    configuration.path = "/proc/no-such-dir/default.sqlite";
    EXPECT_EQ(db::Database::open(configuration, &error), nullptr);
    EXPECT_FALSE(error.empty());
}

// Opening the earlier-layout file with the current catalogue configuration migrates it. Every
// title keeps its fields and details, and each title whose status names a catalogue page or a user
// list appears in that stored page or list.
TEST_F(DatabaseTest, AFileOfTheEarlierSchemaKeepsItsTitlesAndGetsItsPagesAndListsFromTheirStatus) {
    // A file as the app stored it before pages and lists were kept apart from `status`.
    const std::string earlierPath = path + ".earlier";
    const db::Configuration earlier = testkit::earlierSchemaConfiguration(earlierPath);
    struct Title {
        const char* id;
        const char* status;
        bool serie;
        int page;
    };
    // c2, c3 and c1 share one catalogue status over pages 0 and 1, stored out of key order so that
    // page order must follow store order: page 0 becomes c2, c1 and page 1 becomes c3. l1 and l2
    // name user lists for a film and a series. n1 has no status, so it joins no list but keeps its
    // page and details.
    const Title titles[] = {{"c2", "CatalogoSeriesMasVistas", true, 0}, {"c3", "CatalogoSeriesMasVistas", true, 1},
                            {"c1", "CatalogoSeriesMasVistas", true, 0}, {"l1", "Pending", false, 0},
                            {"l2", "Following", true, 0},               {"n1", "", false, 4}};
    {
        std::string error;
        auto old = db::Database::open(earlier, &error);
        ASSERT_TRUE(old) << error;
        ASSERT_TRUE(old->write([&] {
            for (const auto& t : titles) {
                auto media = Media::initFromScrape(t.id, std::string("Título ").append(t.id), "2001", "", "7", "");
                media->setStatus(t.status);
                media->setIsSerie(t.serie);
                media->setCatalogPage(t.page);
                // Only n1 gets details, stored under its own id, so the test can check that
                // details survive the migration.
                if (std::string(t.id) == "n1") {
                    auto details = MediaDetails::initFromScrape("Sinopsis", "", "", "", "", "", "", false, "");
                    details->setId("n1");
                    media->setMediaDetails(details);
                }
                old->add(media);
            }
        }, &error)) << error;
    }

    auto configuration = catalogueDatabaseConfiguration();
    configuration.path = earlierPath;
    std::string error;
    auto migrated = db::Database::open(configuration, &error);
    ASSERT_TRUE(migrated) << error;
    EXPECT_EQ(migrated->schemaVersion(), catalogueSchemaVersion);
    auto ids = [](const std::vector<std::shared_ptr<Media>>& list) {
        std::vector<std::string> out;
        for (const auto& title : list) out.push_back(title->id());
        return out;
    };
    // Nothing lost: every title with its fields and details.
    for (const auto& t : titles) {
        auto media = migrated->object<Media>(t.id);
        ASSERT_TRUE(media) << t.id;
        EXPECT_EQ(media->title(), std::string("Título ").append(t.id));
        EXPECT_EQ(media->status(), t.status);
        EXPECT_EQ(media->catalogPage(), t.page);
    }
    ASSERT_TRUE(migrated->object<Media>("n1")->mediaDetails());
    EXPECT_EQ(migrated->object<Media>("n1")->mediaDetails()->sinopsis(), "Sinopsis");
    // The pages and lists their status named, in the order the titles were first stored.
    EXPECT_EQ(ids(storedCatalogPage(*migrated, "CatalogoSeriesMasVistas", 0)), (std::vector<std::string>{"c2", "c1"}));
    EXPECT_EQ(ids(storedCatalogPage(*migrated, "CatalogoSeriesMasVistas", 1)), std::vector<std::string>{"c3"});
    EXPECT_EQ(ids(storedUserList(*migrated, "Pending", false)), std::vector<std::string>{"l1"});
    EXPECT_EQ(ids(storedUserList(*migrated, "Following", true)), std::vector<std::string>{"l2"});
    // l1 is not a series, so the series half of Pending stays empty: lists are split by isSerie.
    EXPECT_TRUE(storedUserList(*migrated, "Pending", true).empty());
}
