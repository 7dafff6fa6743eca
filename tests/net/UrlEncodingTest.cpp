/*
 * Checks the URL helpers against fixed inputs and expected strings: percent and form encoding,
 * single path segments, queries added to an address, and which absolute addresses parse.
 */
#include "platform/net/http/UrlEncoding.h"

#include <gtest/gtest.h>

TEST(UrlEncoding, PercentEncodingLeavesOnlyUnreservedCharacters) {
    EXPECT_EQ(net::percentEncode("AZaz09-._~"), "AZaz09-._~");
    EXPECT_EQ(net::percentEncode("a b+c&d=e/f?g#h%i"), "a%20b%2Bc%26d%3De%2Ff%3Fg%23h%25i");
    // Each byte of a multibyte UTF-8 character becomes its own upper-case escape.
    EXPECT_EQ(net::percentEncode("Pel\xC3\xAD" "culas"), "Pel%C3%ADculas");
    EXPECT_EQ(net::formEncode({{"email", "a+b@x.es"}, {"_token", "t/1="}}), "email=a%2Bb%40x.es&_token=t%2F1%3D");
}

TEST(UrlEncoding, PathSegmentsRefuseOnlyTheDotSegments) {
    EXPECT_FALSE(net::pathSegment(".").has_value());
    EXPECT_FALSE(net::pathSegment("..").has_value());
    const std::pair<const char*, const char*> kept[] = {
        {"...", "..."}, {".a", ".a"}, {"a..", "a.."}, {"../x", "..%2Fx"}, {"%2E", "%252E"}, {"", ""}};
    for (const auto& [text, segment] : kept) EXPECT_EQ(net::pathSegment(text), std::optional<std::string>(segment)) << text;
}

TEST(UrlEncoding, QueriesGoBeforeTheFragment) {
    EXPECT_EQ(net::appendQuery("http://h/p", {}), "http://h/p");
    EXPECT_EQ(net::appendQuery("http://h/p", {{"a", "1"}}), "http://h/p?a=1");
    // The new pair joins the existing query with & and goes in before the fragment, and its space
    // becomes %20.
    EXPECT_EQ(net::appendQuery("http://h/p?x=0#top", {{"a", "1 2"}}), "http://h/p?x=0&a=1%202#top");
}

TEST(UrlEncoding, OnlyWellFormedAbsoluteAddressesParse) {
    for (const char* good : {"https://www.example.test", "http://127.0.0.1:8080/a%20b?q=1&r=%C3%A9#frag",
                             "https://h/series/calendar?start=2024-01-01", "http://h/a+b/(c)/[d]"}) {
        EXPECT_TRUE(net::parseUrl(good).has_value()) << good;
    }
    // Refused: relative addresses, raw spaces, tabs and non-ASCII bytes, broken or short escapes,
    // characters that must be escaped, and a scheme with no host.
    for (const char* bad : {"", "www.example.test/path", "/series/top", "http://h/a b", "http://h/caf\xC3\xA9",
                            "http://h/100%", "http://h/%2", "http://h/%zz", "http://h/\"q\"", "http://h/a<b>",
                            "http://h/a\\b", "http://h/{x}", "http://h/a|b", "http://h/\tx", "http://"}) {
        EXPECT_FALSE(net::parseUrl(bad).has_value()) << bad;
    }
}
