/*
 * Tests the cast device scanner. They cover parsing the receivers setting into devices, the
 * online, changed and offline reports sent to listeners, and a scan that brings in the receivers
 * named in TREVANTO_CAST_RECEIVERS. The LateAvahi test reruns this binary's LateAvahiChild tests,
 * each in a process of its own, with an environment variable set. Without that variable the child
 * tests skip themselves. Each child checks /proc/self/maps to see whether the Avahi client library
 * is mapped before and after the first-frame milestone is posted.
 */
#include "ChildTest.h"
#include "EventLoop.h"
#include "LoaderHeld.h"

#include "platform/foundation/FirstFrameGate.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StartupTiming.h"
#include "platform/media/cast/CastDeviceScanner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

using media::CastDevice;
using media::CastDevicePtr;
using media::CastDeviceScanner;

namespace {

// Every report is kept in arrival order as a tag and the device pointer, so tests can check
// counts, kinds and object identity.
struct Recorder : media::DeviceScannerListener {
    std::vector<std::pair<std::string, CastDevicePtr>> events;
    void deviceDidComeOnline(const CastDevicePtr& d) override { events.emplace_back("online", d); }
    void deviceDidGoOffline(const CastDevicePtr& d) override { events.emplace_back("offline", d); }
    void deviceDidChange(const CastDevicePtr& d) override { events.emplace_back("changed", d); }
};

// Only the id, name and loopback host are set; each test's devices differ by id and name alone.
CastDevice device(const std::string& id, const std::string& name) {
    CastDevice d;
    d.deviceID = id;
    d.friendlyName = name;
    d.host = "127.0.0.1";
    return d;
}

}  // namespace

TEST(CastReceiversSetting, ParsesAddressesPortsAndNames) {
    const auto devices = media::receiversFromSetting(
        " 10.1.2.3 , tv.local:8010=Salón, [fe80::1]:9000, bad:port, host:0, :8009, [broken, ");
    // Of the comma-separated entries, only three survive: blank entries and those with a
    // non-numeric port, port 0, an empty host or an unclosed bracket are dropped.
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_EQ(devices[0].host, "10.1.2.3");
    // An entry without a port gets 8009; one without "=name" uses its host as its name.
    EXPECT_EQ(devices[0].port, 8009);
    EXPECT_EQ(devices[0].friendlyName, "10.1.2.3");
    EXPECT_EQ(devices[1].host, "tv.local");
    EXPECT_EQ(devices[1].port, 8010);
    EXPECT_EQ(devices[1].friendlyName, "Salón");
    // The brackets around an IPv6 address are stripped from the host.
    EXPECT_EQ(devices[2].host, "fe80::1");
    EXPECT_EQ(devices[2].port, 9000);
    EXPECT_NE(devices[0].deviceID, devices[1].deviceID);
    EXPECT_TRUE(media::receiversFromSetting("").empty());
}

TEST(CastDeviceScanner, ReportsOnlineChangedAndOffline) {
    CastDeviceScanner scanner;
    Recorder recorder;
    scanner.addListener(&recorder);

    scanner.deviceFound(device("a", "Salón"));
    scanner.deviceFound(device("b", "Cocina"));
    scanner.deviceFound(device("a", "Salón"));  // seen again, unchanged: no report
    ASSERT_EQ(recorder.events.size(), 2u);
    const CastDevicePtr first = recorder.events[0].second;

    // A known id with a new name is reported as "changed" and replaces the stored device; the new
    // object still compares equal to the old one despite the different names.
    scanner.deviceFound(device("a", "Salón grande"));
    ASSERT_EQ(recorder.events.size(), 3u);
    EXPECT_EQ(recorder.events[2].first, "changed");
    EXPECT_NE(recorder.events[2].second, first);   // a new object...
    EXPECT_TRUE(*recorder.events[2].second == *first);  // ...for the same receiver
    EXPECT_EQ(scanner.devices()[0]->friendlyName, "Salón grande");

    scanner.deviceLost("b");
    // Losing an id that was never found reports nothing, so only "b" adds an event.
    scanner.deviceLost("unknown");
    ASSERT_EQ(recorder.events.size(), 4u);
    EXPECT_EQ(recorder.events[3].first, "offline");
    EXPECT_EQ(recorder.events[3].second->deviceID, "b");
    ASSERT_EQ(scanner.devices().size(), 1u);

    // Once the listener is removed, further losses reach it no more.
    scanner.removeListener(&recorder);
    scanner.deviceLost("a");
    EXPECT_EQ(recorder.events.size(), 4u);
}

TEST(CastDeviceScanner, ScanBringsTheReceiversOfTheSetting) {
    // The last argument 1 overwrites any existing value; the variable is unset at the end so later
    // tests in the process don't see it.
    setenv("TREVANTO_CAST_RECEIVERS", "127.0.0.1:18009=Prueba", 1);
    CastDeviceScanner scanner;
    Recorder recorder;
    scanner.addListener(&recorder);
    scanner.startScan();
    EXPECT_TRUE(scanner.isScanning());
    // The configured receiver is reported before startScan returns, with no event loop pumped in
    // between.
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events[0].second->friendlyName, "Prueba");
    EXPECT_EQ(recorder.events[0].second->port, 18009);
    scanner.stopScan();
    EXPECT_FALSE(scanner.isScanning());
    unsetenv("TREVANTO_CAST_RECEIVERS");
}

namespace {

constexpr const char* kLateAvahiChild = "TREVANTO_TEST_LATE_AVAHI_CHILD";

// Scans the process's memory map line by line for a path containing "/libavahi-client".
bool avahiMapped() {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find("/libavahi-client") != std::string::npos) return true;
    return false;
}

}  // namespace

// Avahi's client is loaded when receivers are first looked for on the network, not with the
// program. In a process of its own: a loaded library stays.
TEST(LateAvahi, LoadedByTheFirstScan) {
    // Each child runs with the variable set and a 60 s limit. A skipped child would exit 0 too, so
    // gtest's "[  PASSED  ] 1 test" line is what proves it really ran.
    for (const char* child : {"LateAvahiChild.LoadedByTheScanAfterTheFirstFrame", "LateAvahiChild.LoadedOffTheGuiThread"}) {
        SCOPED_TRACE(child);
        const auto end = testkit::runChildTest(child, {{kLateAvahiChild, "1"}}, std::chrono::seconds(60));
        EXPECT_TRUE(end.ended);
        EXPECT_EQ(end.exitStatus, 0) << end.output;
        EXPECT_NE(end.output.find("[  PASSED  ] 1 test"), std::string::npos) << end.output;
    }
}

// At launch (a first-frame hold) the scan looks on the network only once the first frame is drawn.
TEST(LateAvahiChild, LoadedByTheScanAfterTheFirstFrame) {
    if (!std::getenv(kLateAvahiChild)) GTEST_SKIP() << "run by LateAvahi in a process of its own";
    // With the hold in place, startScan must not look on the network yet; the 100 ms of pumping
    // gives a premature load the time to show up.
    startup::holdUntilFirstFrame(std::chrono::seconds(60));
    CastDeviceScanner scanner;
    scanner.startScan();
    EXPECT_TRUE(scanner.isScanning());
    testkit::pumpFor(std::chrono::milliseconds(100));
    EXPECT_FALSE(avahiMapped());
    // Posting the firstFrame milestone releases the hold, after which the scan loads the Avahi
    // client.
    NotificationCenter::defaultCenter().post(startup::kMilestoneNotification, startup::Milestone::firstFrame);
    EXPECT_TRUE(testkit::waitUntil([] { return avahiMapped(); }));
    scanner.stopScan();
}

// The GUI thread does not wait for the loader to open Avahi: after the first frame another
// library is loaded on a worker (libcurl), and the loader lets one thread in at a time.
TEST(LateAvahiChild, LoadedOffTheGuiThread) {
    if (!std::getenv(kLateAvahiChild)) GTEST_SKIP() << "run by LateAvahi in a process of its own";
    startup::holdUntilFirstFrame(std::chrono::seconds(60));
    CastDeviceScanner scanner;
    scanner.startScan();
    {
        // While `held` keeps the loader busy for up to 5 s, the milestone is posted and the loop
        // pumped for 300 ms. If the GUI thread blocked on the loader, the hold would have been
        // released by the time pumping ended.
        testkit::LoaderHeld held(std::chrono::seconds(5));
        NotificationCenter::defaultCenter().post(startup::kMilestoneNotification, startup::Milestone::firstFrame);
        testkit::pumpFor(std::chrono::milliseconds(300));
        EXPECT_FALSE(held.released()) << "the GUI thread waited for the loader";
        EXPECT_FALSE(avahiMapped());
    }
    // Leaving the block frees the loader, and the worker can now map the library.
    EXPECT_TRUE(testkit::waitUntil([] { return avahiMapped(); }));
    scanner.stopScan();
}
