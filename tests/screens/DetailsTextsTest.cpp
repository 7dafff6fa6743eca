// The details screen's derived texts: stars of a score, cast roles, external pages, votes
// and the status choices.

#include "screens/DetailsTexts.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QUrl>
#include <QUrlQuery>

#include <optional>
#include <string>
#include <vector>

// The whole text, after trimming surrounding blanks, must be a dot-decimal number, and the stars
// are half of it: "7.5" gives 3.75 and " \t6 " gives 3. A comma decimal, trailing letters, "N/A"
// or an empty text give 0.
TEST(DetailsTexts, StarsAreHalfTheScoreWhenTheWholeTextIsANumber) {
    const std::vector<std::pair<std::string, double>> cases{
        {"9", 4.5}, {"7.5", 3.75}, {"10", 5}, {"8", 4}, {" \t6 ", 3}, {"7,5", 0}, {"N/A", 0}, {"", 0}, {"7.5x", 0},
    };
    for (const auto& [text, stars] : cases) EXPECT_DOUBLE_EQ(details::starsForRating(text), stars) << text;
}

TEST(DetailsTexts, CastRoleIsTheCharacterOrDirector) {
    // After "Como " the role runs up to the next "Como", so "Como Bruce Wayne Como Batman" keeps
    // the trailing space in "Bruce Wayne ". A text that starts with "Director" gives just
    // "Director", and anything else gives an empty role.
    EXPECT_EQ(details::castRole("Como Ellis Boyd 'Red' Redding"), "Ellis Boyd 'Red' Redding");
    EXPECT_EQ(details::castRole("Como Bruce Wayne Como Batman"), "Bruce Wayne ");
    EXPECT_EQ(details::castRole("Director de la serie"), "Director");
    EXPECT_EQ(details::castRole("Productor"), "");
    EXPECT_EQ(details::castRole(""), "");
}

TEST(DetailsTexts, ExternalPagesUseFixedHttpsBasesWithTheIdentifierEncoded) {
    struct Case {
        bool imdb;
        std::string id;
        std::optional<std::string> address;
    };
    // Trailing slashes are dropped, one or two of them, and the rest is percent-encoded as a
    // single path segment under a fixed https base. An identifier that is empty or only "/" gives
    // no address.
    const std::vector<Case> cases{
        {true, "tt0111161", "https://www.imdb.com/title/tt0111161"},
        // The title page's link keeps its trailing slash in the stored identifier.
        {true, "tt4003515/", "https://www.imdb.com/title/tt4003515"},
        {true, "tt4003515//", "https://www.imdb.com/title/tt4003515"},
        {false, "603", "https://www.themoviedb.org/movie/603"},
        {false, "603-matrix/", "https://www.themoviedb.org/movie/603-matrix"},
        // A stored identifier cannot leave its path segment or bring a query along.
        {true, "../evil?x=1", "https://www.imdb.com/title/..%2Fevil%3Fx%3D1"},
        {false, "javascript:alert(1)", "https://www.themoviedb.org/movie/javascript%3Aalert%281%29"},
        {true, "", std::nullopt},
        {true, "/", std::nullopt},
        {false, "", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto address = c.imdb ? details::imdbTitleAddress(c.id) : details::movieDatabaseAddress(c.id);
        EXPECT_EQ(address, c.address) << c.id;
    }

    // The name must survive the round trip: after full decoding, the q item gives back the accent,
    // the spaces and the "&" unchanged.
    const auto search = details::peopleSearchAddress("Pen\u00e9lope Cruz & Co");
    ASSERT_TRUE(search);
    const QUrl url(QString::fromStdString(*search));
    EXPECT_EQ(url.scheme(), "https");
    EXPECT_EQ(url.path(), "/search");
    EXPECT_EQ(QUrlQuery(url).queryItemValue("q", QUrl::FullyDecoded).toStdString(), "Pen\u00e9lope Cruz & Co");
    EXPECT_FALSE(details::peopleSearchAddress(""));
}

TEST(DetailsTexts, OnlyWebAddressesOpen) {
    EXPECT_TRUE(details::isWebAddress("https://example.org/a"));
    EXPECT_TRUE(details::isWebAddress("http://example.org"));
    for (const char* address : {"javascript:alert(1)", "file:///etc/passwd", "ftp://example.org/", "603", "", "https://"})
        EXPECT_FALSE(details::isWebAddress(address)) << address;
}

TEST(DetailsTexts, VoteValueAndPath) {
    struct Case {
        double rating;
        bool serie;
        long value;
    };
    // Whole stars s: 2 x s - 1 for a series, s for a film, with no bounds of the vote's own.
    const std::vector<Case> cases{{4, true, 7},   {4, false, 4},  {1, true, 1},      {5, true, 9},
                                  {3.5, true, 5}, {3.5, false, 3}, {4.99, true, 7},  {2, false, 2},
                                  {7, true, 13},  {0.5, false, 0}, {std::nan(""), true, -1}};
    for (const auto& c : cases) EXPECT_EQ(details::voteValue(c.rating, c.serie), c.value) << c.rating << c.serie;
    // The path is "/set/vote/", then 5 for a series or 4 for a film, then the encoded id, then the
    // value. "12/../x" therefore stays one segment.
    EXPECT_EQ(details::votePath("1234", true, 7), "/set/vote/5/1234/7");
    EXPECT_EQ(details::votePath("1234", false, 4), "/set/vote/4/1234/4");
    EXPECT_EQ(details::votePath("12/../x", false, 4), "/set/vote/4/12%2F..%2Fx/4");
}

TEST(DetailsTexts, StatusChoicesComeInAFixedOrderAndFollowingOnlyForSeries) {
    // Each choice becomes word=title, so the comparison checks order, words and titles at once.
    auto words = [](bool serie) {
        std::vector<std::string> out;
        for (const auto& choice : details::statusChoicesFor(serie)) out.push_back(std::string(choice.word) + "=" + choice.title);
        return out;
    };
    // A film has four choices. A series adds "following" just before "nothing".
    EXPECT_EQ(words(false), (std::vector<std::string>{"pending=Pendiente", "favorite=Favorita", "seen=Vista",
                                                      "nothing=Desmarcar"}));
    EXPECT_EQ(words(true), (std::vector<std::string>{"pending=Pendiente", "favorite=Favorita", "seen=Vista",
                                                     "following=Seguir", "nothing=Desmarcar"}));
}
