#include "DatabaseTest.h"

#include "model/Media.h"

#include <chrono>
#include <future>
#include <thread>

namespace {

std::shared_ptr<Media> title(const std::string& id, const std::string& name) {
    auto media = std::make_shared<Media>();
    media->setId(id);
    media->setTitle(name);
    return media;
}

// The catalogue configuration on `path` with busy time-outs of its own.
db::Configuration configurationFor(const std::string& path, std::chrono::milliseconds mainThread,
                                   std::chrono::milliseconds otherThreads) {
    auto configuration = catalogueDatabaseConfiguration();
    configuration.path = path;
    configuration.mainThreadBusyTimeout = mainThread;
    configuration.busyTimeout = otherThreads;
    return configuration;
}

db::Configuration noWaiting(const std::string& path) {
    return configurationFor(path, std::chrono::milliseconds(0), std::chrono::milliseconds(0));
}

// A write transaction held open on a thread of its own until release(): `work` runs in it
// first, then the body waits.
class HeldWrite {
public:
    explicit HeldWrite(db::Configuration configuration, std::function<void(db::Database&)> work = {}) {
        auto release = release_.get_future().share();
        thread_ = std::thread([this, configuration = std::move(configuration), work = std::move(work), release] {
            auto handle = db::Database::open(configuration);
            if (!handle) {
                started_.set_value(false);
                return;
            }
            bool told = false;
            committed_ = handle->write([&] {
                if (work) work(*handle);
                told = true;
                started_.set_value(true);
                release.wait();
            });
            if (!told) started_.set_value(false);
        });
    }
    ~HeldWrite() { release(); }

    // True once the transaction holds the write lock; false when it could not start.
    bool started() { return startedFuture_.get(); }
    // Lets the transaction commit; true when it did.
    bool release() {
        if (thread_.joinable()) {
            release_.set_value();
            thread_.join();
        }
        return committed_;
    }

private:
    std::promise<bool> started_;
    std::future<bool> startedFuture_ = started_.get_future();
    std::promise<void> release_;
    std::thread thread_;
    bool committed_ = false;
};

}  // namespace

TEST_F(DatabaseTest, AFailedNestedWriteRollsBackOnlyItsOwnChanges) {
    write([&] { database->add(title("kept", "Antes")); });
    auto stored = database->object<Media>("kept");
    auto inner = title("inner", "Dentro");

    bool innerCommitted = true;
    std::string innerError;
    write([&] {
        database->add(title("outer", "Fuera"));
        innerCommitted = database->write(
            [&] {
                stored->setTitle("Después");
                database->add(inner);
                throw std::runtime_error("inner body failed");
            },
            &innerError);
        // Inside the outer write the inner changes are already gone.
        EXPECT_EQ(stored->title(), "Antes");
        EXPECT_EQ(database->object<Media>("inner"), nullptr);
        stored->setYear("1999");
    });

    EXPECT_FALSE(innerCommitted);
    EXPECT_EQ(innerError, "inner body failed");
    EXPECT_FALSE(inner->isManaged());
    EXPECT_EQ(inner->title(), "Dentro");
    // What another connection finds is what was committed: the outer changes alone.
    auto other = db::Database::open(configurationFor(path, std::chrono::seconds(1), std::chrono::seconds(1)));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->object<Media>("kept")->title(), "Antes");
    EXPECT_EQ(other->object<Media>("kept")->year(), "1999");
    EXPECT_TRUE(other->object<Media>("outer"));
    EXPECT_EQ(other->object<Media>("inner"), nullptr);
}

TEST_F(DatabaseTest, ANestedWriteThatSucceededGoesWithAFailingOuterOne) {
    auto nested = title("nested", "Anidada");
    bool innerCommitted = false;
    bool committed = database->write([&] {
        innerCommitted = database->write([&] { database->add(nested); });
        throw std::runtime_error("outer body failed");
    });
    EXPECT_TRUE(innerCommitted);
    EXPECT_FALSE(committed);
    EXPECT_FALSE(nested->isManaged());
    EXPECT_EQ(database->object<Media>("nested"), nullptr);
}

TEST_F(DatabaseTest, AnyExceptionRollsBackAndIsPassedOn) {
    struct Foreign {};
    auto fresh = title("x", "X");
    EXPECT_THROW((void)database->write([&] {
        database->add(fresh);
        throw 42;
    }),
                 int);
    EXPECT_FALSE(database->isInWriteTransaction());
    EXPECT_FALSE(fresh->isManaged());
    EXPECT_EQ(database->object<Media>("x"), nullptr);

    // Thrown in a nested write, it passes through the outer one, which rolls back too.
    EXPECT_THROW((void)database->write([&] {
        database->add(title("y", "Y"));
        (void)database->write([&] { throw Foreign{}; });
    }),
                 Foreign);
    EXPECT_FALSE(database->isInWriteTransaction());
    EXPECT_EQ(database->object<Media>("y"), nullptr);

    // No lock is left behind: another thread writes without waiting at all.
    HeldWrite other(noWaiting(path), [](db::Database& handle) { handle.add(title("z", "Z")); });
    EXPECT_TRUE(other.started());
    EXPECT_TRUE(other.release());
    // And this handle's writes commit for real.
    write([&] { database->add(fresh); });
    auto second = db::Database::open(noWaiting(path));
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->object<Media>("x"));
    EXPECT_TRUE(second->object<Media>("z"));
}

TEST_F(DatabaseTest, AnOpenDoesNotWaitBehindAnotherThreadsWrite) {
    write([&] { database->add(title("m1", "Uno")); });
    const auto before = database->stamp();

    HeldWrite held(noWaiting(path), [](db::Database& handle) { handle.add(title("m2", "Dos")); });
    ASSERT_TRUE(held.started());
    // With no busy time-out at all, an open that needed the write lock would fail here.
    std::string error;
    auto handle = db::Database::open(noWaiting(path), &error);
    ASSERT_TRUE(handle) << error;
    EXPECT_EQ(handle->schemaVersion(), catalogueSchemaVersion);
    EXPECT_EQ(handle->objects<Media>().count(), 1u);
    // Opening committed nothing, so no handle's cached reads were dropped.
    EXPECT_TRUE(database->stamp() == before);

    EXPECT_TRUE(held.release());
    EXPECT_EQ(handle->objects<Media>().count(), 2u);
    EXPECT_FALSE(database->stamp() == before);
}

TEST(DatabaseOpen, FirstReadsOfEveryTypeDoNotWaitForAWrite) {
    const auto path = (std::filesystem::path(std::getenv("TREVANTO_DATA_DIR")) / "first-reads.sqlite").string();
    // The writer opens the new file first (its tables are made then) and keeps writing.
    HeldWrite held(noWaiting(path), [](db::Database& handle) { handle.add(title("m1", "Uno")); });
    ASSERT_TRUE(held.started());

    std::string error;
    auto handle = db::Database::open(noWaiting(path), &error);
    ASSERT_TRUE(handle) << error;
    EXPECT_NO_THROW({
        EXPECT_EQ(handle->objects<Media>().count(), 0u);
        EXPECT_EQ(handle->objects<MediaDetails>().count(), 0u);
        EXPECT_EQ(handle->objects<Temporada>().count(), 0u);
        EXPECT_EQ(handle->object<Capitulo>("c1"), nullptr);
        EXPECT_EQ(handle->object<Enlace>("/l/1"), nullptr);
        EXPECT_EQ(handle->objects<Artistas>().filter("nombre == %@", "Nadie").count(), 0u);
    });
    EXPECT_TRUE(held.release());
    EXPECT_EQ(handle->objects<Media>().count(), 1u);
}

TEST_F(DatabaseTest, OnlyTheGuiThreadGivesUpSoonOnALockedDatabase) {
    const auto configuration = configurationFor(path, std::chrono::milliseconds(50), std::chrono::seconds(20));
    auto handle = db::Database::open(configuration);
    ASSERT_TRUE(handle);
    HeldWrite held(configuration);
    ASSERT_TRUE(held.started());

    std::string error;
    EXPECT_FALSE(handle->write([&] { handle->add(title("gui", "GUI")); }, &error));
    EXPECT_NE(error.find("locked"), std::string::npos) << error;

    // A worker thread waits until the write it is behind has ended (well past the GUI's 50 ms).
    std::atomic<bool> waiting{false};
    std::atomic<bool> workerCommitted{false};
    std::thread worker([&] {
        auto own = db::Database::open(configuration);
        waiting = true;
        workerCommitted = own && own->write([&] { own->add(title("worker", "Worker")); });
    });
    while (!waiting) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(held.release());
    worker.join();
    EXPECT_TRUE(workerCommitted);

    EXPECT_TRUE(handle->write([&] { handle->add(title("gui", "GUI")); }));
    EXPECT_EQ(handle->objects<Media>().count(), 2u);
}
