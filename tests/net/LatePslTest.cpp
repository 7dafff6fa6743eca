#include "ChildTest.h"

#include "platform/net/cookies/CookieRules.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

// libpsl, with the IDN and Unicode libraries it pulls in, is loaded at the first check of a
// cookie domain against the public suffix list, not with the program. The case runs in a
// process of its own, as a loaded library stays loaded.

namespace {

constexpr const char* kChildVariable = "TREVANTO_TEST_LATE_PSL_CHILD";

bool mapped(const std::string& name) {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find(name) != std::string::npos) return true;
    return false;
}

}  // namespace

TEST(LatePsl, LoadedAtTheFirstDomainCheck) {
    const auto end = testkit::runChildTest("LatePslChild.*", {{kChildVariable, "1"}}, std::chrono::seconds(60));
    EXPECT_TRUE(end.ended);
    EXPECT_EQ(end.exitStatus, 0) << end.output;
    EXPECT_NE(end.output.find("[  PASSED  ] 1 test"), std::string::npos) << end.output;
}

TEST(LatePslChild, LoadedAtTheFirstDomainCheck) {
    if (!std::getenv(kChildVariable)) GTEST_SKIP() << "run by LatePsl in a process of its own";
    // Checks that need no list leave it unloaded.
    EXPECT_TRUE(net::cookierules::isPublicSuffix("localhost"));
    EXPECT_EQ(net::cookierules::registrableDomain("127.0.0.1"), "127.0.0.1");
    EXPECT_FALSE(mapped("/libpsl"));
    EXPECT_FALSE(mapped("/libunistring"));
    EXPECT_TRUE(net::cookierules::isPublicSuffix("co.uk"));
    EXPECT_FALSE(net::cookierules::isPublicSuffix("example.co.uk"));
    EXPECT_EQ(net::cookierules::registrableDomain("www.Example.co.uk"), "example.co.uk");
    EXPECT_TRUE(mapped("/libpsl"));
}
