// The fake site's sign-in pages (home page, captcha image, login post) and catalogue pages.
#include "FakeSite.h"

#include "FakePictures.h"
#include "platform/foundation/Settings.h"

#include <QColor>
#include <QImage>

#include <algorithm>

namespace testkit {

namespace {

constexpr const char* kHtml = "text/html; charset=utf-8";
constexpr const char* kAuthCookie = "trevanto_auth";
constexpr int kAuthCookieSeconds = 30 * 24 * 60 * 60;

void setPageCookies(httplib::Response& res) {
    res.set_header("Set-Cookie", "trevanto_session=s3ss10n; Path=/; HttpOnly");
    res.set_header("Set-Cookie", "XSRF-TOKEN=x5rf; Path=/");
}

// The value of cookie `name` in the request's Cookie header, empty when absent.
std::string cookieValue(const httplib::Request& req, const std::string& name) {
    for (auto [it, end] = req.headers.equal_range("Cookie"); it != end; ++it) {
        const std::string& header = it->second;
        size_t at = 0;
        while (at < header.size()) {
            size_t stop = header.find(';', at);
            if (stop == std::string::npos) stop = header.size();
            std::string pair = header.substr(at, stop - at);
            pair.erase(0, pair.find_first_not_of(' '));
            if (pair.rfind(name + "=", 0) == 0) return pair.substr(name.size() + 1);
            at = stop + 1;
        }
    }
    return {};
}

std::string formValue(const httplib::Request& req, const std::string& name) {
    return req.has_param(name) ? req.get_param_value(name) : std::string();
}

}  // namespace

std::string FakeSite::captchaPng() {
    static const std::string bytes = [] {
        QImage image(60, 20, QImage::Format_RGB32);
        image.fill(QColor(240, 240, 240));
        for (int x = 0; x < image.width(); x += 3) image.setPixelColor(x, x % image.height(), QColor(20, 20, 20));
        return pngBytes(image);
    }();
    return bytes;
}

std::string FakeSite::accountOf(const httplib::Request& req) const {
    const std::string session = cookieValue(req, kAuthCookie);
    std::lock_guard lock(sessionsMutex_);
    for (const auto& [cookie, account] : sessions_)
        if (!session.empty() && cookie == session) return account;
    return {};
}

bool FakeSite::signedIn(const httplib::Request& req) const {
    if (forceSignedIn_) return true;
    return !accountOf(req).empty();
}

void FakeSite::installAccountPages() {
    const std::string guestHome = page("home.html");
    const std::string signedInHome = page("home-signed-in.html");
    server_->route("GET", "/", [this, guestHome, signedInHome](const httplib::Request& req, httplib::Response& res) {
        home_.wait();
        setPageCookies(res);
        res.set_content(signedIn(req) ? signedInHome : guestHome, kHtml);
    });

    captchaPng();  // made once, on the test's thread
    server_->route("GET", "/captcha/default", [](const httplib::Request&, httplib::Response& res) {
        setPageCookies(res);
        res.set_content(captchaPng(), "image/png");
    });

    server_->route("POST", "/login", [this](const httplib::Request& req, httplib::Response& res) {
        loginPost_.wait();
        res.status = loginPostStatus_;
        if (res.status != 200) {
            res.set_content("error", "text/plain");
            return;
        }
        const std::string user = formValue(req, "email");
        const std::string password = formValue(req, "password");
        const bool account = (user == userName && password == userPassword) ||
                             (user == otherUserName && password == otherUserPassword) ||
                             (user == settings::guestUser.value() && password == settings::guestPassword.value());
        const bool token = formValue(req, "_token") == loginPageToken &&
                           req.get_header_value("X-CSRF-TOKEN") == loginPageToken;
        const bool captcha = formValue(req, "captcha") == captchaText;
        setPageCookies(res);
        if (account && token && captcha) {
            std::string session;
            {
                std::lock_guard lock(sessionsMutex_);
                session = "sesion-" + std::to_string(sessions_.size() + 1);
                sessions_.emplace_back(session, user);
            }
            // Kept by the client across launches, as a site keeps its signed-in users.
            res.set_header("Set-Cookie", std::string(kAuthCookie) + "=" + session + "; Path=/; Max-Age=" +
                                             std::to_string(kAuthCookieSeconds) + "; HttpOnly");
            res.set_content("{\"redirect\":\"/\"}", "application/json");
        } else {
            res.set_content("{\"errors\":{\"email\":[\"Estas credenciales no coinciden.\"]}}", "application/json");
        }
    });
}

void FakeSite::installCatalogPages() {
    servePage("/pelis/(index|top|all)/-?[0-9]+", "catalog-pelis.html");
    servePage("/series/(index|top|all)/-?[0-9]+", "catalog-series.html");
}

}  // namespace testkit
