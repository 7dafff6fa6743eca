// The command line: what a launch is handed, and what it refuses with the usage (exit status 2).

#include "screens/LaunchArguments.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

TEST(LaunchArgumentsTest, AnAddressIsHandedOnlyWhenItIsAWebAddress) {
    struct Case {
        const char* given;
        bool refused;
        std::optional<std::string> url;
    };
    const Case cases[] = {
        {"https://example.org/estreno", false, "https://example.org/estreno"},
        {"http://example.org:8080/a?b=c", false, "http://example.org:8080/a?b=c"},
        {"ftp://example.org/peli.mp4", true, std::nullopt},
        {"file:///etc/passwd", true, std::nullopt},
        {"mailto:ana@example.org", true, std::nullopt},
        {"https://", true, std::nullopt},
        {"peli.mp4", true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        // The first entry stands for the program name, so the address is the only argument parsed.
        const LaunchArguments parsed = parseLaunchArguments({"trevanto", QString::fromUtf8(c.given)});
        EXPECT_EQ(parsed.action == LaunchArguments::Action::refuse, c.refused);
        // exitStatus() follows the action: 2 for a refusal and 0 otherwise.
        EXPECT_EQ(parsed.exitStatus(), c.refused ? 2 : 0);
        if (c.url) {
            ASSERT_TRUE(parsed.handed);
            // The handed payload is read with an empty string as fallback, so a missing "url" key
            // fails the comparison.
            EXPECT_EQ(parsed.handed->value("url", std::string()), *c.url);
        } else {
            EXPECT_FALSE(parsed.handed);
        }
    }
}
