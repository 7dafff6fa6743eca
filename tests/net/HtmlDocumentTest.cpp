/*
 * Tests the HTML layer by parsing markup into an optional HtmlDocument, selecting elements with
 * CSS selectors, and reading their attributes and text. Selection runs either from the whole
 * document or from an element, with a selector string or a CssSelector object. CssSelector::cached
 * hands out shared selector handles, so the threaded tests check that shared and cached selectors
 * give each caller its own correct answer. Other tests cover the CSS-to-XPath translation, a
 * type-and-class fast path, errors for unsupported syntax, tolerance of broken markup, and
 * elements that outlive their document.
 */
#include "FakeServer.h"
#include "platform/html/HtmlDocument.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// What an element looks like in the tables below: its tag, then its first identifying value.
std::string describe(const HtmlElement& e) {
    // Attributes are tried in this fixed order and the first one present wins, so an element
    // carrying both data-id and href is described by data-id.
    for (const char* name : {"data-id", "href", "data-href", "src", "content", "value", "data-season", "data-count"}) {
        if (auto v = e.attr(name)) return e.tagName() + " " + name + "=" + *v;
    }
    // With none of the listed attributes, the description falls back to the tag and the first 20
    // characters of text; substr returns the whole string when it is shorter.
    std::string text = e.text();
    return e.tagName() + " '" + text.substr(0, 20) + "'";
}

HtmlDocument fixture() {
    // Reads the shared fixture page through testkit and parses it.
    auto doc = HtmlDocument::parse(testkit::readFixture("html/selectors.html"));
    EXPECT_TRUE(doc.has_value());
    return std::move(*doc);
}

}  // namespace

// Every selector the site pages are read with, against one page written for them.
TEST(HtmlDocument, EverySelectorOfTheSitePagesTranslatesAndMatches) {
    struct Case {
        const char* selector;
        size_t count;
        const char* first;
    };
    // Each row gives a selector, its match count over the whole page, and a prefix of describe()
    // for the first match. For example, "Temporada 1 Marcar t" is exactly the 20-character text
    // cut, and "div '" accepts any div that has none of the listed attributes.
    const std::vector<Case> cases = {
        {"meta[name='_token']", 2, "meta content=tok-meta"},
        {"input[name='_token']", 1, "input value=tok-input"},
        {"img[alt='captcha']", 1, "img src=/captcha/1.png"},
        {"#online > a.aporte", 2, "a href=/enlace/1"},
        {".visit-buttons", 2, "div '" },
        {".media-container", 2, "div '"},
        {"div.plot.expandable", 1, "div 'The plot'"},
        {".item-info-container > .mini-content", 2, "span '2010-01-01'"},
        {".external-links-container > ul > li", 2, "li 'imdb'"},
        {".genre-container > ul > li", 3, "li 'Drama'"},
        {".star-container", 2, "div 'Actor UnoPapel'"},
        {".nav.nav-pills.nav-stacked.season-links", 1, "ul '2'"},
        {".current-season", 1, "li data-season=2"},
        {"ul.nav.nav-pills.nav-stacked.episode-container.model", 1, "ul '"},
        {"div.peli-link button", 1, "button data-href=/peli/ver"},
        {"li.season-header", 1, "li 'Temporada 1 Marcar t'"},
        {"a.episode.model", 3, "a data-id=e1"},
        {"a.episode.model.seen", 1, "a data-id=e1"},
        {"div.name > .num", 2, "span '1'"},
        {"div.name", 2, "div '1 Piloto'"},
        {"div.date", 1, "div '2010'"},
        {".episode-stat", 1, "span data-count=4"},
        {"a", 15, "a href=/enlace/1"},
        {"img", 7, "img src=/captcha/1.png"},
    };
    HtmlDocument doc = fixture();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selector);
        // held owns the shared selector, so the reference taken on the next line stays valid
        // through the loop body.
        auto held = CssSelector::cached(c.selector);
        const CssSelector& selector = *held;
        ASSERT_TRUE(selector.valid()) << selector.error();
        auto all = doc.selectAll(selector);
        EXPECT_EQ(all.size(), c.count);
        // The string overload is checked here, so both entry points must agree on the expected
        // first element.
        auto first = doc.selectFirst(c.selector);
        ASSERT_TRUE(first.has_value());
        // Only the expected prefix is compared, leaving the cut-off text free.
        EXPECT_EQ(describe(*first).substr(0, std::string(c.first).size()), c.first);
    }
}

// The selectors that run inside one element: a link row, a list item, a cast entry, an episode.
TEST(HtmlDocument, SelectorsWithinAnElementSeeOnlyItsDescendants) {
    HtmlDocument doc = fixture();
    auto links = doc.selectAll("#online > a.aporte");
    ASSERT_EQ(links.size(), 2u);
    const auto& link = links[0];
    // selectFirst returns an optional that is dereferenced directly, so each of these selectors
    // must match inside the first link. attr with a second argument returns that default when the
    // attribute is absent.
    EXPECT_EQ(link.selectFirst(".host > img")->attr("src", ""), "/img/hosts/openload.png");
    EXPECT_EQ(link.selectFirst(".right > .uploader > .fake-link")->text(), "uploader1");
    EXPECT_EQ(link.selectFirst(".videoquality")->text(), "HD 1080");
    EXPECT_EQ(link.selectFirst(".audioquality")->text(), "Buena");
    auto languages = link.selectAll(".language > img");
    ASSERT_EQ(languages.size(), 2u);
    EXPECT_EQ(languages[1].attr("src", ""), "/img/lang/spanish.png");
    EXPECT_EQ(links[1].selectFirst(".host > img")->attr("src", ""), "powvideo.png");
    // The second link has no quality span, so the lookup yields an empty optional rather than
    // reaching outside the link.
    EXPECT_FALSE(links[1].selectFirst(".videoquality").has_value());

    auto button = doc.selectFirst(".visit-buttons");
    EXPECT_EQ(button->selectFirst("a")->attr("href", ""), "/redirect/abc");

    auto items = doc.selectAll(".media-container");
    ASSERT_EQ(items.size(), 2u);
    const auto& item = items[0];
    EXPECT_EQ(item.selectFirst(".media-dropdown")->attr("data-id", ""), "m1");
    EXPECT_EQ(item.selectFirst(".media-cover-img")->attr("data-src", ""), "/c1.jpg");
    EXPECT_EQ(item.selectFirst(".media-title")->text(), "Uno");
    EXPECT_EQ(item.selectFirst(".year")->text(), "2001");
    EXPECT_EQ(item.selectFirst(".value")->text(), "7.5");
    EXPECT_EQ(item.selectFirst(".media-sub")->text(), "serie");
    // back() takes the last anchor within the item, not the first.
    EXPECT_EQ(item.selectAll("a").back().attr("href", ""), "/serie/uno");
    EXPECT_FALSE(items[1].selectFirst(".media-dropdown").has_value());

    auto cast = doc.selectFirst(".star-container");
    EXPECT_EQ(cast->selectFirst(".star-text > a")->attr("href", ""), "/actor/1");
    EXPECT_EQ(cast->selectFirst(".text-sub")->text(), "Papel");
    EXPECT_EQ(cast->selectFirst("img")->attr("src", ""), "/a1.jpg");

    auto season = doc.selectFirst("ul.nav.nav-pills.nav-stacked.episode-container.model");
    EXPECT_EQ(season->selectAll("a.episode.model").size(), 2u);
    EXPECT_EQ(season->selectAll("a.episode.model.seen").size(), 1u);
    auto episode = season->selectFirst("a.episode.model");
    EXPECT_EQ(episode->selectFirst("div.name > .num")->text(), "1");
    EXPECT_EQ(episode->selectFirst(".episode-stat")->attr("data-count", ""), "4");
    EXPECT_EQ(episode->attr("class", ""), "episode model seen");

    // A child step right after the scope: only children of the matched element count.
    auto online = doc.selectFirst("#online");
    // The scope finds three a.aporte descendants, while "#online > a.aporte" found two direct
    // children, so one of them sits deeper.
    EXPECT_EQ(online->selectAll("a.aporte").size(), 3u);
    EXPECT_EQ(doc.selectFirst(".external-links-container")->selectAll("ul > li").size(), 2u);
}

// Type and class selectors, the ones the list pages run per item: descendants of the scope only,
// nested matches included, in document order, the first match being the first in that order.
TEST(HtmlDocument, TypeAndClassSelectorsFindDescendantsInDocumentOrder) {
    // #s is the scope for most cases below. #5 and #6 lie outside it, and the comment and loose
    // text must not show up as elements.
    auto doc = HtmlDocument::parse(
        "<div id=s class='x'><p id=1 class='x'><b id=2 class='x y'>t</b></p><!-- x -->text"
        "<i id=3 class='y x'>t<b id=4></b></i><b id=7 class='X'></b></div>"
        "<b id=5 class=x><i id=6 class='y'></i></b>");
    ASSERT_TRUE(doc);
    // Joins ids with a trailing space after each, using "?" for an element without an id.
    auto ids = [](const std::vector<HtmlElement>& elements) {
        std::string out;
        for (const auto& e : elements) out += e.attr("id", "?") + " ";
        return out;
    };
    auto scope = doc->selectFirst("#s");
    ASSERT_TRUE(scope);
    struct Case {
        const char* selector;
        std::string inDocument;
        std::string inScope;
    };
    // Results from the scope exclude the scope element itself: ".x" gives "s 1 2 3 5" from the
    // document but "1 2 3" from #s. "B" matches tags case-insensitively, while ".x" skips #7
    // (class X), so class names are case-sensitive. ".y.x" shows that class order does not matter.
    const std::vector<Case> cases = {
        {".x", "s 1 2 3 5 ", "1 2 3 "},
        {"b", "2 4 7 5 ", "2 4 7 "},
        {"b.x.y", "2 ", "2 "},
        {".y.x", "2 3 ", "2 3 "},
        {"i", "3 6 ", "3 "},
        {".z", "", ""},
        {"B", "2 4 7 5 ", "2 4 7 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selector);
        // A non-null typeAndClasses marks a selector as eligible for the type-and-class path.
        EXPECT_NE(CssSelector::cached(c.selector)->typeAndClasses(), nullptr);
        EXPECT_EQ(ids(doc->selectAll(c.selector)), c.inDocument);
        EXPECT_EQ(ids(scope->selectAll(c.selector)), c.inScope);
        auto first = scope->selectFirst(c.selector);
        // The expected first match is inScope up to and including its first space. For ".z", find
        // returns npos, npos + 1 wraps to 0, and substr gives the empty string, matching an absent
        // result.
        EXPECT_EQ(first ? first->attr("id", "?") + " " : std::string(), c.inScope.substr(0, c.inScope.find(' ') + 1));
    }
    // Every element below a scope, and none below a leaf.
    EXPECT_EQ(ids(scope->selectAll("*")), "1 2 3 4 7 ");
    // #4 is an empty b, so it has no descendants.
    EXPECT_TRUE(doc->selectFirst("#4")->selectAll("*").empty());
    // Selectors with other tests or combinators keep to the general path.
    for (const char* other : {"b[id]", "#s", "p > b", "p b", "b, i"}) {
        EXPECT_EQ(CssSelector::cached(other)->typeAndClasses(), nullptr) << other;
    }
    // A descendant combinator inside a scope still finds b under p, even though that selector
    // skips the fast path.
    EXPECT_EQ(ids(scope->selectAll("p b")), "2 ");
}

TEST(HtmlDocument, TranslatesTheSupportedForms) {
    struct Case {
        const char* css;
        const char* xpath;
    };
    const std::vector<Case> cases = {
        {"div", "descendant::div"},
        {"*", "descendant::*"},
        {"DIV#Main", "descendant::div[@id='Main']"},
        {"[data-id]", "descendant::*[@data-id]"},
        {"a[href^='/serie']", "descendant::a[starts-with(@href,'/serie')]"},
        {"a[href*=\"ep\"]", "descendant::a[contains(@href,'ep')]"},
        {"a[title=x]", "descendant::a[@title='x']"},
        {"a[title=\"it's\"]", "descendant::a[@title=\"it's\"]"},
        {"ul > li a", "descendant::ul/li/descendant::a"},
        {"h1, h2", "descendant::h1 | descendant::h2"},
        {".a.b", "css:with-class-b(css:with-class-a(descendant::*))"},
        {"div.x-1_y", "css:with-class-x-1_y(descendant::div)"},
        {".a > p.b[title] span", "css:with-class-b(css:with-class-a(descendant::*)/p[@title])/descendant::span"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(CssSelector::toXPath(c.css, &error), c.xpath) << c.css;
        // A successful translation leaves the error string empty.
        EXPECT_EQ(error, "") << c.css;
    }
}

TEST(HtmlDocument, UnsupportedSelectorsAreErrorsNotEmptyResults) {
    HtmlDocument doc = fixture();
    // Pseudo-classes, sibling combinators, the $=, ~= and |= operators, escapes, and truncated or
    // empty input must all be rejected with a message.
    for (const char* css : {"a:first-child", "a + b", "a ~ b", "a[href$='x']", "a[href~='x']", "a[href|='x']",
                            "", "a,", "a >", "[", "a[href='x'", "a[href='x]", "div::before", ".", "#",
                            "a\\:b", "a[href=\"a\\\"\"]"}) {
        SCOPED_TRACE(css);
        CssSelector selector(css);
        EXPECT_FALSE(selector.valid());
        EXPECT_FALSE(selector.error().empty());
        // Selecting with an invalid selector yields an empty result rather than failing.
        EXPECT_TRUE(doc.selectAll(selector).empty());
    }
}

TEST(HtmlDocument, ClassTestsMatchWholeNamesOfTheClassList) {
    // Only #1, #3 (class list split on tabs, newlines and spaces) and #7 (whose character
    // reference becomes a separator) hold the whole class name. Partial names, a different case, a
    // different attribute and empty class values do not match.
    auto doc = HtmlDocument::parse(
        "<p id=1 class='media-container'></p><p id=2 class='media-container-x'></p>"
        "<p id=3 class=' x\tmedia-container\n y '></p><p id=4 class='Media-Container'></p>"
        "<p id=5 class='amedia-container'></p><p id=6 data-class='media-container'></p>"
        "<p id=7 class='media-container&#32;z'></p><p id=8 class=''></p><p id=9 class></p>");
    ASSERT_TRUE(doc);
    std::vector<std::string> ids;
    for (const auto& e : doc->selectAll(".media-container")) ids.push_back(e.attr("id", ""));
    EXPECT_EQ(ids, (std::vector<std::string>{"1", "3", "7"}));
    // Only #7 carries both z and media-container.
    EXPECT_EQ(doc->selectAll("p.z.media-container").size(), 1u);
}

TEST(HtmlDocument, OneSelectorServesSeveralThreads) {
    // One static selector is shared by four threads, each parsing its own page. 4 threads × 20
    // rounds gives the expected 80 successes.
    static const CssSelector item(".item > .name");
    std::string page = "<div>";
    for (int i = 0; i < 200; ++i) page += "<div class='item'><span class='name'>n" + std::to_string(i) + "</span></div>";
    page += "</div>";
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int round = 0; round < 20; ++round) {
                auto doc = HtmlDocument::parse(page);
                auto names = doc->selectAll(item);
                // Checking both the count and the last element's text catches results mixed up
                // between threads.
                if (names.size() == 200 && names[199].text() == "n199") ++good;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(good.load(), 80);
}

TEST(HtmlDocument, EmptyPrefixAndSubstringTestsMatchNothing) {
    auto doc = HtmlDocument::parse("<p id=a title=''></p><p id=b title='x'></p><p id=c></p>");
    ASSERT_TRUE(doc);
    // Empty ^= and *= values match nothing, while ='' matches the element whose title is empty.
    // [title] matches any element with a title, empty or not, but not #c.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"p[title^='']", {}},  {"p[title*='']", {}},    {"p[title^=\"\"]", {}},
        {"p[title='']", {"a"}}, {"p[title^='x']", {"b"}}, {"p[title*='x']", {"b"}},
        {"p[title]", {"a", "b"}},
    };
    for (const auto& [css, expected] : cases) {
        std::vector<std::string> ids;
        for (const auto& e : doc->selectAll(css)) ids.push_back(e.attr("id", ""));
        EXPECT_EQ(ids, expected) << css;
        // selectFirst must agree with selectAll about whether any element matches.
        EXPECT_EQ(doc->selectFirst(css).has_value(), !expected.empty()) << css;
    }
}

// More selectors than either cache holds, on several threads: each answer is still its own.
TEST(HtmlDocument, SelectorCachesStaySmallAndAnswerRight) {
    std::string page;
    // 100 paragraphs, each with a unique class c0 to c99. Each run selects every class twice by
    // string, so a correct run scores 200, and three threads together score 600.
    for (int i = 0; i < 100; ++i) page += "<p class='c" + std::to_string(i) + "'>" + std::to_string(i) + "</p>";
    auto run = [&page] {
        auto doc = HtmlDocument::parse(page);
        int right = 0;
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < 100; ++i) {
                auto match = doc->selectAll("p.c" + std::to_string(i));
                if (match.size() == 1 && match[0].text() == std::to_string(i)) ++right;
            }
        }
        return right;
    };
    EXPECT_EQ(run(), 200);
    std::vector<std::thread> threads;
    std::atomic<int> right{0};
    for (int t = 0; t < 3; ++t) threads.emplace_back([&] { right += run(); });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(right.load(), 600);
    // The same text gives the same selector while it is in use.
    auto held = CssSelector::cached("p.c1");
    // While one handle is held, asking again for the same text returns an equal handle.
    EXPECT_EQ(CssSelector::cached("p.c1"), held);
}

TEST(HtmlDocument, SelectorListsAnswerInDocumentOrder) {
    auto doc = HtmlDocument::parse("<p id=a></p><span id=b></span><p id=c></p><span id=d></span>");
    ASSERT_TRUE(doc);
    std::vector<std::string> ids;
    // A selector list returns the union in document order, not in the order its parts are written.
    for (const auto& e : doc->selectAll("span, p")) ids.push_back(e.attr("id", ""));
    EXPECT_EQ(ids, (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST(HtmlDocument, BrokenMarkupStillParses) {
    // Unclosed tags, stray closing tags, entities and a trailing "<<>" must still parse into a
    // document.
    auto doc = HtmlDocument::parse(
        "<html><head><title> Inicio </title><body><div class='media-container'><span class=year>2001"
        "<div class=\"media-container\"><p>unclosed</div></div></span></table></i><a href=x>y &amp; &eacute;"
        "<div class=media-container><<>");
    ASSERT_TRUE(doc);
    // The title is returned as written, without trimming.
    EXPECT_EQ(doc->title(), " Inicio ");
    EXPECT_EQ(doc->selectAll(".media-container").size(), 3u);
    // Entities in the link text are expected to be decoded; only the first six bytes are compared.
    EXPECT_EQ(doc->selectFirst("a")->text().substr(0, 6), "y & \xC3\xA9");
}

TEST(HtmlDocument, EmptyPagesAndMissingValues) {
    // Empty input produces no document at all.
    EXPECT_FALSE(HtmlDocument::parse("").has_value());

    auto doc = HtmlDocument::parse("<p class=x data-empty=''>caf\xC3\xA9 <b>con</b> leche</p>");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->title(), "");
    auto p = doc->selectFirst("p.x");
    ASSERT_TRUE(p);
    // text joins the text of descendants, including nested elements, in order.
    EXPECT_EQ(p->text(), "caf\xC3\xA9 con leche");
    // attr without a default separates an attribute that is present but empty from one that is
    // missing.
    EXPECT_EQ(p->attr("data-empty"), std::optional<std::string>(""));
    EXPECT_EQ(p->attr("data-missing"), std::nullopt);
    EXPECT_EQ(p->attr("data-missing", "fallback"), "fallback");
    EXPECT_TRUE(p->hasAttr("data-empty"));
    EXPECT_FALSE(doc->selectFirst(".nothing").has_value());
    EXPECT_TRUE(doc->selectAll(".nothing").empty());
}

TEST(HtmlDocument, ElementsKeepTheirDocumentAlive) {
    std::vector<HtmlElement> items;
    {
        auto doc = HtmlDocument::parse("<ul><li>uno</li><li>dos</li></ul>");
        ASSERT_TRUE(doc);
        // The elements are copied out of the block in which their document is destroyed.
        items = doc->selectAll("li");
    }
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].text(), "dos");
    // A leaf li has no li descendants, and the element itself is never counted as its own match.
    EXPECT_EQ(items[0].selectAll("li").size(), 0u);
}
