#include "CatalogueFiles.h"
#include "ChildTest.h"
#include "LoaderHeld.h"
#include "TestFiles.h"

#include "platform/db/ObjectDatabase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

// A thread's first open of its handle makes the thread's slot for it, which takes the dynamic
// loader's lock: while a library is being loaded on another thread, that first open waits for
// the whole load. A thread whose slot was made before (the launch makes the GUI thread's) opens
// at once. In a process of its own, as the held loader loads a library.

namespace {

constexpr const char* kChildVariable = "TREVANTO_TEST_THREAD_SLOT_CHILD";

}  // namespace

TEST(DatabaseThreadSlot, AMadeSlotOpensWhileALibraryLoads) {
    const auto end =
        testkit::runChildTest("DatabaseThreadSlotChild.*", {{kChildVariable, "1"}}, std::chrono::seconds(60));
    EXPECT_TRUE(end.ended);
    EXPECT_EQ(end.exitStatus, 0) << end.output;
    EXPECT_NE(end.output.find("[  PASSED  ] 1 test"), std::string::npos) << end.output;
}

TEST(DatabaseThreadSlotChild, AMadeSlotOpensWhileALibraryLoads) {
    if (!std::getenv(kChildVariable)) GTEST_SKIP() << "run by DatabaseThreadSlot in a process of its own";
    const auto folder = testkit::freshFolder("thread-slot", "store");
    db::Database::setDefaultConfiguration(testkit::catalogueConfigurationFor(folder / "default.sqlite"));
    // A first open made before the library load, so the file exists and the load is all there
    // is to wait for.
    std::thread([] { ASSERT_TRUE(db::Database::open()); }).join();

    db::Database::makeThreadSlot();
    // Started before the hold: a thread started during it would wait for the loader itself.
    std::atomic<bool> go{false};
    std::atomic<bool> otherOpened{false};
    std::thread other([&] {
        while (!go.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        otherOpened = db::Database::open() != nullptr;
    });
    {
        testkit::LoaderHeld held(std::chrono::seconds(5));
        go = true;
        EXPECT_TRUE(db::Database::open());
        EXPECT_FALSE(held.released()) << "the open waited for the library's load";
        // The thread without a slot waits for the load.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_FALSE(otherOpened.load());
    }
    other.join();
    EXPECT_TRUE(otherOpened.load());
}
