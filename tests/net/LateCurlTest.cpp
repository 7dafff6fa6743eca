#include "ChildTest.h"
#include "EventLoop.h"
#include "FakeServer.h"
#include "LibraryLoadFailure.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StartupTiming.h"
#include "platform/net/http/FirstFrameHold.h"
#include "platform/net/http/HttpSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

// libcurl is loaded with the first request, not with the program: a start that makes none
// loads neither it nor the libraries it pulls in. Without it a request fails with an error.
// Each case runs in a process of its own, as a loaded library stays loaded.

namespace {

constexpr const char* kChildVariable = "TREVANTO_TEST_LATE_CURL_CHILD";

bool curlLoaded() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find("/libcurl") != std::string::npos) return true;
    }
    return false;
}

net::HttpResponse fetch(const std::string& url) {
    std::optional<net::HttpResponse> answer;
    net::HttpSession::defaultSession().request(net::HttpRequest::get(url),
                                               [&](const net::HttpResponse& response) { answer = response; });
    EXPECT_TRUE(testkit::waitUntil([&] { return answer.has_value(); }));
    return answer.value_or(net::HttpResponse{});
}

}  // namespace

TEST(LateCurl, LoadedWithTheFirstRequestAndARequestWithoutItFails) {
    for (const char* child : {"LateCurlChild.LoadedWithTheFirstRequest", "LateCurlChild.WithoutItARequestFails",
                              "LateCurlChild.HeldUntilTheFirstFrame", "LateCurlChild.HeldUntilTheLimit",
                              "LateCurlChild.AfterTheFirstFrameWaitsForTheFirstTitles"}) {
        SCOPED_TRACE(child);
        const auto end = testkit::runChildTest(child, {{kChildVariable, "1"}}, std::chrono::seconds(60));
        EXPECT_TRUE(end.ended);
        EXPECT_EQ(end.exitStatus, 0) << end.output;
        EXPECT_NE(end.output.find("[  PASSED  ] 1 test"), std::string::npos) << end.output;
    }
}

TEST(LateCurlChild, LoadedWithTheFirstRequest) {
    if (!std::getenv(kChildVariable)) GTEST_SKIP() << "run by LateCurl in a process of its own";
    testkit::FakeServer server;
    EXPECT_FALSE(curlLoaded());
    const auto response = fetch(server.url() + "/echo");
    EXPECT_TRUE(response.hasResponse()) << response.error.value_or("");
    EXPECT_TRUE(curlLoaded());
}

TEST(LateCurlChild, WithoutItARequestFails) {
    if (!std::getenv(kChildVariable)) GTEST_SKIP() << "run by LateCurl in a process of its own";
    testkit::LibcurlMissing missing;
    testkit::FakeServer server;
    const auto response = fetch(server.url() + "/echo");
    EXPECT_FALSE(response.hasResponse());
    EXPECT_TRUE(response.error.has_value());
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(curlLoaded());
}

// Requests made before the app's first frame wait for it: neither is libcurl loaded nor does
// the server hear of them until the frame is drawn; another milestone does not end the wait.
TEST(LateCurlChild, HeldUntilTheFirstFrame) {
    if (!std::getenv(kChildVariable)) GTEST_SKIP() << "run by LateCurl in a process of its own";
    testkit::FakeServer server;
    net::holdRequestsUntilFirstFrame(std::chrono::seconds(60));
    std::vector<std::string> answered;
    for (const char* path : {"/echo?n=1", "/echo?n=2"}) {
        net::HttpSession::defaultSession().request(net::HttpRequest::get(server.url() + path),
                                                   [&answered, path](const net::HttpResponse& response) {
                                                       if (response.hasResponse()) answered.push_back(path);
                                                   });
    }
    NotificationCenter::defaultCenter().post(startup::kMilestoneNotification, startup::Milestone::listsDrawn);
    testkit::pumpFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(answered.empty());
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(curlLoaded());
    EXPECT_TRUE(net::requestsHeld());

    NotificationCenter::defaultCenter().post(startup::kMilestoneNotification, startup::Milestone::firstFrame);
    EXPECT_TRUE(testkit::waitUntil([&] { return answered.size() == 2; }));
    // Both answered (they run side by side, so either may come first).
    std::sort(answered.begin(), answered.end());
    EXPECT_EQ(answered, (std::vector<std::string>{"/echo?n=1", "/echo?n=2"}));
    EXPECT_EQ(server.requests().size(), 2u);
    EXPECT_TRUE(curlLoaded());
    EXPECT_FALSE(net::requestsHeld());
    // Later requests start at once.
    EXPECT_TRUE(fetch(server.url() + "/echo").hasResponse());
}

// A window system that draws no first frame keeps no request waiting past the limit.
TEST(LateCurlChild, HeldUntilTheLimit) {
    if (!std::getenv(kChildVariable)) GTEST_SKIP() << "run by LateCurl in a process of its own";
    testkit::FakeServer server;
    net::holdRequestsUntilFirstFrame(std::chrono::milliseconds(400));
    const auto asked = std::chrono::steady_clock::now();
    const auto response = fetch(server.url() + "/echo");
    EXPECT_TRUE(response.hasResponse()) << response.error.value_or("");
    EXPECT_GE(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(400));
    EXPECT_FALSE(net::requestsHeld());
}

// After the first frame libcurl is loaded once the first titles are drawn: its loading holds the
// dynamic loader, which the GUI thread needs while it draws the stored lists. A start that draws
// no titles (the login) waits kTitlesWait after the frame, and no more.
TEST(LateCurlChild, AfterTheFirstFrameWaitsForTheFirstTitles) {
    if (!std::getenv(kChildVariable)) GTEST_SKIP() << "run by LateCurl in a process of its own";
    testkit::FakeServer server;
    for (const bool titlesDrawn : {false, true}) {
        SCOPED_TRACE(titlesDrawn ? "titles drawn" : "no titles");
        net::holdRequestsUntilFirstFrame(std::chrono::seconds(60));
        bool answered = false;
        net::HttpSession::defaultSession().request(net::HttpRequest::get(server.url() + "/echo"),
                                                   [&answered](const net::HttpResponse& response) {
                                                       answered = response.hasResponse();
                                                   });
        NotificationCenter::defaultCenter().post(startup::kMilestoneNotification, startup::Milestone::firstFrame);
        const auto frame = std::chrono::steady_clock::now();
        if (titlesDrawn) {
            EXPECT_TRUE(net::requestsHeld());
            NotificationCenter::defaultCenter().post(startup::kMilestoneNotification, startup::Milestone::listsDrawn);
        }
        EXPECT_TRUE(testkit::waitUntil([&] { return answered; }));
        if (!titlesDrawn) {
            EXPECT_GE(std::chrono::steady_clock::now() - frame, net::kTitlesWait);
        }
        EXPECT_FALSE(net::requestsHeld());
    }
}
