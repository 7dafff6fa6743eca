/*
 * Stands up one fake of the catalogue site on a FakeServer and keeps it configurable by tests. The
 * constructor starts the server, exports its address through two environment variables and
 * installs the default routes. Page answers wait at the pages_ gate and carry session cookies,
 * while marking posts wait at marks_. setDown() destroys the server so connections are refused and
 * rebuilds it on the remembered port, and reset() brings every setting, gate, session and route
 * back to the start.
 */
#include "FakeSite.h"

#include <regex>

#include <cstdlib>
#include <thread>

namespace testkit {

namespace {

constexpr const char* kHtml = "text/html; charset=utf-8";

// httplib's set_header adds a header rather than replacing one, so both cookies are sent.
void setSessionCookies(httplib::Response& res) {
    res.set_header("Set-Cookie", "trevanto_session=s3ss10n; Path=/; HttpOnly");
    res.set_header("Set-Cookie", "XSRF-TOKEN=x5rf; Path=/");
}

}  // namespace

FakeSite& FakeSite::shared() {
    static FakeSite site;
    return site;
}

FakeSite::FakeSite() : server_(std::make_unique<FakeServer>()) {
    // The port of the first server is kept, so setDown(false) rebuilds on the same address.
    port_ = server_->port();
    ::setenv("TREVANTO_SITE_URL", url().c_str(), 1);
    ::setenv("TREVANTO_SITE_BARE_URL", url().c_str(), 1);
    installDefaults();
}

std::string FakeSite::url() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::string FakeSite::host() const { return "127.0.0.1:" + std::to_string(port_); }

std::string FakeSite::page(const std::string& name) const {
    std::string text = readFixture("site/" + name);
    const std::string placeholder = "{{SITE}}";
    const std::string site = url();
    // The next search starts past the inserted address, so the inserted text is never rescanned,
    // and a page with two placeholders gets both replaced.
    for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + site.size())) {
        text.replace(at, placeholder.size(), site);
    }
    return text;
}

void FakeSite::serveText(const std::string& pattern, const std::string& body, int status) {
    server_->route("GET", pattern, [this, body, status](const httplib::Request&, httplib::Response& res) {
        pages_.wait();
        res.status = status;
        setSessionCookies(res);
        res.set_content(body, kHtml);
    });
}

std::string FakeSite::titlesPage(const std::vector<std::string>& ids, const TitleOf& titleOf) const {
    std::string body = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Lista</title></head><body>"
                       "<div class=\"container media-list\">";
    for (const auto& id : ids) {
        // rfind at position 0 matches only at the start, so s12 is labelled serie and p3 peli; the
        // year and rating are fixed.
        body += "<div class=\"media-container\"><div class=\"media-dropdown mini dropdown\" data-id=\"" + id +
                "\"><a class=\"dropdown-toggle\" href=\"#\">...</a></div><a href=\"" + url() + "/t/" + id +
                "\"><span class=\"media-cover\"><img class=\"media-cover-img\" data-src=\"" + url() + "/img/" + id +
                ".jpg\"></span><span class=\"media-title\">" + (titleOf ? titleOf(id) : "Título " + id) +
                "</span><span class=\"year\">2001</span><span class=\"rating\"><span class=\"value\">7</span></span>"
                "<span class=\"media-sub\">" + (id.rfind('s', 0) == 0 ? "serie" : "peli") + "</span></a></div>";
    }
    return body + "</div></body></html>";
}

std::string withoutTitleIds(const std::string& page) {
    // Removes each data-id attribute together with its leading space and leaves the rest of the
    // markup as it was.
    return std::regex_replace(page, std::regex(R"( data-id="[^"]*")"), "");
}

void FakeSite::serveTitles(const std::string& pattern, const std::vector<std::string>& ids,
                           std::chrono::milliseconds delay, const TitleOf& titleOf) {
    // The page is built once here, so titleOf runs at registration and not per request; the delay
    // starts after the gate lets the answer through.
    const std::string body = titlesPage(ids, titleOf);
    server_->route("GET", pattern, [this, body, delay](const httplib::Request&, httplib::Response& res) {
        pages_.wait();
        std::this_thread::sleep_for(delay);
        setSessionCookies(res);
        res.set_content(body, kHtml);
    });
}

void FakeSite::servePage(const std::string& pattern, const std::string& name, int status) {
    serveText(pattern, page(name), status);
}

void FakeSite::setDown(bool down) {
    if (down) {
        server_.reset();
        return;
    }
    // If the server is already up, there is nothing to rebuild. Otherwise the new server starts
    // with no routes, and the defaults are installed again.
    if (server_) return;
    server_ = std::make_unique<FakeServer>(port_);
    installDefaults();
}

void FakeSite::reset() {
    setDown(false);
    // setDown(false) guarantees a server, which may already hold fresh defaults; clearing first
    // keeps them from being installed twice.
    server_->clearRoutes();
    markingStatus_ = 200;
    forceSignedIn_ = false;
    loginPostStatus_ = 200;
    {
        std::lock_guard lock(sessionsMutex_);
        sessions_.clear();
    }
    pages_.open();
    marks_.open();
    home_.open();
    loginPost_.open();
    installDefaults();
    server_->clearRequests();
}

void FakeSite::installDefaults() {
    servePage("/login", "login.html");
    servePage("/series/(pending|favorites|following|seen)", "series-list.html");
    servePage("/pelis/(pending|favorites|seen)", "pelis-list.html");
    servePage("/search/.*", "search.html");
    servePage("/aportes/capitulo/.*", "episode-links.html");
    servePage("/aportes/peli/.*", "film-links.html");
    servePage("/aportes/ver/.*", "link.html");
    auto marking = [this](const httplib::Request&, httplib::Response& res) {
        marks_.wait();
        // markingStatus_ is read as each post is answered, so setMarkingStatus also changes routes
        // installed earlier.
        res.status = markingStatus_;
        res.set_content(res.status == 200 ? "{\"status\":\"ok\"}" : "{\"status\":\"error\"}", "application/json");
    };
    server_->route("POST", "/set/episode/[^/]*/[^/]*", marking);
    server_->route("POST", "/set/usermedia/[^/]*/[^/]*/[^/]*", marking);
    installAccountPages();
    installCatalogPages();
}

}  // namespace testkit
