#include "ChildTest.h"
#include "EventLoop.h"
#include "FakeServer.h"
#include "LibraryLoadFailure.h"

#include "platform/net/http/HttpSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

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
    for (const char* child : {"LateCurlChild.LoadedWithTheFirstRequest", "LateCurlChild.WithoutItARequestFails"}) {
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
