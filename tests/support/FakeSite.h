#pragma once

#include "FakeMediaApi.h"
#include "FakeServer.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace testkit {

// The catalogue web site as the tests see it: a FakeServer with the site's pages
// (fixtures under fixtures/site/, where "{{SITE}}" stands for the site's address), the
// marking endpoints and session cookies on every page.
//
// Default routes:
//   GET  /login                                     login page
//   GET  /series/{pending,favorites,following,seen} series-list.html
//   GET  /pelis/{pending,favorites,seen}            pelis-list.html
//   GET  /search/<text>                             search.html
//   GET  /aportes/capitulo/<id>                     episode-links.html (an episode's links page)
//   GET  /aportes/peli/<id>                         film-links.html (a film's links page)
//   GET  /aportes/ver/<n>                           link.html (a link page)
//   POST /set/episode/<id>/<word>                   marking: 200 (or markingStatus())
//   POST /set/usermedia/<type>/<id>/<word>          marking: 200 (or markingStatus())
//   GET  /                                          home.html (a visitor's: the login form), or
//                                                   home-signed-in.html for a signed-in session
//                                                   (see FakeSiteAccount.cpp)
//   GET  /captcha/default                           the captcha image (PNG)
//   POST /login                                     the login form (accounts, captcha, token)
//   GET  /pelis/{index,top,all}/<page>              catalog-pelis.html
//   GET  /series/{index,top,all}/<page>             catalog-series.html
// Every page answer sets the cookies "trevanto_session" and "XSRF-TOKEN".
class FakeSite {
public:
    // The one fake site of a test program. The first call starts it and points the site
    // settings (TREVANTO_SITE_URL, TREVANTO_SITE_BARE_URL) at it, so it has to come before
    // anything reads them (the address book reads them once).
    static FakeSite& shared();

    FakeServer& server() { return *server_; }
    // "http://127.0.0.1:<port>"
    std::string url() const;
    // "127.0.0.1:<port>", what the site's address gives as its host.
    std::string host() const;

    // Back to the default routes, the marking status 200, no recorded requests, and up.
    void reset();

    // Takes the site off the network (requests then get no answer at all: the connection
    // is refused) or brings it back on the same address with the default routes.
    void setDown(bool down);

    // The text of fixtures/site/<name> with "{{SITE}}" replaced by url().
    std::string page(const std::string& name) const;
    // Serves a site fixture (with cookies) for GET requests whose path matches `pattern`.
    void servePage(const std::string& pattern, const std::string& name, int status = 200);
    // Serves a fixed body (with cookies) for GET requests whose path matches `pattern`.
    void serveText(const std::string& pattern, const std::string& body, int status = 200);
    // A catalogue, list or search page listing the titles `ids` in that order: each item has
    // the title titleOf(id) ("Título <id>" without it), the year 2001, the rating 7, the poster
    // <url>/img/<id>.jpg and the address <url>/t/<id>; a search page's items say "serie" for ids
    // that start with "s".
    using TitleOf = std::function<std::string(const std::string& id)>;
    std::string titlesPage(const std::vector<std::string>& ids, const TitleOf& titleOf = nullptr) const;
    // Serves titlesPage(ids, titleOf) for GET requests whose path matches `pattern`, each answer
    // held back `delay` after the gate (so that another source answers first).
    void serveTitles(const std::string& pattern, const std::vector<std::string>& ids,
                     std::chrono::milliseconds delay = std::chrono::milliseconds(0), const TitleOf& titleOf = nullptr);
    // Every page answer (GET) waits at this gate before it is written; tests close it to
    // hold pages back and open it to let them through.
    Gate& pages() { return pages_; }
    // The marking posts' answers wait at this gate.
    Gate& marks() { return marks_; }
    // The home page's answers (the session check's first page) wait at this gate.
    Gate& homePage() { return home_; }
    // The login post's answers wait at this gate.
    Gate& loginPost() { return loginPost_; }

    // Status of the marking endpoints.
    void setMarkingStatus(int status) { markingStatus_ = status; }

    // Requests received (method + path), most useful with requestsTo().
    std::vector<RecordedRequest> requests() const { return server_ ? server_->requests() : std::vector<RecordedRequest>{}; }
    std::vector<RecordedRequest> requestsTo(const std::string& path) const {
        return server_ ? server_->requestsTo(path) : std::vector<RecordedRequest>{};
    }

    // --- Sign-in (FakeSiteAccount.cpp) ---
    // The login post accepts these accounts: "ana@example.com" / "clave-ana" and the shared
    // guest account of the settings, with the captcha answer below and the form token of
    // login.html in the form field "_token" and the header "X-CSRF-TOKEN". Right credentials
    // answer 200 and set the cookie "trevanto_auth" of a new session (for 30 days, so that the
    // client keeps it across launches); wrong ones answer 200
    // without it (as the site does) and the home page then still shows the guest page.
    static constexpr const char* userName = "ana@example.com";
    static constexpr const char* userPassword = "clave-ana";
    // A second account, for a change of account: "luis@example.com" / "clave-luis".
    static constexpr const char* otherUserName = "luis@example.com";
    static constexpr const char* otherUserPassword = "clave-luis";
    static constexpr const char* captchaText = "k7m2p";
    static constexpr const char* loginPageToken = "login-page-token";
    static constexpr const char* homePageToken = "home-token";
    // Every request signed in whatever its cookies (true), or only sessions opened by a
    // login post (false, the default).
    void setSignedIn(bool signedIn) { forceSignedIn_ = signedIn; }
    // Status of the login post (200 by default).
    void setLoginPostStatus(int status) { loginPostStatus_ = status; }
    // The account whose login opened the request's session ("" for none). Thread-safe.
    std::string accountOf(const httplib::Request& req) const;
    // The captcha image bytes the fake serves.
    static std::string captchaPng();

private:
    FakeSite();
    void installDefaults();
    void installAccountPages();
    void installCatalogPages();
    bool signedIn(const httplib::Request& req) const;

    std::atomic<bool> forceSignedIn_ = false;
    std::atomic<int> loginPostStatus_ = 200;
    mutable std::mutex sessionsMutex_;
    std::vector<std::pair<std::string, std::string>> sessions_;  // (session cookie, account)

    int port_ = 0;
    std::unique_ptr<FakeServer> server_;
    std::atomic<int> markingStatus_ = 200;
    Gate pages_;
    Gate marks_;
    Gate home_;
    Gate loginPost_;
};

// `page` (a catalogue, list or search page) with the id of every title item taken away, as a
// markup change or a half-rendered page leaves it: the items are there, none can be read.
std::string withoutTitleIds(const std::string& page);

}  // namespace testkit
