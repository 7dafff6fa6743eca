#include "EventLoop.h"
#include "TestFiles.h"
#include "FakeRawServer.h"
#include "FakeServer.h"
#include "platform/net/cookies/CookieFile.h"
#include "platform/net/cookies/CookieJar.h"
#include "platform/net/cookies/CookieRules.h"
#include "platform/net/cookies/CookieStorage.h"
#include "platform/net/http/HttpSession.h"
#include "platform/net/http/UrlSession.h"

#include <QDateTime>
#include <QLocale>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <iostream>
#include <map>
#include <memory>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using net::CookieStorage;
using net::HttpRequest;
using net::HttpResponse;
using net::HttpSession;

namespace {

// Every test process shares one cookie storage and all fakes live on 127.0.0.1, so each test
// uses cookie names of its own.
HttpResponse fetch(HttpSession& session, const std::string& url) {
    // Starts a GET and blocks until its callback has filled `answer`. If the wait times out, the
    // failed expectation is recorded and an empty HttpResponse is returned so the test can go on.
    std::optional<HttpResponse> answer;
    session.get(url, [&](const HttpResponse& response) { answer = response; });
    EXPECT_TRUE(testkit::waitUntil([&] { return answer.has_value(); }));
    return answer.value_or(HttpResponse{});
}

// Same wait as fetch, but on the UrlSession singleton: the answer is thrown away and only its
// arrival is awaited.
void fetchOnUrlSession(const std::string& url) {
    std::atomic<bool> done{false};
    net::UrlSession::shared().get(url, [&](const HttpResponse&) { done = true; });
    EXPECT_TRUE(testkit::waitUntil([&] { return done.load(); }));
}

void setCookies(testkit::FakeServer& server, const std::string& path, std::vector<std::string> cookies) {
    // The lambda captures the vector by value because the route outlives this call. Each cookie
    // becomes its own Set-Cookie header of the answer.
    server.route("GET", path, [cookies](const httplib::Request&, httplib::Response& res) {
        for (const auto& cookie : cookies) res.set_header("Set-Cookie", cookie);
        res.set_content("ok", "text/plain");
    });
}

bool sends(const testkit::RecordedRequest& request, const std::string& pair) {
    // Substring search in the request's Cookie header, so the order of pairs and their separators
    // do not matter.
    return request.header("Cookie").find(pair) != std::string::npos;
}

}  // namespace

TEST(CookieStorage, CookiesOfOneAnswerGoWithTheNextRequestOfBothSessions) {
    testkit::FakeServer server;
    // theme1 has no Path: from "/login" its default path is "/", so it still goes to /next.
    setCookies(server, "/login", {"sid1=abc; Path=/", "theme1=dark"});
    setCookies(server, "/elsewhere", {"fromurl1=1; Path=/"});
    HttpSession& session = HttpSession::defaultSession();

    HttpResponse login = fetch(session, server.url() + "/login");
    // The answer handed to the caller still carries its Set-Cookie header after the store has
    // taken it.
    EXPECT_NE(login.header("Set-Cookie").find("sid1=abc"), std::string::npos);
    fetch(session, server.url() + "/next");
    // A UrlSession request to the same fake gets the cookie the HttpSession answer set.
    fetchOnUrlSession(server.url() + "/redirect-path");
    // Cookies also flow the other way: what an answer on UrlSession sets goes with the next
    // HttpSession request.
    fetchOnUrlSession(server.url() + "/elsewhere");
    fetch(session, server.url() + "/after");

    auto next = server.requestsTo("/next");
    auto redirect = server.requestsTo("/redirect-path");
    auto after = server.requestsTo("/after");
    ASSERT_EQ(next.size(), 1u);
    ASSERT_EQ(redirect.size(), 1u);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_TRUE(sends(next[0], "sid1=abc"));
    EXPECT_TRUE(sends(next[0], "theme1=dark"));
    EXPECT_TRUE(sends(redirect[0], "sid1=abc"));
    EXPECT_TRUE(sends(after[0], "fromurl1=1"));

    QUrl site(QString::fromStdString(server.url() + "/"));
    bool stored = false;
    // The shared store lists the cookie for the fake's address with the value the answer gave.
    for (const auto& cookie : CookieStorage::shared().cookiesForUrl(site)) {
        if (cookie.name() == "sid1") stored = cookie.value() == "abc";
    }
    EXPECT_TRUE(stored);
}

TEST(CookieStorage, SessionsCanKeepCookiesToThemselves) {
    testkit::FakeServer server;
    setCookies(server, "/set", {"private2=1"});
    fetch(HttpSession::defaultSession(), server.url() + "/set");

    // Sending and accepting are turned off separately: the first keeps stored cookies off this
    // session's requests, the second keeps its answers' cookies out of the store.
    net::SessionConfiguration quiet = net::SessionConfiguration::standard();
    quiet.sendCookies = false;
    quiet.cookieAcceptPolicy = net::CookieAcceptPolicy::Never;
    HttpSession session(quiet);
    setCookies(server, "/set-refused", {"refused2=1"});
    fetch(session, server.url() + "/quiet");
    fetch(session, server.url() + "/set-refused");
    fetch(HttpSession::defaultSession(), server.url() + "/loud");

    // private2 is in the shared store, yet the quiet session's request does not carry it.
    EXPECT_FALSE(sends(server.requestsTo("/quiet").at(0), "private2=1"));
    EXPECT_TRUE(sends(server.requestsTo("/loud").at(0), "private2=1"));
    // The cookie the quiet session refused never reached the store, so the default session cannot
    // send it either.
    EXPECT_FALSE(sends(server.requestsTo("/loud").at(0), "refused2=1"));
}

TEST(CookieStorage, CookiesFromAnswerHeadersForTheAddressAskedFor) {
    QUrl url("https://www.example.test/series/pending");
    // One header value holding two cookies split by a newline, and a second header with its name
    // in lower case: both forms must give cookies, three in all.
    net::Fields headers = {{"Content-Type", "text/html"},
                           {"Set-Cookie", "a=1; Path=/; HttpOnly\nb=2; Secure; Expires=Wed, 01 Jan 2042 10:00:00 GMT"},
                           {"set-cookie", "c=3; Domain=.example.test"}};
    auto cookies = CookieStorage::cookiesFromHeaders(headers, url);
    ASSERT_EQ(cookies.size(), 3);
    EXPECT_EQ(cookies[0].name(), "a");
    // Without a Domain the cookie takes the request's host.
    EXPECT_EQ(cookies[0].domain(), "www.example.test");
    EXPECT_EQ(cookies[0].path(), "/");
    // Without a Path the default is the request path up to its last slash: "/series/pending" gives
    // "/series".
    EXPECT_EQ(cookies[1].path(), "/series");
    // An explicit Domain keeps its leading dot.
    EXPECT_EQ(cookies[2].domain(), ".example.test");

    // properties() flattens a cookie into text: flags read "TRUE", and expiry is an ISO 8601 UTC
    // time.
    auto a = CookieStorage::properties(cookies[0]);
    EXPECT_EQ(a["Name"], "a");
    EXPECT_EQ(a["Value"], "1");
    EXPECT_EQ(a["Domain"], "www.example.test");
    EXPECT_EQ(a["Path"], "/");
    EXPECT_EQ(a["HttpOnly"], "TRUE");
    // A session cookie has no Expires key at all, rather than an empty one.
    EXPECT_FALSE(a.contains("Expires"));
    auto b = CookieStorage::properties(cookies[1]);
    EXPECT_EQ(b["Secure"], "TRUE");
    EXPECT_EQ(b["Expires"], "2042-01-01T10:00:00Z");

    // Headers with no Set-Cookie give an empty list.
    EXPECT_TRUE(CookieStorage::cookiesFromHeaders({{"Content-Type", "text/html"}}, url).isEmpty());
}

TEST(CookieStorage, StoreListAndDelete) {
    CookieStorage& storage = CookieStorage::shared();
    QUrl url("https://www.store-test.example/login");
    // t3 has no Path, so from "/login" it gets "/" and both cookies match the root address.
    auto cookies = CookieStorage::cookiesFromHeaders({{"Set-Cookie", "s3=1; Path=/"}, {"Set-Cookie", "t3=2"}}, url);
    EXPECT_TRUE(storage.setCookies(cookies, url));
    EXPECT_EQ(storage.cookiesForUrl(QUrl("https://www.store-test.example/")).size(), 2);
    EXPECT_EQ(storage.cookiesForUrl(QUrl("https://other.example/")).size(), 0);

    // A cookie for another domain than the answer's address is refused.
    QUrl foreign("https://www.store-test.example/");
    // setCookies returns false when the answer's host is not within the cookie's Domain.
    EXPECT_FALSE(storage.setCookies(CookieStorage::cookiesFromHeaders({{"Set-Cookie", "x3=1; Domain=evil.example"}},
                                                                      foreign),
                                    foreign));

    for (const auto& cookie : storage.cookiesForUrl(QUrl("https://www.store-test.example/"))) {
        // Each listed cookie can be deleted, and deleteCookie reports success for each one.
        EXPECT_TRUE(storage.deleteCookie(cookie));
    }
    EXPECT_TRUE(storage.cookiesForUrl(QUrl("https://www.store-test.example/")).isEmpty());
    // The full listing is checked too, so no cookie of that host is left under another path.
    for (const auto& cookie : storage.cookies()) EXPECT_NE(cookie.domain(), "www.store-test.example");
}

// --- Cookies kept across launches ---

namespace {

namespace fs = std::filesystem;

// Every folder here is made under one "cookie-file" group, with `name` telling the tests apart.
fs::path freshFolder(const std::string& name) { return testkit::freshFolder("cookie-file", name); }

using testkit::fileBytes;
using testkit::writeBytes;

// What the folder holds besides `file`: the names of the files set aside.
std::vector<std::string> setAsideBeside(const fs::path& file) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(file.parent_path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(file.filename().string() + ".damaged-", 0) == 0) names.push_back(name);
    }
    return names;
}

// Stores the cookies the Set-Cookie lines set for an answer from `url`.
void answerSets(CookieStorage& storage, const QUrl& url, const std::vector<std::string>& lines) {
    net::Fields headers;
    for (const auto& line : lines) headers.emplace_back("Set-Cookie", line);
    // All the lines go in a single setCookies call, as one answer would hand them over.
    storage.setCookies(CookieStorage::cookiesFromHeaders(headers, url), url);
}

std::optional<QNetworkCookie> named(const QList<QNetworkCookie>& cookies, const QByteArray& name) {
    // Returns the first cookie with that name, or nullopt if there is none.
    for (const auto& cookie : cookies) {
        if (cookie.name() == name) return cookie;
    }
    return std::nullopt;
}

// The address the cookies' answers come from.
QUrl siteAnswer() { return QUrl("https://www.example.test/login"); }

// The stores on files keep the cookies of that site's domain.
const CookieStorage::KeptDomains exampleTest = [] { return std::vector<std::string>{"example.test"}; };

}  // namespace

TEST(CookieFile, CookiesWithAnExpiryOutliveTheStoreAndSessionCookiesDoNot) {
    const std::string file = (freshFolder("outlive") / "cookies.json").string();
    // One raw Latin-1 byte, built with an explicit length, which the file must give back
    // unchanged.
    const QByteArray latin1("caf\xe9", 4);
    // An expiry within the 400 days a cookie may live, to the second as Expires gives it.
    const QDateTime langExpiry = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() + 200 * 86400, Qt::UTC);
    // The expiry is whole seconds, since Expires carries no finer time, so the reloaded date can
    // be compared exactly.
    const std::string langExpires =
        QLocale::c().toString(langExpiry, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")).toStdString();
    QList<QNetworkCookie> before;
    {
        CookieStorage first(file, exampleTest);
        answerSets(first, siteAnswer(),
                   {"auth=tok%3Den; Path=/; Max-Age=2592000; HttpOnly",
                    "lang=" + latin1.toStdString() + "; Path=/series; Expires=" + langExpires,
                    "wide=1; Domain=example.test; Path=/; Max-Age=3600; Secure; SameSite=Strict",
                    "session=s3ss10n; Path=/; HttpOnly", "gone=1; Path=/; Expires=Thu, 01 Jan 1970 00:00:01 GMT"});
        before = first.cookies();
        // Four of the five remain: "gone" expired in 1970 and is dropped as soon as it is set.
        ASSERT_EQ(before.size(), 4);
    }
    CookieStorage next(file, exampleTest);
    const auto cookies = next.cookies();
    // Only three come back: the session cookie is not kept across stores.
    EXPECT_EQ(cookies.size(), 3);
    EXPECT_FALSE(named(cookies, "session"));
    EXPECT_FALSE(named(cookies, "gone"));
    // Every field comes back as it was stored (name, value, domain, path, expiry, flags).
    for (const auto& stored : before) {
        if (stored.isSessionCookie()) continue;
        SCOPED_TRACE(stored.name().toStdString());
        const auto loaded = named(cookies, stored.name());
        ASSERT_TRUE(loaded);
        // QNetworkCookie equality compares name, value, domain and path. HttpOnly is checked
        // apart.
        EXPECT_EQ(*loaded, stored);
        EXPECT_EQ(loaded->isHttpOnly(), stored.isHttpOnly());
    }

    const auto auth = named(cookies, "auth");
    ASSERT_TRUE(auth);
    EXPECT_EQ(auth->value(), "tok%3Den");
    EXPECT_TRUE(auth->isHttpOnly());
    EXPECT_FALSE(auth->isSecure());
    const qint64 left = QDateTime::currentDateTimeUtc().secsTo(auth->expirationDate());
    // 2592000 seconds are 30 days. The 600-second slack covers the time taken between storing and
    // this check.
    EXPECT_GT(left, 2592000 - 600);
    EXPECT_LE(left, 2592000);

    const auto lang = named(cookies, "lang");
    ASSERT_TRUE(lang);
    EXPECT_EQ(lang->value(), latin1);  // byte for byte
    EXPECT_EQ(lang->path(), "/series");
    EXPECT_EQ(lang->expirationDate(), langExpiry);

    const auto wide = named(cookies, "wide");
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->domain(), ".example.test");
    EXPECT_TRUE(wide->isSecure());
    EXPECT_EQ(wide->sameSitePolicy(), QNetworkCookie::SameSite::Strict);

    // The matching rules hold as before.
    EXPECT_EQ(next.cookiesForUrl(QUrl("https://www.example.test/series/x")).size(), 3);
    EXPECT_EQ(next.cookiesForUrl(QUrl("https://media.example.test/")).size(), 1);
    EXPECT_TRUE(next.cookiesForUrl(QUrl("https://other.test/")).isEmpty());
}

TEST(CookieFile, RemovedAndExpiredCookiesStayGone) {
    const fs::path file = freshFolder("removed") / "cookies.json";
    {
        CookieStorage first(file.string(), exampleTest);
        answerSets(first, siteAnswer(), {"kept=1; Path=/; Max-Age=3600", "deleted=1; Path=/; Max-Age=3600",
                                  "dropped=1; Path=/; Max-Age=3600"});
        ASSERT_TRUE(named(first.cookies(), "deleted"));
        // The first way to remove a cookie: deleteCookie through the API.
        EXPECT_TRUE(first.deleteCookie(*named(first.cookies(), "deleted")));
        // The site removes a cookie by setting it again, already expired.
        answerSets(first, siteAnswer(), {"dropped=; Path=/; Expires=Thu, 01 Jan 1970 00:00:01 GMT"});
        EXPECT_FALSE(named(first.cookies(), "dropped"));
    }
    {
        CookieStorage next(file.string(), exampleTest);
        EXPECT_TRUE(named(next.cookies(), "kept"));
        // The reloaded file holds only "kept": neither the deleted nor the expired cookie was
        // written.
        EXPECT_EQ(next.cookies().size(), 1);
    }

    // A cookie whose time ran out while the app was closed is not loaded.
    auto entries = nlohmann::json::parse(fileBytes(file));
    ASSERT_EQ(entries.size(), 1u);
    // The entry is copied so the planted cookie has every field the loader wants, and only its
    // name and expiry differ.
    auto old = entries[0];
    old["name"] = "old";
    // Expiry is written as milliseconds since 1970, 60 seconds in the past.
    old["expires"] = QDateTime::currentDateTimeUtc().addSecs(-60).toMSecsSinceEpoch();
    entries.push_back(old);
    writeBytes(file, entries.dump());
    // A store built from the edited file loads the live entry and skips the one that has run out.
    CookieStorage later(file.string(), exampleTest);
    EXPECT_TRUE(named(later.cookies(), "kept"));
    EXPECT_FALSE(named(later.cookies(), "old"));
}

TEST(CookieFile, TheFileIsTheUsersAloneAndALinkInItsPlaceIsNotFollowed) {
    const fs::path folder = freshFolder("private") / "data";
    const fs::path file = folder / "cookies.json";
    {
        CookieStorage storage(file.string(), exampleTest);
        answerSets(storage, siteAnswer(), {"auth=1; Path=/; Max-Age=3600"});
    }
    struct stat info {};
    // lstat does not follow links, so this checks the path itself is a regular file.
    ASSERT_EQ(::lstat(file.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    // The file is readable and writable by its owner only, and the folder the store made is 0700.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);

    // A link to a file of cookies elsewhere: neither read nor written through.
    const fs::path elsewhere = folder.parent_path() / "elsewhere.json";
    // The real file is moved away and a symlink takes its place, pointing at the moved copy.
    fs::rename(file, elsewhere);
    const std::string planted = fileBytes(elsewhere);
    fs::create_symlink(elsewhere, file);
    {
        CookieStorage storage(file.string(), exampleTest);
        // The store reads nothing through the link.
        EXPECT_TRUE(storage.cookies().isEmpty());
        answerSets(storage, siteAnswer(), {"fresh=1; Path=/; Max-Age=3600"});
    }
    // The link's target is unchanged, the path is a regular file again, and the link itself was
    // set aside as one .damaged- entry.
    EXPECT_EQ(fileBytes(elsewhere), planted);
    ASSERT_EQ(::lstat(file.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(setAsideBeside(file).size(), 1u);
    CookieStorage next(file.string(), exampleTest);
    EXPECT_TRUE(named(next.cookies(), "fresh"));
    // The next store reads the new file: it holds the cookie set after the link, not the one in
    // the linked copy.
    EXPECT_FALSE(named(next.cookies(), "auth"));
}

TEST(CookieFile, AFileThatHoldsNoCookiesIsSetAsideAndOneThatCannotBeReadIsLeftAlone) {
    struct Case {
        std::string name;
        std::optional<std::string> bytes;  // nullopt: a folder in the file's place
        bool setAside;
    };
    // Every byte content that is not a JSON array of named entries is set aside. This includes
    // empty bytes and a file one byte over kMaxFileBytes. A folder in the file's place cannot be
    // read or replaced and is left as it is.
    for (const Case& c : {Case{"garbage", std::string("\x01\xff not json"), true},
                          Case{"cut short", std::string(R"([{"name":"a","value":"1")"), true},
                          Case{"empty", std::string(), true},
                          Case{"an object", std::string(R"({"cookies":[]})"), true},
                          Case{"an entry without a name", std::string(R"([{"value":"1"}])"), true},
                          Case{"too large", std::string(net::CookieFile::kMaxFileBytes + 1, ' '), true},
                          Case{"a folder", std::nullopt, false}}) {
        SCOPED_TRACE(c.name);
        const fs::path file = freshFolder("damaged") / "cookies.json";
        if (c.bytes) writeBytes(file, *c.bytes);
        else fs::create_directory(file);
        {
            CookieStorage storage(file.string(), exampleTest);
            EXPECT_TRUE(storage.cookies().isEmpty());
            // Setting a cookie afterwards makes the store write a fresh file when the old one was
            // set aside.
            answerSets(storage, siteAnswer(), {"auth=1; Path=/; Max-Age=3600"});
            // Kept in memory either way.
            EXPECT_TRUE(named(storage.cookies(), "auth"));
        }
        const auto aside = setAsideBeside(file);
        if (c.setAside) {
            ASSERT_EQ(aside.size(), 1u);
            // The set-aside copy keeps the original bytes, and the fresh file at the path holds
            // the new cookie.
            EXPECT_EQ(fileBytes(file.parent_path() / aside[0]), *c.bytes);
            EXPECT_TRUE(named(CookieStorage(file.string(), exampleTest).cookies(), "auth"));
        } else {
            EXPECT_TRUE(aside.empty());
            // The folder is neither moved nor written into.
            EXPECT_TRUE(fs::is_directory(file));
            EXPECT_TRUE(fs::is_empty(file));
        }
    }
}

// --- What the store takes ---

namespace {

// Just the presence test over named, for the checks on what a request would carry.
bool sendsName(const QList<QNetworkCookie>& cookies, const QByteArray& name) { return named(cookies, name).has_value(); }

}  // namespace

TEST(CookieStorage, ANameOrValueThatARequestHeadCannotCarryIsNeitherStoredNorSent) {
    struct Case {
        const char* what;
        QByteArray name;
        QByteArray value;
        bool stored;
    };
    // The name "big" takes 3 bytes, so this value puts name plus value exactly at
    // kMaxNameAndValueBytes. One more 'v' goes past it.
    const QByteArray atBound(static_cast<qsizetype>(net::cookierules::kMaxNameAndValueBytes - 3), 'v');
    // Refused are CR, LF, NUL, DEL, tab, space, semicolon and comma in a value, control bytes or
    // spaces in a name, and an empty name. Bytes above 0x7F, quotes, and the token and octet
    // characters shown are accepted.
    for (const Case& c : {Case{"carriage return", "cr", "a\rX-Injected: 1", false},
                          Case{"line feed", "lf", "a\nX-Injected: 1", false},
                          Case{"NUL", "nul", QByteArray("a\0b", 3), false},
                          Case{"DEL", "del", "a\x7f", false},
                          Case{"tab", "tab", "a\tb", false},
                          Case{"space", "space", "a b", false},
                          Case{"semicolon", "semi", "a;b", false},
                          Case{"comma", "comma", "a,b", false},
                          Case{"control byte in the name", "n\ram", "1", false},
                          Case{"space in the name", "na me", "1", false},
                          Case{"empty name", "", "1", false},
                          Case{"past the size bound", "big", atBound + "v", false},
                          Case{"at the size bound", "big", atBound, true},
                          Case{"Latin-1 bytes", "latin", "caf\xe9", true},
                          Case{"quoted", "quoted", "\"a=b\"", true},
                          Case{"token and octets", "tok_en-1", "a%3Db:c/d!#~", true}}) {
        SCOPED_TRACE(c.what);
        CookieStorage store;
        const QUrl site("https://www.site.example/");
        // The cookies are handed straight to setCookies, skipping the header parser, so the
        // store's own check decides. Its return value says whether the cookie was stored.
        EXPECT_EQ(store.setCookies({QNetworkCookie(c.name, c.value)}, site), c.stored);
        EXPECT_EQ(store.cookiesForUrl(site).size(), c.stored ? 1 : 0);
    }
    // As an answer's head hands it over: the CR stays inside the field's value.
    CookieStorage store;
    const QUrl site("https://www.site.example/");
    // A lone CR inside a Set-Cookie value passes the parser but not the store. The cookie beside
    // it in the same answer is still kept.
    answerSets(store, site, {"cr=a\rX-Injected: 1; Path=/; Max-Age=3600", "fine=1; Path=/; Max-Age=3600"});
    EXPECT_FALSE(sendsName(store.cookiesForUrl(site), "cr"));
    EXPECT_TRUE(sendsName(store.cookiesForUrl(site), "fine"));
}

TEST(CookieStorage, ADomainCookieGoesBelowItsDomainAndAHostOnlyCookieToItsHostAlone) {
    struct Case {
        const char* answer;
        const char* line;
        std::vector<std::pair<const char*, bool>> sentTo;  // request address, sent
    };
    // Cases in order: a host-only cookie goes to its own host alone. A Domain cookie reaches the
    // domain and every level below it, with or without a leading dot. A Domain outside the host, a
    // top-level domain or a public suffix (co.uk, github.io) gives no cookie. A path matches only
    // at a slash. Secure needs https.
    const std::vector<Case> cases = {
        {"https://site.example/", "ho=1; Path=/",
         {{"https://site.example/x", true}, {"https://evil.site.example/", false}, {"https://www.site.example/", false}}},
        {"https://www.site.example/", "dom=1; Domain=site.example; Path=/",
         {{"https://site.example/", true}, {"https://evil.site.example/", true}, {"https://othersite.example/", false}}},
        {"https://www.site.example/", "dot=1; Domain=.site.example; Path=/", {{"https://a.b.site.example/", true}}},
        {"https://www.site.example/", "foreign=1; Domain=other.example; Path=/",
         {{"https://other.example/", false}, {"https://www.site.example/", false}}},
        {"https://www.site.com/", "tld=1; Domain=com; Path=/", {{"https://evil.com/", false}, {"https://www.site.com/", false}}},
        {"https://www.a.co.uk/", "suffix=1; Domain=co.uk; Path=/", {{"https://b.co.uk/", false}}},
        {"https://me.github.io/", "pages=1; Domain=github.io; Path=/", {{"https://you.github.io/", false}}},
        // A Domain that is the host's own public suffix name leaves the cookie the host's alone.
        {"https://localhost/", "local=1; Domain=localhost; Path=/",
         {{"https://localhost/", true}, {"https://a.localhost/", false}}},
        {"https://www.site.example/a/b", "deep=1; Path=/a",
         {{"https://www.site.example/a", true}, {"https://www.site.example/a/c", true}, {"https://www.site.example/ab", false}}},
        {"https://www.site.example/", "sec=1; Secure; Path=/",
         {{"https://www.site.example/", true}, {"http://www.site.example/", false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        CookieStorage store;
        answerSets(store, QUrl(c.answer), {c.line});
        // The cookie's name is the bytes before the first '='.
        const QByteArray name = QByteArray(c.line).left(QByteArray(c.line).indexOf('='));
        for (const auto& [address, sent] : c.sentTo) {
            SCOPED_TRACE(address);
            EXPECT_EQ(sendsName(store.cookiesForUrl(QUrl(address)), name), sent);
        }
    }
}

TEST(CookieStorage, AHostOnlyCookieIsNotSentToASubdomainOverTheWire) {
    // libcurl takes every name under .localhost for this machine, so a fake on 127.0.0.1 serves
    // a host and its subdomains alike.
    testkit::FakeServer server;
    // wide5 is set for the whole domain, while hostonly5 has no Domain and stays with
    // site5.localhost.
    setCookies(server, "/set", {"hostonly5=1; Path=/", "wide5=1; Domain=site5.localhost; Path=/"});
    const std::string port = std::to_string(server.port());
    const std::string host = "http://site5.localhost:" + port;
    fetch(HttpSession::defaultSession(), host + "/set");
    fetch(HttpSession::defaultSession(), host + "/again");
    fetch(HttpSession::defaultSession(), "http://evil.site5.localhost:" + port + "/sub");
    const auto again = server.requestsTo("/again");
    const auto sub = server.requestsTo("/sub");
    ASSERT_EQ(again.size(), 1u);
    ASSERT_EQ(sub.size(), 1u);
    EXPECT_TRUE(sends(again[0], "hostonly5=1"));
    EXPECT_TRUE(sends(again[0], "wide5=1"));
    EXPECT_TRUE(sends(sub[0], "wide5=1"));
    // The subdomain request carries the domain cookie but not the host-only one.
    EXPECT_FALSE(sends(sub[0], "hostonly5=1"));
}

// The site sets its session for its whole domain, and other hosts of that domain (the media API,
// the pictures, a host that means harm) set cookies for it too: the site's cookies go to the
// site's own address alone (not to another host of the domain, nor to the site's host at another
// port, where the demo world puts every service), and none of the others' reaches the site, not
// even one of the same name.
TEST(CookieStorage, TheSitesCookiesGoToTheSiteAloneAndNoOtherHostsCookieReachesIt) {
    testkit::FakeServer server;
    testkit::FakeServer otherPort;
    // The login sets a domain-wide session and a host-only cookie. The /api-sets route, reached
    // from the API host, later sets a domain cookie and a same-named sesion9 with another value.
    setCookies(server, "/login", {"sesion9=ana; Domain=site9.localhost; Path=/; Max-Age=3600", "host9=1; Path=/"});
    setCookies(server, "/api-sets", {"api9=1; Domain=site9.localhost; Path=/", "sesion9=evil; Domain=site9.localhost; Path=/"});
    const std::string port = std::to_string(server.port());
    const std::string site = "http://www.site9.localhost:" + port;
    // The earlier value and whether there was one are kept apart, so the end of the test can
    // restore the variable or unset it.
    const std::string before = std::getenv("TREVANTO_SITE_URL") ? std::getenv("TREVANTO_SITE_URL") : "";
    const bool hadSite = std::getenv("TREVANTO_SITE_URL") != nullptr;
    ::setenv("TREVANTO_SITE_URL", site.c_str(), 1);

    fetch(HttpSession::defaultSession(), site + "/login");
    fetch(HttpSession::defaultSession(), "http://api.site9.localhost:" + port + "/api");
    fetch(HttpSession::defaultSession(), "http://site9.localhost:" + port + "/bare");
    // Same host, other fake: the port differs, so this is not the site's address.
    fetch(HttpSession::defaultSession(), "http://www.site9.localhost:" + std::to_string(otherPort.port()) + "/port");
    fetchOnUrlSession("http://video.site9.localhost:" + port + "/video");
    fetch(HttpSession::defaultSession(), "http://api.site9.localhost:" + port + "/api-sets");
    fetch(HttpSession::defaultSession(), "http://img.site9.localhost:" + port + "/img");
    fetch(HttpSession::defaultSession(), site + "/next");

    struct Seen {
        std::vector<testkit::RecordedRequest> requests;
        std::vector<std::pair<const char*, bool>> cookies;  // sent or not
    };
    // The site's cookies reach only the site, its bare address included. The host-only host9 goes
    // to www alone. Cookies the API host set for the domain do reach other hosts of the domain,
    // such as the picture host, but never the site, even under the name of the site's own session.
    const std::vector<std::pair<const char*, Seen>> seen = {
        {"the media API", {server.requestsTo("/api"), {{"sesion9=ana", false}, {"host9=1", false}}}},
        // The bare address is the site's too (its login's pages may lie there).
        {"the site's bare address", {server.requestsTo("/bare"), {{"sesion9=ana", true}, {"host9=1", false}}}},
        {"the site's host at another port", {otherPort.requestsTo("/port"), {{"sesion9=ana", false}, {"host9=1", false}}}},
        {"a video host", {server.requestsTo("/video"), {{"sesion9=ana", false}}}},
        {"a picture host", {server.requestsTo("/img"), {{"sesion9=ana", false}, {"api9=1", true}, {"sesion9=evil", true}}}},
        {"the site", {server.requestsTo("/next"),
                      {{"sesion9=ana", true}, {"host9=1", true}, {"api9=1", false}, {"sesion9=evil", false}}}},
    };
    for (const auto& [who, what] : seen) {
        SCOPED_TRACE(who);
        ASSERT_EQ(what.requests.size(), 1u);
        for (const auto& [cookie, sent] : what.cookies) EXPECT_EQ(sends(what.requests[0], cookie), sent) << cookie;
    }

    // The shared store outlives this test, so the site's cookies are cleared and then any left
    // whose name ends in 9.
    CookieStorage::shared().deleteSiteCookies();
    for (const auto& cookie : CookieStorage::shared().cookies()) {
        if (cookie.name().endsWith("9")) CookieStorage::shared().deleteCookie(cookie);
    }
    if (hadSite) ::setenv("TREVANTO_SITE_URL", before.c_str(), 1);
    else ::unsetenv("TREVANTO_SITE_URL");
}

// The site's own addresses are its scheme, host and port: plain http to its host, even at the
// https port, is another address, and the site's cookies (Secure or not) never go there in clear.
TEST(CookieStorage, TheSitesCookiesGoToItsOwnSchemeHostAndPortOnly) {
    // The earlier value is copied, since the pointer from getenv may not stay valid once setenv
    // runs.
    const char* before = std::getenv("TREVANTO_SITE_URL");
    const std::optional<std::string> kept = before ? std::optional<std::string>(before) : std::nullopt;
    ::setenv("TREVANTO_SITE_URL", "https://www.site8.test", 1);
    // Scheme and host are compared without case, and an explicit :443 equals https without a port.
    // The bare domain counts as the site. Plain http, even at 443, another port or another scheme
    // does not.
    const std::vector<std::pair<const char*, bool>> cases{
        {"https://www.site8.test/serie/x", true},  {"HTTPS://WWW.Site8.test:443/", true},
        {"https://site8.test/login", true},        {"http://www.site8.test:443/serie/x", false},
        {"http://www.site8.test/", false},         {"http://site8.test:443/", false},
        {"https://www.site8.test:8443/", false},   {"wss://www.site8.test/", false},
    };
    for (const auto& [address, site] : cases)
        EXPECT_EQ(CookieStorage::isSiteAddress(QUrl(QString::fromLatin1(address))), site) << address;

    auto& store = CookieStorage::shared();
    // parseCookies leaves the domain empty, so the store fills it in from the answer's address.
    ASSERT_TRUE(store.setCookies(QNetworkCookie::parseCookies("sesion8=ana; Path=/"), QUrl("https://www.site8.test/login")));
    const auto carries = [&store](const char* address) {
        const auto cookies = store.cookiesForUrl(QUrl(QString::fromLatin1(address)));
        return std::any_of(cookies.begin(), cookies.end(), [](const QNetworkCookie& c) { return c.name() == "sesion8"; });
    };
    EXPECT_TRUE(carries("https://www.site8.test/next"));
    // The cookie is not Secure, yet it is still not sent to http at port 443, because that is not
    // the site's scheme.
    EXPECT_FALSE(carries("http://www.site8.test:443/next"));
    EXPECT_FALSE(carries("http://www.site8.test/next"));

    store.deleteSiteCookies();
    if (kept) ::setenv("TREVANTO_SITE_URL", kept->c_str(), 1);
    else ::unsetenv("TREVANTO_SITE_URL");
}

TEST(CookieStorage, ACarriageReturnInASetCookieNeverReachesALaterRequest) {
    // A raw server is used so the answer head can hold a lone CR, which a regular server library
    // might not send.
    testkit::FakeRawServer server;
    testkit::RawAnswer setting(testkit::Framing::contentLength, testkit::Coding::identity, "ok");
    // The lines of the head end with CRLF, but the second cookie's value holds a bare CR followed
    // by text that looks like a header.
    setting.extraHeader = "Set-Cookie: good6=1; Path=/; Max-Age=3600\r\nSet-Cookie: cr6=a\rX-Injected: 1; Path=/; Max-Age=3600";
    server.answer("/set", setting.bytes());
    server.answer("/next", testkit::RawAnswer(testkit::Framing::contentLength, testkit::Coding::identity, "ok").bytes());
    EXPECT_EQ(fetch(HttpSession::defaultSession(), server.url() + "/set").status, 200);
    EXPECT_EQ(fetch(HttpSession::defaultSession(), server.url() + "/next").status, 200);
    const auto heads = server.requests();
    ASSERT_EQ(heads.size(), 2u);
    // The second recorded head is the request to /next, the one that would carry the stored
    // cookies.
    const std::string& next = heads[1];
    EXPECT_NE(next.find("good6=1"), std::string::npos);
    EXPECT_EQ(next.find("cr6="), std::string::npos);
    EXPECT_EQ(next.find("X-Injected"), std::string::npos);
    // Every CR of the head ends a line.
    for (std::size_t at = next.find('\r'); at != std::string::npos; at = next.find('\r', at + 1)) {
        ASSERT_LT(at + 1, next.size());
        EXPECT_EQ(next[at + 1], '\n');
    }
    // good6 is removed from the shared store so it cannot leak into other tests.
    for (const auto& cookie : CookieStorage::shared().cookies()) {
        if (cookie.name() == "good6") {
            EXPECT_TRUE(CookieStorage::shared().deleteCookie(cookie));
        }
    }
}

namespace {

// An answer of `count` lasting cookies, as a picture host would send them.
net::Fields manyCookies(int answer, int count) {
    // All the cookies go in one header value, split by newlines, which cookiesFromHeaders breaks
    // apart. For example, manyCookies(3, 2) gives "p3_0=" followed by 40 x's, then "; Path=/;
    // Max-Age=86400", a newline, and the same for p3_1.
    net::Fields headers;
    std::string joined;
    for (int i = 0; i < count; ++i) {
        if (i > 0) joined += '\n';
        joined.append("p").append(std::to_string(answer)).append("_").append(std::to_string(i));
        joined.append("=").append(40, 'x').append("; Path=/; Max-Age=86400");
    }
    headers.emplace_back("Set-Cookie", joined);
    return headers;
}

ino_t inodeOf(const fs::path& file) {
    struct stat info {};
    // Returns 0 when stat fails, so the callers' checks against 0 also catch a missing file.
    return ::stat(file.c_str(), &info) == 0 ? info.st_ino : 0;
}

// Stores built with this keep the cookies of site.example in their file.
const CookieStorage::KeptDomains siteExample = [] { return std::vector<std::string>{"site.example"}; };

}  // namespace

TEST(CookieStorage, AnswersOfHundredsOfCookiesKeepTheStoreBoundedAndTheFileUntouched) {
    const fs::path file = freshFolder("bounded") / "cookies.json";
    CookieStorage store(file.string(), siteExample);
    const QUrl site("https://www.site.example/");
    answerSets(store, site, {"sid=1; Path=/; Max-Age=86400"});
    // The test takes a new inode at the same path to mean the file was written again. The first
    // write must already have taken place.
    const ino_t written = inodeOf(file);
    ASSERT_NE(written, 0u);

    // Sixty answers of 900 cookies, from one picture host and then from many.
    for (int answer = 0; answer < 60; ++answer) {
        const QUrl host = answer < 10 ? QUrl("https://img.pictures.example/p.jpg")
                                      : QUrl(QStringLiteral("https://img%1.cdn%1.example/p.jpg").arg(answer));
        store.setCookies(CookieStorage::cookiesFromHeaders(manyCookies(answer, 900), host), host);
        // Another host's cookies are not the file's: it is not written again.
        ASSERT_EQ(inodeOf(file), written);
    }
    const auto all = store.cookies();
    EXPECT_LE(all.size(), static_cast<qsizetype>(net::CookieJar::kMaxCookies));
    // The total may end up one short of kMaxCookies, but never above it.
    EXPECT_GE(all.size(), static_cast<qsizetype>(net::CookieJar::kMaxCookies) - 1);
    std::map<QString, int> perDomain;
    for (const auto& cookie : all) ++perDomain[cookie.domain()];
    for (const auto& [domain, count] : perDomain) EXPECT_LE(count, static_cast<int>(net::CookieJar::kMaxCookiesPerDomain)) << domain.toStdString();
    // The oldest went: the last answer's newest cookies are there, the first host's are not.
    const auto last = store.cookiesForUrl(QUrl("https://img59.cdn59.example/"));
    // The last host keeps exactly its bound, made of the newest cookies of its answer: p59_899
    // stays and p59_0 is gone.
    EXPECT_EQ(last.size(), static_cast<qsizetype>(net::CookieJar::kMaxCookiesPerDomain));
    EXPECT_TRUE(sendsName(last, "p59_899"));
    EXPECT_FALSE(sendsName(last, "p59_0"));
    // The first host's cookies were the oldest in the store, so the overall bound removed all of
    // them.
    EXPECT_TRUE(store.cookiesForUrl(QUrl("https://img.pictures.example/")).isEmpty());
    // The site's cookie is not pushed out by other hosts' and the file is written when it changes.
    EXPECT_TRUE(sendsName(store.cookiesForUrl(site), "sid"));
    answerSets(store, site, {"sid=2; Path=/; Max-Age=86400"});
    // A cookie of the kept domain changing makes the store write the file again.
    EXPECT_NE(inodeOf(file), written);
}

// --- The site's cookies in the file ---

TEST(CookieFile, OnlyTheSitesLastingCookiesOutliveTheStore) {
    const fs::path file = freshFolder("site-only") / "cookies.json";
    {
        CookieStorage store(file.string(), siteExample);
        // temp has no expiry, so it lives only in memory.
        answerSets(store, QUrl("https://www.site.example/"), {"sid=1; Path=/; Max-Age=3600", "temp=1; Path=/"});
        answerSets(store, QUrl("https://media.site.example/"), {"media=1; Path=/; Max-Age=3600"});
        answerSets(store, QUrl("https://img.pictures.example/"), {"picture=1; Path=/; Max-Age=3600"});
        // othersite.example is not under site.example, so its cookie stays out of the file, like
        // the picture host's.
        answerSets(store, QUrl("https://othersite.example/"), {"near=1; Path=/; Max-Age=3600"});
        EXPECT_EQ(store.cookies().size(), 5);
    }
    CookieStorage next(file.string(), siteExample);
    const auto cookies = next.cookies();
    EXPECT_TRUE(named(cookies, "sid"));
    EXPECT_TRUE(named(cookies, "media"));
    // Only sid and media are reloaded: lasting cookies under site.example, from any of its hosts.
    EXPECT_EQ(cookies.size(), 2);
}

TEST(CookieFile, SignOutRemovesEverySiteCookieWhateverItsPathSecureFlagOrSubdomain) {
    const fs::path file = freshFolder("sign-out") / "cookies.json";
    CookieStorage store(file.string(), siteExample);
    answerSets(store, QUrl("https://www.site.example/"), {"sid=1; Path=/; Max-Age=3600", "session=1; Path=/"});
    answerSets(store, QUrl("https://www.site.example/account/x"), {"account=1; Path=/account; Max-Age=3600"});
    answerSets(store, QUrl("https://www.site.example/"), {"secure=1; Path=/; Secure; Max-Age=3600"});
    answerSets(store, QUrl("https://www.site.example/"), {"wide=1; Domain=site.example; Path=/; Max-Age=3600"});
    answerSets(store, QUrl("https://media.site.example/"), {"media=1; Path=/; Max-Age=3600"});
    answerSets(store, QUrl("https://site.example/"), {"bare=1; Path=/; Max-Age=3600"});
    answerSets(store, QUrl("https://img.pictures.example/"), {"picture=1; Path=/"});
    {
        // Until then they are all kept (another store reads the file while this one holds it).
        CookieStorage peek(file.string(), siteExample);
        // The peek store sees six: the file holds the six lasting site cookies, and the session
        // cookie and the picture host's are left out.
        EXPECT_EQ(peek.cookies().size(), 6);
    }

    // Seven go: the six lasting ones and the session cookie, whatever their path, Secure flag or
    // host under the domain. The picture host's cookie stays.
    EXPECT_EQ(store.deleteSiteCookies(), 7u);
    const auto left = store.cookies();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].name(), "picture");
    CookieStorage next(file.string(), siteExample);
    EXPECT_TRUE(next.cookies().isEmpty());
    // The file is written as an empty JSON array, so the next launch is signed out.
    EXPECT_EQ(fileBytes(file), "[]");
}

TEST(CookieFile, SignOutReachesTheFileWhateverTheStoreHeld) {
    const fs::path file = freshFolder("past-bound") / "cookies.json";
    // A site whose bare address is another domain: each has its own bound in the store, and
    // together their cookies would pass the file's.
    const CookieStorage::KeptDomains twoDomains = [] { return std::vector<std::string>{"site.example", "bare.example"}; };
    const QUrl site("https://www.site.example/");
    const QUrl bare("https://bare.example/");
    {
        CookieStorage store(file.string(), twoDomains);
        answerSets(store, site, {"sid=signed-in; Path=/; Max-Age=86400"});
        // Latin-1 values, which the file keeps in base64.
        const std::string value(net::cookierules::kMaxNameAndValueBytes - 8, '\xe9');
        for (const QUrl& address : {site, bare}) {
            std::vector<std::string> lines;
            for (int i = 0; i < 200; ++i) {
                lines.push_back(address.host().left(1).toStdString() + std::to_string(i) + "=" + value + "; Path=/; Max-Age=86400");
            }
            answerSets(store, address, lines);
            // Each domain holds exactly its own bound, so the store keeps more than the file can.
            EXPECT_EQ(store.cookiesForUrl(address).size(), static_cast<qsizetype>(net::CookieJar::kMaxCookiesPerDomain));
        }
        // Still written, within its bound, the newest kept and the oldest left out.
        const std::string text = fileBytes(file);
        EXPECT_LE(text.size(), net::CookieFile::kMaxFileBytes);
        // The file is filled to within 8 KiB of its bound. The newest cookie, b199, is in it, and
        // the oldest, sid, was left out.
        EXPECT_GT(text.size(), net::CookieFile::kMaxFileBytes - 8 * 1024);
        EXPECT_NE(text.find("\"b199\""), std::string::npos);
        EXPECT_EQ(text.find("\"sid\""), std::string::npos);
        store.deleteSiteCookies();
    }
    // The next launch is signed out.
    CookieStorage next(file.string(), twoDomains);
    // Sign-out empties the file even though it never held every site cookie the store had.
    EXPECT_TRUE(next.cookies().isEmpty());
}

TEST(CookieFile, APlantedFileGivesNoCookieOfAnotherDomainNorBytesAHeadCannotCarry) {
    // One day ahead, in the milliseconds since 1970 that the file uses.
    const std::int64_t later = QDateTime::currentDateTimeUtc().addDays(1).toMSecsSinceEpoch();
    const auto entry = [&](const std::string& name, const nlohmann::json& value, const std::string& domain) {
        return nlohmann::json{{"name", name}, {"value", value}, {"domain", domain}, {"path", "/"},
                              {"expires", later},  {"secure", false}, {"httpOnly", false}};
    };
    // Only sid and wide belong to the kept domain and are valid. The others have a top-level
    // domain with or without a dot, another domain, a value with bytes a request head cannot
    // carry, or a name with a space.
    const nlohmann::json entries = {
        entry("sid", "1", "www.site.example"),
        entry("wide", "1", ".site.example"),
        entry("tld", "1", ".com"),
        entry("tldhost", "1", "com"),
        entry("other", "1", ".pictures.example"),
        entry("injected", {{"base64", "YQ0KWC1JbmplY3RlZDogMQ=="}}, "www.site.example"),  // "a\r\nX-Injected: 1"
        entry("bad name", "1", "www.site.example"),
    };
    const fs::path file = freshFolder("planted") / "cookies.json";
    // The mode is set to 0600 so that the mode check does not decide this case, only the entries
    // do.
    writeBytes(file, entries.dump());
    ::chmod(file.c_str(), 0600);
    {
        CookieStorage store(file.string(), siteExample);
        const auto cookies = store.cookies();
        EXPECT_TRUE(named(cookies, "sid"));
        EXPECT_TRUE(named(cookies, "wide"));
        EXPECT_EQ(cookies.size(), 2);
        // The ".com" entry gives nothing even for a host under it.
        EXPECT_TRUE(store.cookiesForUrl(QUrl("https://evil.com/")).isEmpty());
    }
    // The file is written again without them.
    const std::string text = fileBytes(file);
    // Loading led to a rewrite that keeps only the accepted entries.
    EXPECT_EQ(text.find(".com"), std::string::npos);
    EXPECT_EQ(text.find("injected"), std::string::npos);
    EXPECT_NE(text.find("\"sid\""), std::string::npos);
}

TEST(CookieFile, AFileOthersOwnOrMayWriteIsSetAsideAndOneOthersMayReadIsMadePrivate) {
    struct Case {
        const char* what;
        mode_t mode;
        bool otherOwner;
        bool setAside;
    };
    // A file owned by another user, or writable by the group or by all, is set aside and not read.
    // A file readable by all is read, and its mode is cut back to 0600.
    for (const Case& c : {Case{"another user's", 0600, true, true}, Case{"writable by the group", 0620, false, true},
                          Case{"writable by all", 0666, false, true}, Case{"readable by all", 0644, false, false}}) {
        SCOPED_TRACE(c.what);
        // Changing a file's owner needs root, so that case runs only as root.
        if (c.otherOwner && ::geteuid() != 0) {
            std::cout << "cannot give a file to another user without root: case skipped\n";
            continue;
        }
        const fs::path file = freshFolder("owner") / "cookies.json";
        {
            CookieStorage first(file.string(), siteExample);
            answerSets(first, QUrl("https://www.site.example/"), {"sid=1; Path=/; Max-Age=3600"});
        }
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        if (c.otherOwner) {
            ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
        }
        const std::string planted = fileBytes(file);
        {
            CookieStorage store(file.string(), siteExample);
            EXPECT_EQ(named(store.cookies(), "sid").has_value(), !c.setAside);
        }
        const auto aside = setAsideBeside(file);
        struct stat info {};
        if (c.setAside) {
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_EQ(fileBytes(file.parent_path() / aside[0]), planted);
            // The path is left empty: the store wrote no new file because the moved file held its
            // only cookie.
            EXPECT_FALSE(fs::exists(file));
        } else {
            EXPECT_TRUE(aside.empty());
            ASSERT_EQ(::stat(file.c_str(), &info), 0);
            // The file readable by all was loaded, and its mode is now 0600.
            EXPECT_EQ(info.st_mode & 07777, 0600u);
        }
    }
}

TEST(CookieFile, TwoStoresOnOneFileLoseNoneOfTheFirstsChanges) {
    const fs::path file = freshFolder("two-stores") / "cookies.json";
    const QUrl site("https://www.site.example/");
    auto first = std::make_unique<CookieStorage>(file.string(), siteExample);
    answerSets(*first, site, {"first=1; Path=/; Max-Age=3600"});
    // The first store holds the file, so it is the one that writes.
    EXPECT_FALSE(first->fileHeldElsewhere());
    {
        CookieStorage second(file.string(), siteExample);
        // The second store reads the file but sees it held by the first, so it keeps its changes
        // in memory only.
        EXPECT_TRUE(second.fileHeldElsewhere());
        EXPECT_TRUE(named(second.cookies(), "first"));
        // The second keeps its changes in memory: it neither writes nor removes the first's.
        answerSets(second, site, {"second=1; Path=/; Max-Age=3600"});
        // This sign-out removes only the second store's in-memory copies, so "first" stays in the
        // file.
        second.deleteSiteCookies();
        // While the second store lives, the first still writes its own changes.
        answerSets(*first, site, {"later=1; Path=/; Max-Age=3600"});
    }
    answerSets(*first, site, {"last=1; Path=/; Max-Age=3600"});
    // Destroying the first store lets the file go, so the next store holds it.
    first.reset();
    CookieStorage next(file.string(), siteExample);
    EXPECT_FALSE(next.fileHeldElsewhere());
    EXPECT_TRUE(named(next.cookies(), "first"));
    EXPECT_TRUE(named(next.cookies(), "later"));
    EXPECT_TRUE(named(next.cookies(), "last"));
    // The file has all three of the first store's cookies and nothing from the second.
    EXPECT_FALSE(named(next.cookies(), "second"));
}

// An answer asked before a sign-out lands after it: the cookies it sets for the site belong to
// the session that ended and are not stored (a site that sends its session cookie with every
// page would otherwise sign the user in again); another host's are, and an answer asked after
// the sign-out sets the site's cookies as usual.
TEST(CookieStorage, AnAnswerAskedBeforeASignOutSetsNoCookieOfTheSite) {
    testkit::FakeServer server;
    std::atomic<bool> release{false};
    // The route holds its answer until `release` is set, so the request is on its way when the
    // sign-out happens.
    server.route("GET", "/late", [&release](const httplib::Request&, httplib::Response& res) {
        while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        res.set_header("Set-Cookie", "late7=1; Path=/; Max-Age=3600");
        res.set_content("ok", "text/plain");
    });
    setCookies(server, "/other", {"other7=1; Path=/"});
    setCookies(server, "/after", {"after7=1; Path=/; Max-Age=3600"});
    const std::string port = std::to_string(server.port());
    const std::string site = "http://site7.localhost:" + port;
    const std::string before = std::getenv("TREVANTO_SITE_URL") ? std::getenv("TREVANTO_SITE_URL") : "";
    const bool hadSite = std::getenv("TREVANTO_SITE_URL") != nullptr;
    ::setenv("TREVANTO_SITE_URL", site.c_str(), 1);

    // This lambda hides the file's named helper. It looks up a name in the shared store.
    auto named = [](const std::string& name) {
        for (const auto& cookie : CookieStorage::shared().cookies()) {
            if (cookie.name().toStdString() == name) return true;
        }
        return false;
    };
    // The same sequence runs with and without a sign-out, so the only difference between rounds is
    // whether late7 is stored.
    for (const bool signOutBetween : {true, false}) {
        SCOPED_TRACE(signOutBetween ? "sign-out while the answer is on its way" : "no sign-out");
        release = false;
        std::optional<HttpResponse> late;
        std::optional<HttpResponse> other;
        HttpSession::defaultSession().get(site + "/late", [&](const HttpResponse& response) { late = response; });
        HttpSession::defaultSession().get("http://127.0.0.1:" + port + "/other",
                                          [&](const HttpResponse& response) { other = response; });
        // The wait is over only when other has answered and the server is holding exactly one
        // answer, the one for /late.
        ASSERT_TRUE(testkit::waitUntil([&] { return other.has_value() && server.answering() == 1; }));
        if (signOutBetween) CookieStorage::shared().deleteSiteCookies();
        release = true;
        ASSERT_TRUE(testkit::waitUntil([&] { return late.has_value(); }));
        EXPECT_EQ(late->status, 200);
        // late7 is stored only in the round without a sign-out while the answer was on its way.
        EXPECT_EQ(named("late7"), !signOutBetween);
        EXPECT_TRUE(named("other7"));
        fetch(HttpSession::defaultSession(), site + "/after");
        // A request started after the sign-out stores the site's cookies as usual.
        EXPECT_TRUE(named("after7"));
        fetch(HttpSession::defaultSession(), site + "/next");
        const auto next = server.requestsTo("/next");
        ASSERT_FALSE(next.empty());
        EXPECT_EQ(sends(next.back(), "late7=1"), !signOutBetween);
        EXPECT_TRUE(sends(next.back(), "after7=1"));
        // Each round ends signed out, so the second round starts without late7 or after7.
        CookieStorage::shared().deleteSiteCookies();
    }
    // other7 is not a site cookie, so the sign-out leaves it. It is removed here by name.
    for (const auto& cookie : CookieStorage::shared().cookies()) {
        if (cookie.name() == "other7") CookieStorage::shared().deleteCookie(cookie);
    }
    if (hadSite) ::setenv("TREVANTO_SITE_URL", before.c_str(), 1);
    else ::unsetenv("TREVANTO_SITE_URL");
}
