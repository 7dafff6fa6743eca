/*
 * Tests how site pages are fetched and how their cookies are kept. The address book and site host
 * come from the fake site's URL, and only a 200 answer counts as a page. saveCookies replaces the
 * saved cookie list under "savedCookies" with the cookies of the last answer, while the shared
 * cookie storage keeps every cookie it has seen. Cookies of a redirected answer are scoped to the
 * address asked for, and an answer without a response changes nothing. SiteTest's SetUp removes
 * saved and stored cookies, so each test starts with none.
 */
#include "SiteTest.h"

#include "site/PageDefinition.h"

#include <QUrl>

namespace {

// Returns an empty list when the key is absent, so through this helper an absent key and an empty
// list look the same; the test that must tell them apart reads the key itself.
std::vector<std::map<std::string, std::string>> savedCookies() {
    return UserDefaults::standard().dictionaryArray("savedCookies").value_or(std::vector<std::map<std::string, std::string>>{});
}

// Collects each cookie's Name into a set, so comparisons ignore order and duplicates; at() throws
// if a dictionary has no Name entry.
std::set<std::string> names(const std::vector<std::map<std::string, std::string>>& cookies) {
    std::set<std::string> out;
    for (const auto& cookie : cookies) out.insert(cookie.at("Name"));
    return out;
}

// Routes GET on path to a small 200 HTML page that sends each string as its own Set-Cookie header,
// or none for an empty vector. The vector is captured by value so the handler can run after this
// call returns.
void setCookies(testkit::FakeSite& site, const std::string& path, std::vector<std::string> cookies) {
    site.server().route("GET", path, [cookies](const httplib::Request&, httplib::Response& res) {
        for (const auto& cookie : cookies) res.set_header("Set-Cookie", cookie);
        res.set_content("<html><body><p>ok</p></body></html>", "text/html");
    });
}

}  // namespace

using SiteSession = SiteTest;

// The shared address book and host are derived from the fake site's URL, and the login token is
// empty because SetUp signs out.
TEST_F(SiteSession, AddressBookAndTokenStartFromTheSiteSetting) {
    const auto& book = PageDefinition::shared();
    EXPECT_EQ(book.baseURL, site->url());
    EXPECT_EQ(book.login, site->url() + "/login");
    EXPECT_EQ(book.catalogoSeriesMasVistas, site->url() + "/series/top");
    EXPECT_EQ(book.moviesSeen, site->url() + "/pelis/seen");
    EXPECT_EQ(Scrapper::shared().loginToken, "");
    EXPECT_EQ(site::siteHost(), site->host());
}

// Each status is served on its own path. Every fetch still gets a response, yet isAccepted holds
// only for 200, so 201, 204, 302 and the error statuses are all rejected.
TEST_F(SiteSession, OnlyStatus200CountsAsAPage) {
    const std::pair<int, bool> cases[] = {{200, true}, {201, false}, {204, false}, {302, false},
                                          {403, false}, {404, false}, {500, false}};
    for (const auto& [status, accepted] : cases) {
        site->serveText("/status/" + std::to_string(status), "<html><body>x</body></html>", status);
        auto answer = fetch(site->url() + "/status/" + std::to_string(status));
        EXPECT_TRUE(answer.hasResponse()) << status;
        EXPECT_EQ(site::isAccepted(answer), accepted) << status;
    }
    // With the site down there is no response at all, which isAccepted rejects as well.
    site->setDown(true);
    auto answer = fetch(site->url() + "/series/pending");
    EXPECT_FALSE(answer.hasResponse());
    EXPECT_FALSE(site::isAccepted(answer));
}

// The pending series page sets two cookies. Both are saved with a non-empty value and Path "/",
// and both are found in the shared storage for the site's root.
TEST_F(SiteSession, SavedCookiesFollowTheLastAnswerAndTheStorageKeepsThem) {
    auto page = fetch(PageDefinition::shared().seriesPending);
    ASSERT_TRUE(site::isAccepted(page));
    saveCookies(page);
    auto saved = savedCookies();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(names(saved), (std::set<std::string>{"trevanto_session", "XSRF-TOKEN"}));
    for (const auto& cookie : saved) {
        EXPECT_FALSE(cookie.at("Value").empty());
        EXPECT_EQ(cookie.at("Path"), "/");
    }
    auto stored = net::CookieStorage::shared().cookiesForUrl(QUrl(QString::fromStdString(site->url() + "/")));
    EXPECT_EQ(stored.size(), 2);

    // The session cookies go out with the next request to the site.
    site->server().clearRequests();
    // Requests were cleared just before, so exactly one recorded request is expected, and it must
    // carry both session cookies.
    fetch(PageDefinition::shared().moviesSeen);
    auto sent = site->requestsTo("/pelis/seen");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].header("Cookie").find("trevanto_session=s3ss10n"), std::string::npos);
    EXPECT_NE(sent[0].header("Cookie").find("XSRF-TOKEN=x5rf"), std::string::npos);

    // A page that sets only "only" replaces the saved list as a whole, so the two earlier names
    // disappear from it.
    setCookies(*site, "/one", {"only=1; Path=/"});
    saveCookies(fetch(site->url() + "/one"));
    EXPECT_EQ(names(savedCookies()), (std::set<std::string>{"only"}));

    setCookies(*site, "/none", {});
    saveCookies(fetch(site->url() + "/none"));
    // A page that sets no cookie still writes the key, now as an empty list, rather than removing
    // it.
    ASSERT_TRUE(UserDefaults::standard().dictionaryArray("savedCookies").has_value());
    EXPECT_TRUE(savedCookies().empty());
    // The storage still holds all three cookies: the two session ones and "only".
    EXPECT_EQ(net::CookieStorage::shared().cookiesForUrl(QUrl(QString::fromStdString(site->url() + "/"))).size(), 3);
}

// The target sets a cookie without a Path. It is saved with Path "/viejo" and the numeric host as
// Domain, so the default path comes from /viejo/pagina, the address asked for, and not from
// /nuevo/pagina.
TEST_F(SiteSession, CookiesOfARedirectedAnswerBelongToTheAddressAskedFor) {
    site->server().redirect("/viejo/pagina", site->url() + "/nuevo/pagina");
    setCookies(*site, "/nuevo/pagina", {"moved=yes"});
    auto answer = fetch(site->url() + "/viejo/pagina");
    ASSERT_TRUE(site::isAccepted(answer));
    saveCookies(answer);
    auto saved = savedCookies();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].at("Path"), "/viejo");
    EXPECT_EQ(saved[0].at("Domain"), "127.0.0.1");
}

// The first fetch saves the page's two cookies. The second fetch, with the site down, has no
// response, and saveCookies leaves the two saved cookies in place.
TEST_F(SiteSession, AnAnswerWithoutResponseChangesNoCookies) {
    saveCookies(fetch(PageDefinition::shared().seriesSeen));
    site->setDown(true);
    saveCookies(fetch(PageDefinition::shared().seriesSeen));
    EXPECT_EQ(savedCookies().size(), 2u);
}
