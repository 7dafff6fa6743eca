#include "EventLoop.h"
#include "FakeServer.h"
#include "platform/net/CookieFile.h"
#include "platform/net/CookieStorage.h"
#include "platform/net/HttpSession.h"
#include "platform/net/UrlSession.h"

#include <QDateTime>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

using net::CookieStorage;
using net::HttpRequest;
using net::HttpResponse;
using net::HttpSession;

namespace {

// Every test process shares one cookie storage and all fakes live on 127.0.0.1, so each test
// uses cookie names of its own.
HttpResponse fetch(HttpSession& session, const std::string& url) {
    std::optional<HttpResponse> answer;
    session.get(url, [&](const HttpResponse& response) { answer = response; });
    EXPECT_TRUE(testkit::waitUntil([&] { return answer.has_value(); }));
    return answer.value_or(HttpResponse{});
}

void fetchOnUrlSession(const std::string& url) {
    std::atomic<bool> done{false};
    net::UrlSession::shared().get(url, [&](const HttpResponse&) { done = true; });
    EXPECT_TRUE(testkit::waitUntil([&] { return done.load(); }));
}

void setCookies(testkit::FakeServer& server, const std::string& path, std::vector<std::string> cookies) {
    server.route("GET", path, [cookies](const httplib::Request&, httplib::Response& res) {
        for (const auto& cookie : cookies) res.set_header("Set-Cookie", cookie);
        res.set_content("ok", "text/plain");
    });
}

bool sends(const testkit::RecordedRequest& request, const std::string& pair) {
    return request.header("Cookie").find(pair) != std::string::npos;
}

}  // namespace

TEST(CookieStorage, CookiesOfOneAnswerGoWithTheNextRequestOfBothSessions) {
    testkit::FakeServer server;
    setCookies(server, "/login", {"sid1=abc; Path=/", "theme1=dark"});
    setCookies(server, "/elsewhere", {"fromurl1=1; Path=/"});
    HttpSession& session = HttpSession::defaultSession();

    HttpResponse login = fetch(session, server.url() + "/login");
    EXPECT_NE(login.header("Set-Cookie").find("sid1=abc"), std::string::npos);
    fetch(session, server.url() + "/next");
    fetchOnUrlSession(server.url() + "/redirect-path");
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
    for (const auto& cookie : CookieStorage::shared().cookiesForUrl(site)) {
        if (cookie.name() == "sid1") stored = cookie.value() == "abc";
    }
    EXPECT_TRUE(stored);
}

TEST(CookieStorage, SessionsCanKeepCookiesToThemselves) {
    testkit::FakeServer server;
    setCookies(server, "/set", {"private2=1"});
    fetch(HttpSession::defaultSession(), server.url() + "/set");

    net::SessionConfiguration quiet = net::SessionConfiguration::standard();
    quiet.sendCookies = false;
    quiet.cookieAcceptPolicy = net::CookieAcceptPolicy::Never;
    HttpSession session(quiet);
    setCookies(server, "/set-refused", {"refused2=1"});
    fetch(session, server.url() + "/quiet");
    fetch(session, server.url() + "/set-refused");
    fetch(HttpSession::defaultSession(), server.url() + "/loud");

    EXPECT_FALSE(sends(server.requestsTo("/quiet").at(0), "private2=1"));
    EXPECT_TRUE(sends(server.requestsTo("/loud").at(0), "private2=1"));
    EXPECT_FALSE(sends(server.requestsTo("/loud").at(0), "refused2=1"));
}

TEST(CookieStorage, CookiesFromAnswerHeadersForTheAddressAskedFor) {
    QUrl url("https://www.example.test/series/pending");
    net::Fields headers = {{"Content-Type", "text/html"},
                           {"Set-Cookie", "a=1; Path=/; HttpOnly\nb=2; Secure; Expires=Wed, 01 Jan 2042 10:00:00 GMT"},
                           {"set-cookie", "c=3; Domain=.example.test"}};
    auto cookies = CookieStorage::cookiesFromHeaders(headers, url);
    ASSERT_EQ(cookies.size(), 3);
    EXPECT_EQ(cookies[0].name(), "a");
    EXPECT_EQ(cookies[0].domain(), "www.example.test");
    EXPECT_EQ(cookies[0].path(), "/");
    EXPECT_EQ(cookies[1].path(), "/series");
    EXPECT_EQ(cookies[2].domain(), ".example.test");

    auto a = CookieStorage::properties(cookies[0]);
    EXPECT_EQ(a["Name"], "a");
    EXPECT_EQ(a["Value"], "1");
    EXPECT_EQ(a["Domain"], "www.example.test");
    EXPECT_EQ(a["Path"], "/");
    EXPECT_EQ(a["HttpOnly"], "TRUE");
    EXPECT_FALSE(a.contains("Expires"));
    auto b = CookieStorage::properties(cookies[1]);
    EXPECT_EQ(b["Secure"], "TRUE");
    EXPECT_EQ(b["Expires"], "2042-01-01T10:00:00Z");

    EXPECT_TRUE(CookieStorage::cookiesFromHeaders({{"Content-Type", "text/html"}}, url).isEmpty());
}

TEST(CookieStorage, StoreListAndDelete) {
    CookieStorage& storage = CookieStorage::shared();
    QUrl url("https://www.store-test.example/login");
    auto cookies = CookieStorage::cookiesFromHeaders({{"Set-Cookie", "s3=1; Path=/"}, {"Set-Cookie", "t3=2"}}, url);
    EXPECT_TRUE(storage.setCookies(cookies, url));
    EXPECT_EQ(storage.cookiesForUrl(QUrl("https://www.store-test.example/")).size(), 2);
    EXPECT_EQ(storage.cookiesForUrl(QUrl("https://other.example/")).size(), 0);

    // A cookie for another domain than the answer's address is refused.
    QUrl foreign("https://www.store-test.example/");
    EXPECT_FALSE(storage.setCookies(CookieStorage::cookiesFromHeaders({{"Set-Cookie", "x3=1; Domain=evil.example"}},
                                                                      foreign),
                                    foreign));

    for (const auto& cookie : storage.cookiesForUrl(QUrl("https://www.store-test.example/"))) {
        EXPECT_TRUE(storage.deleteCookie(cookie));
    }
    EXPECT_TRUE(storage.cookiesForUrl(QUrl("https://www.store-test.example/")).isEmpty());
    for (const auto& cookie : storage.cookies()) EXPECT_NE(cookie.domain(), "www.store-test.example");
}

// --- Cookies kept across launches ---

namespace {

namespace fs = std::filesystem;

// A folder of the test's own in the test program's data folder, made afresh.
fs::path freshFolder(const std::string& name) {
    const fs::path folder = fs::path(std::getenv("TREVANTO_DATA_DIR")) / "cookie-file" / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

std::string fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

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
    storage.setCookies(CookieStorage::cookiesFromHeaders(headers, url), url);
}

std::optional<QNetworkCookie> named(const QList<QNetworkCookie>& cookies, const QByteArray& name) {
    for (const auto& cookie : cookies) {
        if (cookie.name() == name) return cookie;
    }
    return std::nullopt;
}

// The address the cookies' answers come from.
QUrl siteAnswer() { return QUrl("https://www.example.test/login"); }

}  // namespace

TEST(CookieFile, CookiesWithAnExpiryOutliveTheStoreAndSessionCookiesDoNot) {
    const std::string file = (freshFolder("outlive") / "cookies.json").string();
    const QByteArray latin1("caf\xe9", 4);
    QList<QNetworkCookie> before;
    {
        CookieStorage first(file);
        answerSets(first, siteAnswer(),
                   {"auth=tok%3Den; Path=/; Max-Age=2592000; HttpOnly",
                    "lang=" + latin1.toStdString() + "; Path=/series; Expires=Wed, 01 Jan 2042 10:00:00 GMT",
                    "wide=1; Domain=example.test; Path=/; Max-Age=3600; Secure; SameSite=Strict",
                    "session=s3ss10n; Path=/; HttpOnly", "gone=1; Path=/; Expires=Thu, 01 Jan 1970 00:00:01 GMT"});
        before = first.cookies();
        ASSERT_EQ(before.size(), 4);
    }
    CookieStorage next(file);
    const auto cookies = next.cookies();
    EXPECT_EQ(cookies.size(), 3);
    EXPECT_FALSE(named(cookies, "session"));
    EXPECT_FALSE(named(cookies, "gone"));
    // Every field comes back as it was stored (name, value, domain, path, expiry, flags).
    for (const auto& stored : before) {
        if (stored.isSessionCookie()) continue;
        SCOPED_TRACE(stored.name().toStdString());
        const auto loaded = named(cookies, stored.name());
        ASSERT_TRUE(loaded);
        EXPECT_EQ(*loaded, stored);
        EXPECT_EQ(loaded->isHttpOnly(), stored.isHttpOnly());
    }

    const auto auth = named(cookies, "auth");
    ASSERT_TRUE(auth);
    EXPECT_EQ(auth->value(), "tok%3Den");
    EXPECT_TRUE(auth->isHttpOnly());
    EXPECT_FALSE(auth->isSecure());
    const qint64 left = QDateTime::currentDateTimeUtc().secsTo(auth->expirationDate());
    EXPECT_GT(left, 2592000 - 600);
    EXPECT_LE(left, 2592000);

    const auto lang = named(cookies, "lang");
    ASSERT_TRUE(lang);
    EXPECT_EQ(lang->value(), latin1);  // byte for byte
    EXPECT_EQ(lang->path(), "/series");
    EXPECT_EQ(lang->expirationDate(), QDateTime(QDate(2042, 1, 1), QTime(10, 0), Qt::UTC));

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
        CookieStorage first(file.string());
        answerSets(first, siteAnswer(), {"kept=1; Path=/; Max-Age=3600", "deleted=1; Path=/; Max-Age=3600",
                                  "dropped=1; Path=/; Max-Age=3600"});
        ASSERT_TRUE(named(first.cookies(), "deleted"));
        EXPECT_TRUE(first.deleteCookie(*named(first.cookies(), "deleted")));
        // The site removes a cookie by setting it again, already expired.
        answerSets(first, siteAnswer(), {"dropped=; Path=/; Expires=Thu, 01 Jan 1970 00:00:01 GMT"});
        EXPECT_FALSE(named(first.cookies(), "dropped"));
    }
    {
        CookieStorage next(file.string());
        EXPECT_TRUE(named(next.cookies(), "kept"));
        EXPECT_EQ(next.cookies().size(), 1);
    }

    // A cookie whose time ran out while the app was closed is not loaded.
    auto entries = nlohmann::json::parse(fileBytes(file));
    ASSERT_EQ(entries.size(), 1u);
    auto old = entries[0];
    old["name"] = "old";
    old["expires"] = QDateTime::currentDateTimeUtc().addSecs(-60).toMSecsSinceEpoch();
    entries.push_back(old);
    writeBytes(file, entries.dump());
    CookieStorage later(file.string());
    EXPECT_TRUE(named(later.cookies(), "kept"));
    EXPECT_FALSE(named(later.cookies(), "old"));
}

TEST(CookieFile, TheFileIsTheUsersAloneAndALinkInItsPlaceIsNotFollowed) {
    const fs::path folder = freshFolder("private") / "data";
    const fs::path file = folder / "cookies.json";
    {
        CookieStorage storage(file.string());
        answerSets(storage, siteAnswer(), {"auth=1; Path=/; Max-Age=3600"});
    }
    struct stat info {};
    ASSERT_EQ(::lstat(file.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);

    // A link to a file of cookies elsewhere: neither read nor written through.
    const fs::path elsewhere = folder.parent_path() / "elsewhere.json";
    fs::rename(file, elsewhere);
    const std::string planted = fileBytes(elsewhere);
    fs::create_symlink(elsewhere, file);
    {
        CookieStorage storage(file.string());
        EXPECT_TRUE(storage.cookies().isEmpty());
        answerSets(storage, siteAnswer(), {"fresh=1; Path=/; Max-Age=3600"});
    }
    EXPECT_EQ(fileBytes(elsewhere), planted);
    ASSERT_EQ(::lstat(file.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(setAsideBeside(file).size(), 1u);
    CookieStorage next(file.string());
    EXPECT_TRUE(named(next.cookies(), "fresh"));
    EXPECT_FALSE(named(next.cookies(), "auth"));
}

TEST(CookieFile, AFileThatHoldsNoCookiesIsSetAsideAndOneThatCannotBeReadIsLeftAlone) {
    struct Case {
        std::string name;
        std::optional<std::string> bytes;  // nullopt: a folder in the file's place
        bool setAside;
    };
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
            CookieStorage storage(file.string());
            EXPECT_TRUE(storage.cookies().isEmpty());
            answerSets(storage, siteAnswer(), {"auth=1; Path=/; Max-Age=3600"});
            // Kept in memory either way.
            EXPECT_TRUE(named(storage.cookies(), "auth"));
        }
        const auto aside = setAsideBeside(file);
        if (c.setAside) {
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_EQ(fileBytes(file.parent_path() / aside[0]), *c.bytes);
            EXPECT_TRUE(named(CookieStorage(file.string()).cookies(), "auth"));
        } else {
            EXPECT_TRUE(aside.empty());
            EXPECT_TRUE(fs::is_directory(file));
            EXPECT_TRUE(fs::is_empty(file));
        }
    }
}
