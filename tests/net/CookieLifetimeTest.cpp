#include "platform/net/cookies/CookieJar.h"
#include "platform/net/cookies/CookieStorage.h"

#include <QDateTime>
#include <QLocale>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using net::CookieStorage;

namespace {

constexpr qint64 kDay = 24 * 60 * 60;

std::optional<QNetworkCookie> named(const QList<QNetworkCookie>& cookies, const QByteArray& name) {
    for (const auto& cookie : cookies) {
        if (cookie.name() == name) return cookie;
    }
    return std::nullopt;
}

// An Expires date as servers write it.
std::string httpDate(const QDateTime& when) {
    return QLocale::c().toString(when.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")).toStdString();
}

// Points the site's address at `site` while it lives.
class SiteAddress {
public:
    explicit SiteAddress(const char* site) {
        if (const char* before = std::getenv("TREVANTO_SITE_URL")) before_ = before;
        ::setenv("TREVANTO_SITE_URL", site, 1);
    }
    ~SiteAddress() {
        if (before_) ::setenv("TREVANTO_SITE_URL", before_->c_str(), 1);
        else ::unsetenv("TREVANTO_SITE_URL");
    }
    SiteAddress(const SiteAddress&) = delete;
    SiteAddress& operator=(const SiteAddress&) = delete;

private:
    std::optional<std::string> before_;
};

}  // namespace

// What an answer's Set-Cookie line leaves in the store: Max-Age against Expires in either order,
// the lifetime bound, the name prefixes and the Secure flag over plain http, as browsers keep them.
TEST(CookieLifetime, MaxAgeWinsLifetimesAreBoundedAndPrefixesAndSecureAreHeldToTheirRules) {
    enum class Kept { no, session, forSeconds, until };
    struct Case {
        const char* answer;
        std::string line;
        Kept kept;
        qint64 seconds;  // forSeconds: from when it was set; until: the expiry, in seconds since 1970
    };
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const std::string past = httpDate(now.addSecs(-kDay));
    const std::string soon = httpDate(now.addSecs(kDay));
    const QDateTime inThirtyDays = QDateTime::fromSecsSinceEpoch(now.addSecs(30 * kDay).toSecsSinceEpoch(), Qt::UTC);
    const char* https = "https://www.site.example/";
    const char* http = "http://www.site.example/";
    const std::vector<Case> cases = {
        {https, "c=1; Max-Age=3600; Expires=" + past, Kept::forSeconds, 3600},
        {https, "c=1; Expires=" + past + "; Max-Age=3600", Kept::forSeconds, 3600},
        {https, "c=1; Max-Age=0; Expires=" + soon, Kept::no, 0},
        {https, "c=1; Expires=" + soon + "; Max-Age=-5", Kept::no, 0},
        // A Max-Age that is not a number is no Max-Age: Expires decides.
        {https, "c=1; Max-Age=+60; Expires=" + past, Kept::no, 0},
        {https, "c=1; Max-Age=1e3", Kept::session, 0},
        {https, "c=1; Max-Age=99999999999999", Kept::forSeconds, 400 * kDay},
        {https, "c=1; Max-Age=34560001", Kept::forSeconds, 400 * kDay},
        {https, "c=1; Expires=Fri, 31 Dec 9999 23:59:59 GMT", Kept::forSeconds, 400 * kDay},
        {https, "c=1; Expires=" + httpDate(inThirtyDays), Kept::until, inThirtyDays.toSecsSinceEpoch()},
        {https, "c=1; Secure", Kept::session, 0},
        {http, "c=1; Secure; Max-Age=3600", Kept::no, 0},
        {http, "c=1; Max-Age=3600", Kept::forSeconds, 3600},
        {https, "__Secure-c=1; Secure; Domain=site.example", Kept::session, 0},
        {https, "__Secure-c=1", Kept::no, 0},
        {http, "__Secure-c=1; Secure", Kept::no, 0},
        {https, "__Host-c=1; Secure; Path=/", Kept::session, 0},
        {"https://www.site.example/a/b", "__Host-c=1; Secure; Path=/", Kept::session, 0},
        {"https://www.site.example/a/b", "__Host-c=1; Secure", Kept::no, 0},
        {https, "__Host-c=1; Secure; Path=/; Domain=www.site.example", Kept::no, 0},
        {https, "__Host-c=1; Secure; Path=/; Domain=site.example", Kept::no, 0},
        {https, "__host-c=1; Secure; Path=/; Domain=site.example", Kept::no, 0},
        {https, "__Host-c=1; Path=/", Kept::no, 0},
        {https, "__Host-c=1; Secure; Path=/a", Kept::no, 0},
        {http, "__Host-c=1; Secure; Path=/", Kept::no, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.answer) + " " + c.line);
        CookieStorage store;
        const QUrl answer(c.answer);
        const QDateTime before = QDateTime::currentDateTimeUtc();
        store.setCookies(CookieStorage::cookiesFromHeaders({{"Set-Cookie", c.line}}, answer), answer);
        const QDateTime after = QDateTime::currentDateTimeUtc();
        const QByteArray name = QByteArray::fromStdString(c.line.substr(0, c.line.find('=')));
        const auto stored = named(store.cookies(), name);
        ASSERT_EQ(stored.has_value(), c.kept != Kept::no);
        if (!stored) continue;
        EXPECT_EQ(stored->isSessionCookie(), c.kept == Kept::session);
        if (c.kept == Kept::forSeconds) {
            EXPECT_GE(stored->expirationDate(), before.addSecs(c.seconds));
            EXPECT_LE(stored->expirationDate(), after.addSecs(c.seconds));
        }
        if (c.kept == Kept::until) {
            EXPECT_EQ(stored->expirationDate().toSecsSinceEpoch(), c.seconds);
        }
        // Kept means sent back.
        EXPECT_TRUE(named(store.cookiesForUrl(QUrl("https://www.site.example/")), name));
    }
}

// A subdomain's cookies, however many, push out neither the site's own host's cookies nor its
// domain cookies; they push out their own. The site's own still go under the bound.
TEST(CookieLifetime, AFloodFromASubdomainLeavesTheSitesOwnCookies) {
    const SiteAddress site("https://www.site.example");
    CookieStorage store;
    const QUrl home("https://www.site.example/");
    auto answerSets = [&](const QUrl& from, const std::vector<std::string>& lines) {
        net::Fields headers;
        for (const auto& line : lines) headers.emplace_back("Set-Cookie", line);
        store.setCookies(CookieStorage::cookiesFromHeaders(headers, from), from);
    };
    answerSets(home, {"sid=1; Path=/; Max-Age=3600", "wide=1; Domain=site.example; Path=/; Max-Age=3600"});
    answerSets(QUrl("https://site.example/"), {"bare=1; Path=/; Max-Age=3600"});
    const QUrl cdn("https://cdn.site.example/p.jpg");
    for (int i = 0; i < 800; ++i) {
        std::string name("f");
        name += std::to_string(i);
        answerSets(cdn, {i % 2 == 0 ? name + "=1; Path=/" : name + "=1; Domain=cdn.site.example; Path=/"});
    }
    const auto sent = store.cookiesForUrl(home);
    EXPECT_TRUE(named(sent, "sid"));
    EXPECT_TRUE(named(sent, "wide"));
    EXPECT_TRUE(named(store.cookiesForUrl(QUrl("https://site.example/")), "bare"));
    // The flood keeps what is left of the bound, newest first (the site's three are the site's
    // alone: the cdn host is sent none of them).
    const auto flood = store.cookiesForUrl(cdn);
    EXPECT_FALSE(named(flood, "wide"));
    EXPECT_EQ(flood.size(), static_cast<qsizetype>(net::CookieJar::kMaxCookiesPerDomain) - 3);
    EXPECT_TRUE(named(flood, "f799"));
    EXPECT_TRUE(named(flood, "f798"));
    EXPECT_FALSE(named(flood, "f0"));
    EXPECT_FALSE(named(flood, "f1"));
    EXPECT_EQ(store.cookies().size(), static_cast<qsizetype>(net::CookieJar::kMaxCookiesPerDomain));

    // The site's own answers are held to the bound as well: its oldest go first.
    std::vector<std::string> own;
    for (int i = 0; i < 200; ++i) {
        std::string line("own");
        line.append(std::to_string(i)).append("=1; Path=/");
        own.push_back(line);
    }
    answerSets(home, own);
    const auto after = store.cookiesForUrl(home);
    EXPECT_FALSE(named(after, "sid"));
    EXPECT_TRUE(named(after, "own199"));
    EXPECT_EQ(store.cookies().size(), static_cast<qsizetype>(net::CookieJar::kMaxCookiesPerDomain));
}

// Another host of the site's domain sets cookies for the whole domain (Domain= the site's
// registrable domain), up to past the bound of that domain: they count against that host, and
// the site's login stays; below the bound nothing goes.
TEST(CookieLifetime, AFloodForTheSitesWholeDomainFromAnotherHostLeavesTheSitesLogin) {
    const SiteAddress site("https://www.site.example");
    const QUrl home("https://www.site.example/");
    const QUrl cdn("https://cdn.site.example/p.jpg");
    for (const int count : {100, 180, 200}) {
        SCOPED_TRACE(count);
        CookieStorage store;
        store.setCookies(CookieStorage::cookiesFromHeaders({{"Set-Cookie", "sid=1; Domain=site.example; Path=/; Max-Age=3600"},
                                                            {"Set-Cookie", "login=1; Path=/; Max-Age=3600"}},
                                                           home),
                         home);
        for (int i = 0; i < count; ++i) {
            std::string line("d");
            line.append(std::to_string(i)).append("=1; Domain=site.example; Path=/");
            store.setCookies(CookieStorage::cookiesFromHeaders({{"Set-Cookie", line}}, cdn), cdn);
        }
        const auto sent = store.cookiesForUrl(home);
        EXPECT_TRUE(named(sent, "sid"));
        EXPECT_TRUE(named(sent, "login"));
        EXPECT_FALSE(named(sent, "d0"));
        // The flood holds what the bound leaves it, its newest; none of it goes to the site.
        const auto flood = store.cookiesForUrl(cdn);
        const int kept = std::min(count, static_cast<int>(net::CookieJar::kMaxCookiesPerDomain) - 2);
        EXPECT_EQ(flood.size(), static_cast<qsizetype>(kept));
        EXPECT_TRUE(named(flood, QByteArray("d") + QByteArray::number(count - 1)));
        EXPECT_EQ(named(flood, "d0").has_value(), count == kept);
        EXPECT_FALSE(named(flood, "sid"));
    }
}
