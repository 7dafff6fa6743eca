#include "support/regex/Regex.h"

#include <gtest/gtest.h>

#include <algorithm>

using re::RegexObject;
using Texts = std::vector<std::optional<std::string>>;

TEST(Regex, InvalidPatternGivesEmptyResultsEverywhere) {
    RegexObject regex("(unbalanced", re::caseInsensitive);
    EXPECT_FALSE(regex.isValid());
    EXPECT_EQ(regex.groupCount(), 0u);
    EXPECT_EQ(regex.options(), 0u);
    EXPECT_EQ(regex.expression(), nullptr);
    EXPECT_FALSE(regex.firstMatch("unbalanced"));
    EXPECT_TRUE(regex.allMatches("x").empty());
    EXPECT_TRUE(regex.split("a,b").empty());
    EXPECT_EQ(regex.replaceCounting("x", "abc"), std::make_pair(std::string("abc"), std::int64_t{0}));
}

TEST(Regex, FirstVersusAnchoredMatch) {
    RegexObject regex("b+");
    auto first = regex.firstMatch("aabbb");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->capturedText(0), "bbb");
    EXPECT_FALSE(regex.anchoredMatch("aabbb"));
    EXPECT_TRUE(regex.anchoredMatch("aabbb", 2));
    // Bounds: end before start searches nothing; a negative start counts as 0.
    EXPECT_FALSE(regex.firstMatch("aabbb", 3, 1));
    EXPECT_TRUE(regex.firstMatch("bb", -5));
    // The descriptor loop's use: anchored at 0, whole match as group 0.
    auto anchored = RegexObject("https?://[^\"]+").firstMatch("http://host/v.mp4\" x", 0, std::nullopt, re::anchored);
    ASSERT_TRUE(anchored);
    EXPECT_EQ(anchored->capturedText(0), "http://host/v.mp4");
}

TEST(Regex, SplitTable) {
    struct Case {
        const char* pattern;
        const char* text;
        std::int64_t max;
        Texts expected;
    };
    const Case cases[] = {
        {",", "a,b,c", 0, {"a", "b", "c"}},
        {",", "a,b,c", 1, {"a", "b,c"}},
        {",", "a,b,c", -1, {"a,b,c"}},
        {"(,)", "a,b", 0, {"a", ",", "b"}},
        {"(-)?,", "a,b-,c", 0, {"a", std::nullopt, "b", "-", "c"}},
        {"x*", "abc", 0, {"abc"}},  // empty matches never split
        {",", "a,b,", 0, {"a", "b", ""}},
        {"x", "abc", 0, {"abc"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RegexObject(c.pattern).split(c.text, c.max), c.expected) << c.pattern << " / " << c.text;
    }
}

TEST(Regex, ReplaceCountsAndTemplates) {
    RegexObject digits("\\d");
    EXPECT_EQ(digits.replaceCounting("#", "1a2b3c4d5", 2), std::make_pair(std::string("#a#b3c4d5"), std::int64_t{2}));
    EXPECT_EQ(digits.replaceCounting("#", "1a2b3c4d5", 0), std::make_pair(std::string("#a#b#c#d#"), std::int64_t{5}));
    EXPECT_EQ(digits.replaceCounting("#", "1a2b3c4d5", -1), std::make_pair(std::string("1a2b3c4d5"), std::int64_t{0}));
    // Lengthening and shortening replacements still land on the later matches.
    EXPECT_EQ(RegexObject("(\\w+)@(\\w+)").replace("<$2:$1>", "ana@x bo@yy"), "<x:ana> <yy:bo>");
    EXPECT_EQ(RegexObject("(a+)").replace("$1$1", "a b aa"), "aa b aaaa");
    EXPECT_EQ(RegexObject("long").replace("s", "long-long"), "s-s");
    EXPECT_EQ(RegexObject("x").replace("\\$1", "axb"), "a$1b");

    auto match = RegexObject("(\\d+)-(\\d+)").firstMatch("id 12-34");
    ASSERT_TRUE(match);
    EXPECT_EQ(match->expandTemplate("$2/$1"), "34/12");
}

TEST(Regex, GroupsThatTookNoPartAndOutOfRangeIndexes) {
    auto match = RegexObject("(a)|(b)").firstMatch("xb");
    ASSERT_TRUE(match);
    EXPECT_EQ(match->numberOfRanges(), 3u);
    EXPECT_EQ(match->capturedText(1), std::nullopt);
    EXPECT_EQ(match->span(1), (re::Span{2, 2}));  // empty span at the end, not none
    EXPECT_EQ(match->capturedText(2), "b");
    EXPECT_EQ(match->capturedText(3), std::nullopt);
    EXPECT_EQ(match->span(3), std::nullopt);
    EXPECT_EQ(match->groupTexts(), (Texts{std::nullopt, "b"}));
    EXPECT_EQ(match->groupTextsWithDefault("-"), (Texts{"-", "b"}));
    EXPECT_EQ(match->capturedTexts({2, 0}), (Texts{"b", "b"}));

    auto atEnd = RegexObject("$").firstMatch("abc");
    ASSERT_TRUE(atEnd);
    EXPECT_EQ(atEnd->capturedText(0), std::nullopt);  // empty match at the very end
}

TEST(Regex, NonBmpCharacterBeforeAMatch) {
    // "😀" is two UTF-16 units and four UTF-8 bytes; "é" is one unit and two bytes.
    const std::string text = "😀é=valor";
    auto match = RegexObject("=(\\w+)").firstMatch(text);
    ASSERT_TRUE(match);
    EXPECT_EQ(match->span(0), (re::Span{6, 12}));
    EXPECT_EQ(match->capturedText(1), "valor");
    // Start positions are UTF-16 offsets: 3 is just after "é".
    EXPECT_TRUE(RegexObject("=").anchoredMatch(text, 3));
    EXPECT_EQ(RegexObject("\\w+").matchedTexts(text), (std::vector<std::string>{"é", "valor"}));
    EXPECT_EQ(RegexObject("é").replace("e", text), "😀e=valor");
}

// A pattern that backtracks without end stops at the time limit, and every call then gives
// "no match" as a whole, even when it had found matches before the runaway part.
TEST(Regex, CatastrophicPatternTimesOutAsNoMatchInEveryCall) {
    const std::string text = "z1 z2 z3 " + std::string(32, 'x') + "!";
    RegexObject regex("z\\d|(x+x+)+y");
    ASSERT_TRUE(regex.isValid());
    EXPECT_FALSE(regex.firstMatch(std::string(32, 'x') + "!"));
    EXPECT_TRUE(regex.allMatches(text).empty());
    EXPECT_TRUE(regex.matchedTexts(text).empty());
    EXPECT_EQ(regex.split(text), Texts{text});
    EXPECT_EQ(regex.replaceCounting("_", text), std::make_pair(text, std::int64_t{0}));
    // The same calls without the runaway part find everything.
    EXPECT_EQ(regex.matchedTexts("z1 z2 z3 xxy"), (std::vector<std::string>{"z1", "z2", "z3", "xxy"}));
}

// A page as big as the descriptor service ever has a pattern run over, with what the
// pattern looks for at its very end.
static std::string bigPage() {
    const std::string row = "<div class=\"row\"><a href=\"/x/123\">Enlace de prueba número</a> <span>texto</span></div>\n";
    std::string page;
    page.reserve(16u << 20);
    while (page.size() + row.size() < (16u << 20) - 64) page += row;
    page += "sources: [{file:\"https://cdn.example/v.mp4\"}]";
    return page;
}

TEST(Regex, DescriptorPatternsFinishOnA16MiBPage) {
    const std::string page = bigPage();
    // The descriptor loop's use: anchored at 0, a lazy scan up to the address.
    auto lazy = RegexObject("[\\s\\S]*?file:\"([^\"]+)\"").firstMatch(page, 0, std::nullopt, re::anchored);
    ASSERT_TRUE(lazy);
    EXPECT_EQ(lazy->capturedText(1), "https://cdn.example/v.mp4");
    auto dotAll = RegexObject("(?s).*?sources: \\[\\{file:\"([^\"]+)\"").anchoredMatch(page);
    ASSERT_TRUE(dotAll);
    EXPECT_EQ(dotAll->capturedText(1), "https://cdn.example/v.mp4");
    // A whole list over the page is complete.
    const auto rows = static_cast<std::size_t>(std::count(page.begin(), page.end(), '\n'));
    EXPECT_EQ(RegexObject("(?s)<a .*?</a>").allMatches(page).size(), rows);
}

TEST(Regex, OneShotHelpers) {
    EXPECT_EQ(re::matchedTexts("\\d+", "a1b22"), (std::vector<std::string>{"1", "22"}));
    EXPECT_EQ(re::split(";", "x;y"), (Texts{"x", "y"}));
    EXPECT_EQ(re::replace("A", "b", "aA", 0, re::caseInsensitive), "bb");
    EXPECT_TRUE(re::compile("\\w", re::caseInsensitive).isValid());
    EXPECT_EQ(re::compile("\\w", re::caseInsensitive).options(), re::caseInsensitive);
    EXPECT_EQ(re::allMatches("a", "aaa").size(), 3u);
}
