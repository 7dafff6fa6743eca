/*
 * Checks that the shared Config builds one DownloadManager on first request, reads its background
 * completion handler once at that moment, and forwards the manager's events to whichever receiver
 * registered last. Receiver plays a downloads screen: each callback appends an event name under a
 * mutex, because callbacks arrive both on the main thread and on the session's thread. The single
 * test runs three downloads in order against a FakeFileHost. The first has no receiver, the second
 * has a first receiver, and the third has a replacing receiver whose destination folder is deleted
 * mid-transfer so the missing-destination callback fires.
 */
#include "EventLoop.h"
#include "FakeFileHost.h"
#include "SessionRecorder.h"
#include "downloads/engine/Config.h"
#include "platform/dispatch/Dispatch.h"

#include <gtest/gtest.h>

#include <mutex>

using testkit::FakeFileHost;
using testkit::patternBytes;

namespace {

// A downloads screen as far as the relay is concerned: the names of the events it got.
class Receiver : public ConfigDownloadManagerDelegate {
public:
    void downloadRequestStarted(const std::shared_ptr<DownloadModel>&, std::int64_t index) override { add("started:" + std::to_string(index)); }
    void downloadRequestDidPopulatedInterruptedTasks(const DownloadRecords&) override { add("interrupted"); }
    void downloadRequestDidUpdateProgress(const std::shared_ptr<DownloadModel>&, std::int64_t) override { add("progress"); }
    void downloadRequestDidPaused(const std::shared_ptr<DownloadModel>&, std::int64_t) override { add("paused"); }
    void downloadRequestDidResumed(const std::shared_ptr<DownloadModel>&, std::int64_t) override { add("resumed"); }
    void downloadRequestCanceled(const std::shared_ptr<DownloadModel>&, std::int64_t) override { add("canceled"); }
    void downloadRequestFinished(const std::shared_ptr<DownloadModel>& record, std::int64_t index) override {
        add("finished:" + record->fileName.value_or("") + ":" + std::to_string(index));
    }
    void downloadRequestDidFailedWithError(const DownloadError&, const std::shared_ptr<DownloadModel>&, std::int64_t) override {
        add("failed");
    }
    void downloadRequestDestinationDoestNotExists(const std::shared_ptr<DownloadModel>& record, std::int64_t,
                                                  const std::string& location) override {
        // Moves the finished file from the session's location into fallback under the record's
        // name. This needs fallback to exist already and fileName to be set, since the optional is
        // dereferenced without a check.
        std::filesystem::rename(location, fallback + "/" + *record->fileName);
        // The thread tag lets the test tell the session-thread delivery it expects apart from a
        // main-thread one, because add leaves noFolder events out of offMain.
        add(dispatch::isMainThread() ? "noFolder on main" : "noFolder");
    }

    // Returns a copy taken under the lock, so the test can read it while callbacks keep arriving.
    // Progress entries are left out by default because their count depends on timing, so
    // {started:0, progress, progress, finished:...} reads as two entries.
    std::vector<std::string> events(bool withProgress = false) {
        std::lock_guard lock(mutex_);
        std::vector<std::string> out;
        for (auto& e : events_) {
            if (withProgress || e != "progress") out.push_back(e);
        }
        return out;
    }
    // Set once any event other than a noFolder one is recorded off the main thread. It is written
    // under mutex_ in add but read directly by the test.
    bool offMain = false;
    // The folder the missing-destination callback moves files into; the test must create it before
    // that callback can run.
    std::string fallback;

private:
    void add(std::string event) {
        std::lock_guard lock(mutex_);
        // rfind at position 0 is a prefix test, so both "noFolder" and "noFolder on main" are
        // exempt from the main-thread check.
        if (!dispatch::isMainThread() && event.rfind("noFolder", 0) != 0) offMain = true;
        events_.push_back(std::move(event));
    }
    std::mutex mutex_;
    std::vector<std::string> events_;
};

}  // namespace

TEST(Config, RelaysTheManagersEventsToTheReceiverThatRegisteredLast) {
    TempFolder folder;
    FakeFileHost host;
    host.serve("/a.mp4", {patternBytes(120 * 1024, 21), "\"a\"", "", true, std::nullopt, std::chrono::milliseconds(0), 200});
    const std::string downloads = folder / "My Downloads";
    // Config::shared is process-wide, so the expectations below hold only if nothing earlier in
    // the process built its manager or registered a receiver.
    Config& config = Config::shared();
    EXPECT_EQ(&config, &Config::shared());
    EXPECT_FALSE(config.versionChecked);

    int sourceReads = 0;
    int handlerCalls = 0;
    // The source is a factory for the handler; counting its calls shows when the manager asks for
    // one.
    config.setBackgroundSessionCompletionHandlerSource([&]() -> DownloadManager::CompletionHandler {
        ++sourceReads;
        return [&] { ++handlerCalls; };
    });
    DownloadManager& manager = config.downloadManager();
    EXPECT_EQ(&manager, &config.downloadManager());
    EXPECT_EQ(sourceReads, 1) << "the handler is read once, when the manager is made";
    int laterHandlerCalls = 0;
    // A source set after the manager exists must have no effect; laterHandlerCalls checks this at
    // the end.
    config.setBackgroundSessionCompletionHandlerSource([&]() -> DownloadManager::CompletionHandler {
        return [&] { ++laterHandlerCalls; };
    });

    // Before any receiver registers, events are dropped and the file still lands in its folder.
    ASSERT_FALSE(config.configDownloadManagerDelegate());
    manager.addDownloadTask("Early.mp4", host.url("/a.mp4"), downloads);
    // The list emptying is the only sign of completion here, since no receiver records the finish.
    ASSERT_TRUE(testkit::waitUntil([&] { return manager.downloadingArray().empty(); }));
    EXPECT_TRUE(std::filesystem::exists(downloads + "/Early.mp4"));

    auto first = std::make_shared<Receiver>();
    config.setConfigDownloadManagerDelegate(first);
    EXPECT_EQ(config.configDownloadManagerDelegate(), first);
    manager.addDownloadTask("Second.mp4", host.url("/a.mp4"), downloads);
    // Two non-progress events mean that started and finished have both arrived.
    ASSERT_TRUE(testkit::waitUntil([&] { return first->events().size() >= 2; }));
    EXPECT_EQ(first->events(), (std::vector<std::string>{"started:0", "finished:Second.mp4:0"}));
    // Counting with progress included, the total exceeds the two fixed events, which shows that
    // progress was relayed too.
    EXPECT_GT(first->events(true).size(), 2u) << "no progress was relayed";
    EXPECT_FALSE(first->offMain);

    // A second screen replaces the first; the missing-folder report reaches it on the session thread.
    auto second = std::make_shared<Receiver>();
    second->fallback = folder / "Default folder";
    std::filesystem::create_directories(second->fallback);
    config.setConfigDownloadManagerDelegate(second);
    // A snapshot of the first receiver's total, progress included, to prove later that it got
    // nothing more.
    const auto firstCount = first->events(true).size();
    host.serve("/slow.mp4", {patternBytes(200 * 1024, 22), "\"s\"", "", true, std::nullopt, std::chrono::milliseconds(5), 200});
    manager.addDownloadTask("Third.mp4", host.url("/slow.mp4"), downloads);
    // Deleting the destination right after adding, while the slowed body is still arriving, leaves
    // the finished file without its folder.
    std::filesystem::remove_all(downloads);
    ASSERT_TRUE(testkit::waitUntil([&] { return second->events().size() >= 3; }));
    // "noFolder" without the on-main suffix means the report came on the session thread. The
    // receiver's move into fallback still lets the finish be announced.
    EXPECT_EQ(second->events(), (std::vector<std::string>{"started:0", "noFolder", "finished:Third.mp4:0"}));
    EXPECT_TRUE(std::filesystem::exists(second->fallback + "/Third.mp4"));
    EXPECT_EQ(first->events(true).size(), firstCount) << "the replaced receiver still got events";

    // The handler from the first source runs, while the replacement source's handler never does.
    EXPECT_TRUE(testkit::waitUntil([&] { return handlerCalls > 0; }));
    EXPECT_EQ(laterHandlerCalls, 0) << "a handler given after the manager exists reached it";
    // implements tells which optional manager events Config handles: the missing-destination one
    // the relay above relies on, but not didRetry.
    EXPECT_FALSE(config.implements(DownloadManagerDelegate::Event::didRetry));
    EXPECT_TRUE(config.implements(DownloadManagerDelegate::Event::destinationDoesNotExist));
}
