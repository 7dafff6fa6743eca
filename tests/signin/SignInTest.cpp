/*
 * Drives the sign-in of the shared Scrapper against a fake site and a fake version gate, and
 * checks what the session check and the login report, send, store and print. SetUp resets both
 * fakes first and then clears the login token and the saved user, logged flag and cookies, so
 * every test starts signed out with the fake's default pages. The checkSession and login helpers
 * start the asynchronous call, wait for its callback, keep the event loop running a little longer
 * and expect exactly one callback, so a late second callback also fails the test. openLoginPage
 * must come before a login, because the login form's token is taken from that check.
 */
#include "DebugLines.h"
#include "EventLoop.h"
#include "FakeSite.h"
#include "FakeVersionGate.h"

#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/cookies/CookieFile.h"
#include "platform/net/cookies/CookieStorage.h"
#include "platform/net/pictures/PictureQueue.h"
#include "site/PageDefinition.h"
#include "site/Scrapper.h"
#include "site/SignIn.h"
#include "site/SiteRequest.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using testkit::FakeSite;
using testkit::FakeVersionGate;

// The three arguments of one checkSession callback: the failure or update message, the decoded
// captcha, and whether the session is signed in.
struct SessionOutcome {
    std::optional<std::string> message;
    std::optional<QImage> captcha;
    bool logged = false;
};

class SignIn : public ::testing::Test {
protected:
    void SetUp() override {
        // The fakes first: they point the settings at themselves before anything reads them.
        FakeSite::shared().reset();
        FakeVersionGate::shared().reset();
        // Cleared so a test sees only the token its own pages set; a token left over from an
        // earlier test would otherwise pass for a fresh one.
        Scrapper::shared().loginToken = "";
        UserDefaults::standard().remove("user");
        UserDefaults::standard().remove("logged");
        UserDefaults::standard().remove("savedCookies");
    }

    FakeSite& site() { return FakeSite::shared(); }
    FakeVersionGate& gate() { return FakeVersionGate::shared(); }

    SessionOutcome checkSession() {
        int calls = 0;
        SessionOutcome outcome;
        // The callback captures the helper's locals by reference; the wait below keeps them alive
        // until the callback has run.
        Scrapper::shared().checkSession([&](std::optional<std::string> message, std::optional<QImage> captcha,
                                            bool logged) {
            ++calls;
            outcome = {std::move(message), std::move(captcha), logged};
        });
        EXPECT_TRUE(testkit::waitUntil([&] { return calls > 0; }));
        // The extra 20 ms give a duplicate callback time to arrive before the count is checked.
        testkit::pumpFor(std::chrono::milliseconds(20));
        EXPECT_EQ(calls, 1);
        return outcome;
    }

    // Returns nullopt when the login succeeds, otherwise the message the callback gave.
    std::optional<std::string> login(const std::string& user, const std::string& password,
                                     const std::string& captcha) {
        int calls = 0;
        std::optional<std::string> error;
        Scrapper::shared().login(user, password, captcha, [&](std::optional<std::string> result) {
            ++calls;
            error = std::move(result);
        });
        EXPECT_TRUE(testkit::waitUntil([&] { return calls > 0; }));
        testkit::pumpFor(std::chrono::milliseconds(20));
        EXPECT_EQ(calls, 1);
        return error;
    }

    // A session check that stops at the login page, so a login has its form token.
    void openLoginPage() {
        auto outcome = checkSession();
        ASSERT_FALSE(outcome.logged);
        ASSERT_TRUE(outcome.captcha.has_value());
    }

    // Makes the fake server answer GET requests for path with a fixed body, status and content
    // type, and returns the path.
    std::string serve(const std::string& path, const std::string& body, int status = 200,
                      const std::string& type = "text/html; charset=utf-8") {
        site().server().text("GET", path, body, type, status);
        return path;
    }
};

// A minimal HTML page whose title is what the session check compares against "Inicio".
std::string page(const std::string& title, const std::string& body = {}) {
    return "<html><head><title>" + title + "</title></head><body>" + body + "</body></html>";
}

TEST_F(SignIn, SignedInHomePageGoesStraightThrough) {
    site().setSignedIn(true);
    auto outcome = checkSession();
    EXPECT_TRUE(outcome.logged);
    EXPECT_FALSE(outcome.message);
    EXPECT_FALSE(outcome.captcha);
    // The signed-in home page supplies the token, no login page is asked for, and the gate is
    // asked exactly once.
    EXPECT_EQ(Scrapper::shared().loginToken, FakeSite::homePageToken);
    EXPECT_TRUE(site().requestsTo("/login").empty());
    EXPECT_EQ(gate().requestCount(), 1u);
}

TEST_F(SignIn, InicioWithoutTokenSignsInWithAnEmptyToken) {
    Scrapper::shared().loginToken = "old";
    // A home page titled Inicio with no token meta still counts as signed in, and the old token is
    // replaced by an empty one rather than kept.
    serve("/", page("Inicio"));
    auto outcome = checkSession();
    EXPECT_TRUE(outcome.logged);
    EXPECT_EQ(Scrapper::shared().loginToken, "");
}

TEST_F(SignIn, GuestHomePageLoadsTheLoginPageTokenAndCaptcha) {
    auto outcome = checkSession();
    EXPECT_FALSE(outcome.logged);
    EXPECT_FALSE(outcome.message);
    ASSERT_TRUE(outcome.captcha.has_value());
    EXPECT_EQ(outcome.captcha->size(), QSize(60, 20));
    EXPECT_EQ(Scrapper::shared().loginToken, FakeSite::loginPageToken);

    // The captcha is asked in the session of the pages before it.
    auto captcha = site().requestsTo("/captcha/default");
    ASSERT_EQ(captcha.size(), 1u);
    EXPECT_NE(captcha[0].header("Cookie").find("trevanto_session=s3ss10n"), std::string::npos);
    // The cookies have been saved to the defaults by the time the check calls back.
    EXPECT_TRUE(UserDefaults::standard().contains("savedCookies"));
}

// The captcha is decoded on the picture queue, never in the HTTP completion on the GUI thread:
// with every decode of the queue held, the session check waits for its captcha while the
// window's event loop goes on (a timer keeps firing), and ends with the captcha once the queue
// is let go.
TEST_F(SignIn, TheCaptchaIsDecodedOffTheGuiThread) {
    // Every held job blocks on this promise until letGo sets it.
    std::promise<void> release;
    std::shared_future<void> held = release.get_future().share();
    auto holding = std::make_shared<std::atomic<int>>(0);
    bool released = false;
    // std::exchange makes a second call do nothing, because setting a promise twice throws.
    auto letGo = [&] {
        if (!std::exchange(released, true)) release.set_value();
    };
    // The guard calls letGo on every way out of the test, including an ASSERT returning early, so
    // the queue's jobs are never left waiting.
    struct LetGo {
        std::function<void()> run;
        ~LetGo() { run(); }
    } guard{letGo};
    // Fills every concurrent decode slot with a job that waits on held, so a decode queued after
    // them cannot start.
    for (int i = 0; i < net::kConcurrentPictureDecodes; ++i) {
        net::pictureQueue().async([held, holding] {
            ++*holding;
            held.wait();
        });
    }
    // Goes on only once every slot is taken, otherwise the captcha decode might still find a free
    // one.
    ASSERT_TRUE(testkit::waitUntil([&] { return *holding == net::kConcurrentPictureDecodes; }));

    auto outcome = std::make_shared<std::optional<SessionOutcome>>();
    Scrapper::shared().checkSession([outcome](std::optional<std::string> message, std::optional<QImage> captcha,
                                              bool logged) {
        *outcome = SessionOutcome{std::move(message), std::move(captcha), logged};
    });
    // Waits until the captcha has been fetched and the server has no answer in flight, so the
    // decode is the only step left.
    ASSERT_TRUE(testkit::waitUntil(
        [&] { return site().requestsTo("/captcha/default").size() == 1 && site().server().answering() == 0; }));
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(10);
    // Twenty ticks at 10 ms show the event loop kept running for about 200 ms while the session
    // check was still waiting.
    ASSERT_TRUE(testkit::waitUntil([&] { return ticks >= 20; }));
    EXPECT_FALSE(outcome->has_value());

    // Releasing the held jobs lets the queued decode run, and the callback arrives with the
    // captcha.
    letGo();
    ASSERT_TRUE(testkit::waitUntil([&] { return outcome->has_value(); }));
    EXPECT_FALSE((*outcome)->logged);
    EXPECT_FALSE((*outcome)->message);
    ASSERT_TRUE((*outcome)->captcha.has_value());
    EXPECT_EQ((*outcome)->captcha->size(), QSize(60, 20));
}

// A site that sets a cookie in Latin-1, as older servers do: the session check goes on, the
// cookie goes back to the site byte for byte, the saved cookies keep the others (JSON holds
// UTF-8 text only), and defaults set afterwards are stored.
TEST_F(SignIn, ALatin1CookieGoesBackAsItCameAndStopsNothing) {
    // The cookie value holds a byte that is valid Latin-1 but not valid UTF-8.
    const std::string latin1 = "lang=espa\xF1ol";
    site().server().route("GET", "/", [latin1](const httplib::Request&, httplib::Response& res) {
        res.set_header("Set-Cookie", latin1 + "; Path=/");
        res.set_header("Set-Cookie", "trevanto_session=s3ss10n; Path=/; HttpOnly");
        res.set_content(page("Inicio", "<meta name='_token' content='home-token'>"), "text/html; charset=utf-8");
    });
    EXPECT_TRUE(checkSession().logged);
    auto saved = UserDefaults::standard().dictionaryArray("savedCookies");
    ASSERT_TRUE(saved.has_value());
    // Only the session cookie is saved; the Latin-1 one is left out of the JSON instead of failing
    // the save.
    ASSERT_EQ(saved->size(), 1u);
    EXPECT_EQ(saved->at(0).at("Name"), "trevanto_session");

    EXPECT_TRUE(checkSession().logged);
    auto home = site().requestsTo("/");
    ASSERT_EQ(home.size(), 2u);
    // The second home request sends the Latin-1 cookie back with its bytes unchanged.
    EXPECT_NE(home[1].header("Cookie").find(latin1), std::string::npos) << home[1].header("Cookie");

    UserDefaults::standard().set("user", "ana@example.com");
    // Reloads the defaults from their own file, so the check below proves the later write reached
    // the file and the saved cookies read back equal.
    UserDefaults::standard().setFile(UserDefaults::standard().file());  // read back from the file
    EXPECT_EQ(UserDefaults::standard().string("user"), "ana@example.com");
    EXPECT_EQ(UserDefaults::standard().dictionaryArray("savedCookies"), saved);
    // Takes the lang cookie out of the shared storage so later tests do not send it.
    for (const QNetworkCookie& cookie : net::CookieStorage::shared().cookies()) {
        if (cookie.name() == "lang") net::CookieStorage::shared().deleteCookie(cookie);
    }
}

// The home page alone says whether the session holds: "Inicio" is signed in, the login form
// (in the page's place or at the end of a redirect) signed out, and anything else, such as a
// maintenance or rate-limit notice, says nothing of the session.
TEST_F(SignIn, TheSessionCheckTakesOnlyTheLoginFormForASignedOutSession) {
    using State = Scrapper::SessionState;
    struct Case {
        const char* what;
        std::function<void()> serve;
        State state;
    };
    // Each case sets up the home page and names the state verifySession must report for it.
    const Case cases[] = {
        {"Inicio", [&] { site().setSignedIn(true); }, State::signedIn},
        {"a visitor's home page, with the login form", [] {}, State::signedOut},
        {"the login form", [&] { serve("/", site().page("login.html")); }, State::signedOut},
        {"a redirect to the login form", [&] { site().server().redirect("/", site().url() + "/login"); }, State::signedOut},
        {"a maintenance notice", [&] { serve("/", site().page("notice.html")); }, State::unknown},
        {"an error page", [&] { serve("/", site().page("error-page.html")); }, State::unknown},
        {"an error status", [&] { serve("/", site().page("login.html"), 503); }, State::unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Resets the site per case so one case's route or signed-in flag does not carry into the
        // next.
        site().reset();
        c.serve();
        std::optional<State> state;
        Scrapper::shared().verifySession([&](State s) { state = s; });
        ASSERT_TRUE(testkit::waitUntil([&] { return state.has_value(); }));
        EXPECT_EQ(*state, c.state);
    }
}

// A page asked in a session that has lapsed, answered after the next login with a cookie of
// the site (a visitor's session), leaves the new session's cookie as the login set it,
// whichever comes first; the next page is the new account's.
TEST_F(SignIn, ALatePageOfALapsedSessionLeavesTheNewSessionsCookie) {
    // Holds the /tarde handler until the gate is opened, so the test decides when that answer
    // lands.
    testkit::Gate late;
    // Each pass ends with site().reset(), so both routes are installed again at the start of every
    // pass.
    const auto routes = [&] {
        site().server().route("GET", "/tarde", [&late](const httplib::Request&, httplib::Response& res) {
            late.wait();
            res.set_header("Set-Cookie", "trevanto_auth=visitante; Path=/; Max-Age=3600");
            res.set_content("<html><head><title>Entrar</title></head><body></body></html>", "text/html");
        });
        site().server().route("GET", "/quien", [this](const httplib::Request& req, httplib::Response& res) {
            // Answers with the account the fake site finds in the request's cookies.
            res.set_content(site().accountOf(req), "text/plain");
        });
    };
    const auto whoIsSignedIn = [&] {
        std::optional<net::HttpResponse> answer;
        site::getPage(site().url() + "/quien", [&](const net::HttpResponse& a) { answer = a; });
        EXPECT_TRUE(testkit::waitUntil([&] { return answer.has_value(); }));
        return answer ? answer->body : std::string();
    };
    // Runs once with the late answer landing before the second login and once with it landing
    // after.
    for (const bool lateFirst : {true, false}) {
        SCOPED_TRACE(lateFirst ? "the late page lands before the new login" : "the late page lands after the new login");
        // Deletes the site's cookies so each pass starts as a visitor.
        net::CookieStorage::shared().deleteSiteCookies();
        routes();
        openLoginPage();
        ASSERT_EQ(login(FakeSite::userName, FakeSite::userPassword, FakeSite::captchaText), std::nullopt);
        ASSERT_EQ(whoIsSignedIn(), FakeSite::userName);

        // A page of that session is on its way when the session lapses and the other account
        // signs in with the login form's token.
        late.close();
        std::optional<net::HttpResponse> lateAnswer;
        site::getPage(site().url() + "/tarde", [&](const net::HttpResponse& a) { lateAnswer = a; });
        // Goes on only once the late request is blocked inside its handler, so it was sent in the
        // first account's session.
        ASSERT_TRUE(testkit::waitUntil([&] { return site().server().answering() == 1; }));
        if (lateFirst) {
            late.open();
            ASSERT_TRUE(testkit::waitUntil([&] { return lateAnswer.has_value(); }));
        }
        // The token is set by hand, as a login page would set it, without another session check.
        Scrapper::shared().loginToken = FakeSite::loginPageToken;
        ASSERT_EQ(login(FakeSite::otherUserName, FakeSite::otherUserPassword, FakeSite::captchaText), std::nullopt);
        if (!lateFirst) {
            late.open();
            ASSERT_TRUE(testkit::waitUntil([&] { return lateAnswer.has_value(); }));
        }
        // The late page is still answered normally; only its visitor cookie must not replace the
        // new account's.
        EXPECT_EQ(lateAnswer->status, 200);
        EXPECT_EQ(whoIsSignedIn(), FakeSite::otherUserName);
        site().reset();
    }
    // Leaves no site cookies behind for the tests that follow.
    net::CookieStorage::shared().deleteSiteCookies();
}

TEST_F(SignIn, HomeTitlesThatOnlyLookLikeInicioLeadToTheLoginPage) {
    // Titles that differ from "Inicio" only in case or spacing, and the empty title, all count as
    // signed out, so the match is exact.
    for (const std::string& title : std::vector<std::string>{"inicio", " Inicio", "Inicio ", "INICIO", ""}) {
        SCOPED_TRACE("title '" + title + "'");
        serve("/", page(title, "<meta name='_token' content='home-token'>"));
        auto outcome = checkSession();
        EXPECT_FALSE(outcome.logged);
        EXPECT_TRUE(outcome.captcha.has_value());
    }
}

TEST_F(SignIn, OnlyAGateAnsweringExactlyZeroClosesTheSignIn) {
    site().setSignedIn(true);
    struct Case {
        std::string body;
        int status;
        bool closes;
    };
    // Only the exact body "0" closes the sign-in, whatever the status; a leading zero, a trailing
    // newline, a leading space, another digit, an empty body or a megabyte of brackets leave it
    // open.
    for (const Case& c : {Case{"0", 200, true}, Case{"0", 500, true}, Case{"00", 200, false},
                          Case{"0\n", 200, false}, Case{" 0", 200, false}, Case{"1", 200, false},
                          Case{"", 200, false}, Case{std::string(1000000, '['), 200, false}}) {
        // substr keeps the trace line short for the megabyte body.
        SCOPED_TRACE("gate body '" + c.body.substr(0, 20) + "' status " + std::to_string(c.status));
        gate().setAnswer(c.body, c.status);
        auto outcome = checkSession();
        if (c.closes) {
            EXPECT_FALSE(outcome.logged);
            EXPECT_EQ(outcome.message, signin::updateMessage());
            EXPECT_FALSE(outcome.captcha);
        } else {
            EXPECT_TRUE(outcome.logged);
            EXPECT_FALSE(outcome.message);
        }
    }
    // A gate that cannot be reached leaves the sign-in open.
    gate().setDown(true);
    EXPECT_TRUE(checkSession().logged);
}

TEST_F(SignIn, ClosedGateWinsOverAFailedHomePage) {
    gate().setAnswer("0");
    serve("/", "down for maintenance", 503);
    // The closed gate's update message wins even though the home page failed with 503.
    auto outcome = checkSession();
    EXPECT_EQ(outcome.message, signin::updateMessage());
    EXPECT_EQ(signin::updateMessage(),
              "Por favor actualice a la ultima versión disponible desde " + settings::downloadPageUrl.value());
}

TEST_F(SignIn, FailuresOnTheWayToTheCaptcha) {
    struct Case {
        std::string name;
        std::string path;
        std::string body;
        int status;
        std::string type;
    };
    // A login page with a token but no captcha image.
    const std::string noCaptcha = page("Entrar", "<input type='hidden' name='_token' value='fresh-token'>");
    // A captcha image with no src to fetch.
    const std::string noSource = page("Entrar", "<input name='_token' value='t'><img alt='captcha'>");
    for (const Case& c : {
             Case{"home page 500", "/", page("Inicio"), 500, "text/html"},
             Case{"login page 404", "/login", "", 404, "text/html"},
             Case{"login page without captcha", "/login", noCaptcha, 200, "text/html"},
             Case{"captcha without src", "/login", noSource, 200, "text/html"},
             Case{"captcha answers 500", "/captcha/default", FakeSite::captchaPng(), 500, "image/png"},
             Case{"captcha answers text", "/captcha/default", "not an image", 200, "text/plain"},
         }) {
        SCOPED_TRACE(c.name);
        // Only this case's override differs from the fake's default pages.
        site().reset();
        serve(c.path, c.body, c.status, c.type);
        auto outcome = checkSession();
        EXPECT_FALSE(outcome.logged);
        EXPECT_FALSE(outcome.captcha);
        // Every failure before the captcha ends with the same failure message and no captcha.
        EXPECT_EQ(outcome.message, std::string(signin::failureMessage));
    }
    // The token of a login page without captcha has replaced the old one all the same.
    site().reset();
    serve("/login", noCaptcha);
    checkSession();
    EXPECT_EQ(Scrapper::shared().loginToken, "fresh-token");
}

TEST_F(SignIn, SiteOffTheNetworkIsAFailure) {
    site().setDown(true);
    auto outcome = checkSession();
    // The site comes back up straight after the check, before anything is asserted.
    site().setDown(false);
    EXPECT_EQ(outcome.message, std::string(signin::failureMessage));
    EXPECT_FALSE(outcome.logged);
}

TEST_F(SignIn, RightCredentialsSignInAndAreRemembered) {
    openLoginPage();
    const std::string user = FakeSite::userName;
    EXPECT_EQ(login(user, FakeSite::userPassword, FakeSite::captchaText), std::nullopt);
    EXPECT_EQ(UserDefaults::standard().string("user"), user);
    EXPECT_TRUE(UserDefaults::standard().boolean("logged"));
    EXPECT_EQ(Scrapper::shared().loginToken, FakeSite::homePageToken);

    auto posts = site().server().requests();
    // Keeps only the login POSTs, so the page and captcha GETs do not count.
    std::erase_if(posts, [](const auto& r) { return r.method != "POST" || r.path != "/login"; });
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].param("email"), user);
    EXPECT_EQ(posts[0].param("password"), FakeSite::userPassword);
    EXPECT_EQ(posts[0].param("captcha"), FakeSite::captchaText);
    // The login form's token goes both in the form and in the X-CSRF-TOKEN header.
    EXPECT_EQ(posts[0].param("_token"), FakeSite::loginPageToken);
    EXPECT_EQ(posts[0].header("X-CSRF-TOKEN"), FakeSite::loginPageToken);
    EXPECT_EQ(posts[0].header("X-Requested-With"), "XMLHttpRequest");
    EXPECT_EQ(posts[0].header("Referer"), PageDefinition::shared().baseURL);
    EXPECT_NE(posts[0].header("Content-Type").find("application/x-www-form-urlencoded"), std::string::npos);

    // The session cookies now open the home page signed in.
    EXPECT_TRUE(checkSession().logged);
    // The next launch's cookie storage has the site's sign-in, and none of its session cookies.
    const net::CookieStorage nextLaunch(net::CookieFile::defaultPath());
    QStringList names;
    for (const auto& cookie : nextLaunch.cookiesForUrl(QUrl(QString::fromStdString(PageDefinition::shared().baseURL))))
        names.append(QString::fromLatin1(cookie.name()));
    EXPECT_EQ(names, QStringList{"trevanto_auth"});
}

TEST_F(SignIn, TheSharedGuestAccountSignsIn) {
    openLoginPage();
    EXPECT_EQ(login(settings::guestUser.value(), settings::guestPassword.value(), FakeSite::captchaText),
              std::nullopt);
    EXPECT_EQ(UserDefaults::standard().string("user"), settings::guestUser.value());
}

TEST_F(SignIn, RefusedCredentialsOrCaptchaAreWrongCredentials) {
    struct Case {
        std::string password;
        std::string captcha;
    };
    // One case refuses the password, the other the captcha; both must give the wrong-credentials
    // message.
    for (const Case& c : {Case{"otra-clave", FakeSite::captchaText}, Case{FakeSite::userPassword, "xxxxx"}}) {
        SCOPED_TRACE(c.password + " / " + c.captcha);
        site().reset();
        openLoginPage();
        EXPECT_EQ(login(FakeSite::userName, c.password, c.captcha),
                  std::string(signin::wrongCredentialsMessage));
        EXPECT_FALSE(UserDefaults::standard().contains("logged"));
        // The re-check went on to a fresh login page and captcha.
        EXPECT_EQ(site().requestsTo("/captcha/default").size(), 2u);
        EXPECT_EQ(Scrapper::shared().loginToken, FakeSite::loginPageToken);
    }
}

TEST_F(SignIn, LoginFailuresKeepTheirOwnMessage) {
    // The post itself fails.
    openLoginPage();
    // The login POST itself answers 500.
    site().setLoginPostStatus(500);
    EXPECT_EQ(login(FakeSite::userName, FakeSite::userPassword, FakeSite::captchaText),
              std::string(signin::failureMessage));

    // The version gate closes between the check and the post.
    site().reset();
    openLoginPage();
    // The gate closes after the login page was loaded, so the login reports the update message.
    gate().setAnswer("0");
    EXPECT_EQ(login(FakeSite::userName, FakeSite::userPassword, FakeSite::captchaText), signin::updateMessage());
    // Reopens the gate so it does not close the next part.
    gate().setAnswer("1");

    // The home page fails while the session is checked again.
    site().reset();
    openLoginPage();
    // The login POST is accepted, but the home page of the check that follows answers 502, so the
    // login fails and "logged" is not stored.
    site().server().route("POST", "/login", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("{}", "application/json");
    });
    serve("/", "", 502);
    EXPECT_EQ(login(FakeSite::userName, FakeSite::userPassword, FakeSite::captchaText),
              std::string(signin::failureMessage));
    EXPECT_FALSE(UserDefaults::standard().contains("logged"));
}

// Reads what the code under test writes to standard error.
class StderrCapture {
public:
    // Points file descriptor 2 at a temporary file named after the process id; the flush first
    // sends output already buffered to the real stderr.
    StderrCapture() : path_(std::filesystem::temp_directory_path() / ("signin-stderr-" + std::to_string(::getpid()))) {
        std::fflush(stderr);
        saved_ = ::dup(2);
        FILE* file = std::fopen(path_.c_str(), "w");
        ::dup2(::fileno(file), 2);
        std::fclose(file);
    }
    ~StderrCapture() { restore(); }
    // Restores stderr first, so everything written is flushed into the file before it is read; the
    // file is then removed.
    std::string finish() {
        restore();
        std::ifstream in(path_);
        std::stringstream text;
        text << in.rdbuf();
        std::filesystem::remove(path_);
        return text.str();
    }

private:
    void restore() {
        // saved_ set to -1 makes restore run only once, so the destructor does nothing after
        // finish.
        if (saved_ < 0) return;
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        saved_ = -1;
    }
    std::filesystem::path path_;
    int saved_ = -1;
};

TEST_F(SignIn, SecretsNeverReachTheConsole) {
    // Turns on every debug line the sign-in can print, so the check below covers all of them.
    const testkit::DebugLinesOn debugLines;  // every line the sign-in can print
    StderrCapture capture;
    openLoginPage();
    // A refused login followed by a right one prints both paths through the sign-in.
    login(FakeSite::userName, "wrong-pass-4711", "capt-0815");
    login(FakeSite::userName, FakeSite::userPassword, FakeSite::captchaText);
    const std::string console = capture.finish();
    // The passwords, captcha texts, form token and cookie values used by the fake, none of which
    // may appear in the captured output.
    for (const std::string& secret : {std::string("wrong-pass-4711"), std::string("capt-0815"),
                                     std::string(FakeSite::userPassword), std::string(FakeSite::captchaText),
                                     std::string(FakeSite::loginPageToken), std::string("s3ss10n"),
                                     std::string("x5rf"), std::string("sesion-1")}) {
        EXPECT_EQ(console.find(secret), std::string::npos) << secret << " in:\n" << console;
    }
    // The captcha label is printed, which shows the capture did catch the sign-in's output.
    EXPECT_NE(console.find("CAPTCHA: "), std::string::npos);
}

}  // namespace
