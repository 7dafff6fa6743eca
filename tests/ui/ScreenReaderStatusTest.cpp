// Whether a screen reader runs, as the desktop's accessibility bus says it: read at once, and
// followed as a reader starts or stops; a bus that has no accessibility status says no reader.
#include "EventLoop.h"
#include "FakeAccessibilityBus.h"
#include "ScreenReaderBusInUse.h"
#include "ScreenReaderLog.h"

#include "platform/ui/accessibility/ScreenReaderStatus.h"

#include <gtest/gtest.h>

TEST(ScreenReaderStatus, TheBusSaysWhetherAReaderRunsAndEachChangeIsFollowed) {
    for (const bool enabled : {false, true}) {
        SCOPED_TRACE(enabled ? "a reader runs" : "no reader runs");
        testkit::FakeAccessibilityBus desktop(enabled);
        if (!desktop.running()) GTEST_SKIP() << "no dbus-daemon";
        ui::ScreenReaderStatus status(desktop.busAddress());
        ASSERT_TRUE(testkit::waitUntil([&] { return status.enabled().has_value(); }));
        EXPECT_EQ(*status.enabled(), enabled);
        // The reader stops or starts: told on the bus, followed.
        desktop.setScreenReaderEnabled(!enabled);
        EXPECT_TRUE(testkit::waitUntil([&] { return status.enabled() == !enabled; }));
        desktop.setScreenReaderEnabled(enabled);
        EXPECT_TRUE(testkit::waitUntil([&] { return status.enabled() == enabled; }));
    }
}

TEST(ScreenReaderStatus, AReaderListensOnlyWhenTheDesktopSaysOneRunsOrATestListens) {
    testkit::FakeAccessibilityBus desktop(false);
    if (!desktop.running()) GTEST_SKIP() << "no dbus-daemon";
    testkit::ScreenReaderBusInUse bus(desktop.busAddress());
    ui::followScreenReader();
    testkit::pumpFor(std::chrono::milliseconds(200));
    EXPECT_FALSE(ui::screenReaderListens());
    desktop.setScreenReaderEnabled(true);
    EXPECT_TRUE(testkit::waitUntil([] { return ui::screenReaderListens(); }));
    desktop.setScreenReaderEnabled(false);
    EXPECT_TRUE(testkit::waitUntil([] { return !ui::screenReaderListens(); }));
    {
        testkit::ScreenReaderLog listener;
        EXPECT_TRUE(ui::screenReaderListens());
    }
    // A bus where nothing answers for the accessibility status: no reader.
    testkit::FakeNotificationService bare(false);
    testkit::ScreenReaderBusInUse nowhere(bare.busAddress());
    ui::followScreenReader();
    testkit::pumpFor(std::chrono::milliseconds(300));
    EXPECT_FALSE(ui::screenReaderListens());
}
