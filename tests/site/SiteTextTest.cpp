/*
 * Unit tests for the site's text helpers and for an address book built from an explicit base URL;
 * they need no fake site or database.
 */
#include "site/PageDefinition.h"
#include "site/SiteText.h"

#include <gtest/gtest.h>

// A name ending in ".png" loses that suffix, as "a.png.png" gives "a". Other names come back
// whole, as "x.jpg" does. An empty last piece gives "".
TEST(SiteText, ImageNameTakesTheLastPieceBeforePng) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://www.example.net/images/hosts/openload.png", "openload"},
        {"powvideo.png", "powvideo"},
        {"/images/x.jpg", "x.jpg"},
        {"/images/a.png.png", "a"},
        {"/images/.png", ""},
        {"/images/", ""},
        {"", ""},
    };
    for (const auto& [source, name] : cases) EXPECT_EQ(site::imageName(source), name) << source;
}

// Unreserved characters pass through unchanged. Space, slash, ?, # and % are percent-encoded, so
// the value cannot close the segment or begin a query or fragment, and non-ASCII letters are
// encoded as their UTF-8 bytes.
TEST(SiteText, PathSegmentEncodesEverythingThatCouldLeaveTheSegment) {
    EXPECT_EQ(site::pathSegment("abc-123_X.~"), "abc-123_X.~");
    EXPECT_EQ(site::pathSegment("Película"), "Pel%C3%ADcula");
    EXPECT_EQ(site::pathSegment("la casa"), "la%20casa");
    EXPECT_EQ(site::pathSegment("../set/x?y#z%"), "..%2Fset%2Fx%3Fy%23z%25");
}

// capitalized lowercases each word and uppercases its first letter; typedSearchText turns %20 back
// into spaces and leaves plain text alone.
TEST(SiteText, CapitalizedAndTypedText) {
    EXPECT_EQ(site::capitalized("following"), "Following");
    EXPECT_EQ(site::capitalized("sEEN it"), "Seen It");
    EXPECT_EQ(site::typedSearchText("la%20casa%20de"), "la casa de");
    EXPECT_EQ(site::typedSearchText("nada"), "nada");
}

// Every page address is the base URL plus a fixed path, while the captcha selector is the same
// whatever the base.
TEST(SiteText, AddressBookFollowsTheBaseAddress) {
    PageDefinition book("https://www.sitio.example");
    EXPECT_EQ(book.login, "https://www.sitio.example/login");
    EXPECT_EQ(book.catalogoSeriesMasVistas, "https://www.sitio.example/series/top");
    EXPECT_EQ(book.moviesSeen, "https://www.sitio.example/pelis/seen");
    EXPECT_EQ(book.seriesFollowing, "https://www.sitio.example/series/following");
    EXPECT_EQ(book.catalogoTodas, "https://www.sitio.example/pelis/all");
    EXPECT_EQ(book.captchaSelector, "img[alt='captcha']");
}
