// The site's sign-in: the session check (home page, version gate, login page, captcha image)
// and the login post. Nothing here writes the password, the captcha answer, the form token or
// a cookie to the console.
#include "site/Scrapper.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"
#include "platform/html/HtmlDocument.h"
#include "platform/net/cookies/CookieStorage.h"
#include "platform/net/http/HttpSession.h"
#include "platform/net/pictures/PictureQueue.h"
#include "site/Account.h"
#include "site/AccountWipe.h"
#include "site/PageDefinition.h"
#include "site/ServedPage.h"
#include "site/SignIn.h"
#include "site/SiteReach.h"
#include "site/SiteRequest.h"

#include <utility>

namespace signin {

std::string updateMessage() {
    return "Por favor actualice a la ultima versión disponible desde " + settings::downloadPageUrl.value();
}

std::string versionGateAddress() {
    std::string host = settings::versionGateUrl.value();
    while (!host.empty() && host.back() == '/') host.pop_back();
    return host + "/pelundra_version_enabled/1";
}

}  // namespace signin

namespace {

constexpr const char* kSignedInTitle = "Inicio";

using SessionCompletion = Scrapper::SessionCompletion;

void fail(const SessionCompletion& completion) {
    completion(std::string(signin::failureMessage), std::nullopt, false);
}

void loadCaptcha(const std::string& address, const SessionCompletion& completion) {
    // The same session, so the captcha belongs to the session's cookies.
    net::HttpRequest request = net::HttpRequest::get(address);
    request.deadline = net::kImageDeadline;
    net::HttpSession::defaultSession().request(std::move(request), [completion](const net::HttpResponse& answer) {
        if (!site::isAccepted(answer)) {
            fail(completion);
            return;
        }
        saveCookies(answer);
        // Decoded on the picture queue, within the picture bounds: however long a picture takes
        // to decode, the window goes on.
        QByteArray bytes(answer.body.data(), static_cast<qsizetype>(answer.body.size()));
        net::decodePictureLater(std::move(bytes), [completion](net::BoundedPicture captcha) {
            if (captcha.image.isNull()) {
                fail(completion);
                return;
            }
            completion(std::nullopt, std::move(captcha.image), false);
        });
    });
}

void loadLoginPage(Scrapper& scrapper, const SessionCompletion& completion) {
    const std::string address = PageDefinition::shared().login;
    net::HttpSession::defaultSession().get(address, [&scrapper, address, completion](const net::HttpResponse& page) {
        console::debug(std::string("login page: cookies handled by the session: ") +
                      (net::HttpSession::defaultSession().configuration().sendCookies ? "yes" : "no"));
        if (!site::isAccepted(page)) {
            console::line("login page failed with status " +
                          (page.hasResponse() ? std::to_string(page.status) : std::string("(none)")) + ": " + address);
            fail(completion);
            return;
        }
        auto document = site::parsePage(page);
        if (!document) {
            fail(completion);
            return;
        }
        saveCookies(page);
        auto tokenField = document->selectFirst("input[name='_token']");
        scrapper.loginToken = tokenField ? tokenField->attr("value", std::string()) : std::string();

        auto captcha = document->selectFirst(PageDefinition::shared().captchaSelector);
        if (!captcha) {
            fail(completion);
            return;
        }
        auto source = captcha->attr("src");
        console::debug("CAPTCHA: " + source.value_or("(no src)"));
        if (!source) {
            fail(completion);
            return;
        }
        loadCaptcha(*source, completion);
    });
}

void readHomePage(Scrapper& scrapper, const net::HttpResponse& home, const SessionCompletion& completion) {
    if (!site::isAccepted(home)) {
        fail(completion);
        return;
    }
    if (auto document = site::parsePage(home)) {
        saveCookies(home);
        if (document->title() == kSignedInTitle) {
            auto meta = document->selectFirst("meta[name='_token']");
            scrapper.loginToken = meta ? meta->attr("content", std::string()) : std::string();
            completion(std::nullopt, std::nullopt, true);
            return;
        }
    }
    loadLoginPage(scrapper, completion);
}

}  // namespace

void Scrapper::checkSession(SessionCompletion completion) {
    auto& session = net::HttpSession::defaultSession();
    session.get(PageDefinition::shared().baseURL, [this, completion = std::move(completion)](
                                                      const net::HttpResponse& home) {
        site::noteSiteAnswer(home);
        // The gate is asked once the home page has answered, whatever it answered, and its
        // verdict comes first.
        // The gate is no page of the site: it gets none of the site's cookies.
        net::HttpSession::cookieless().get(
            signin::versionGateAddress(), [this, home, completion](const net::HttpResponse& gate) {
                if (gate.hasResponse() && gate.text() == signin::versionGateClosed) {
                    completion(signin::updateMessage(), std::nullopt, false);
                    return;
                }
                readHomePage(*this, home, completion);
            });
    });
}

void Scrapper::verifySession(std::function<void(SessionState)> completion) {
    net::HttpSession::defaultSession().get(
        PageDefinition::shared().baseURL, [completion = std::move(completion)](const net::HttpResponse& home) {
            if (!site::isAccepted(home)) return completion(SessionState::unknown);
            auto document = site::parsePage(home);
            if (!document) return completion(SessionState::unknown);
            saveCookies(home);
            if (document->title() == kSignedInTitle) return completion(SessionState::signedIn);
            // Only the login form says the session is gone; a maintenance or rate-limit notice
            // (or any other page) says nothing about it.
            completion(site::isLoginForm(*document) ? SessionState::signedOut : SessionState::unknown);
        });
}

void Scrapper::login(const std::string& user, const std::string& password, const std::string& captcha,
                     LoginCompletion completion, std::function<bool()> wanted) {
    if (!wanted) wanted = [] { return true; };
    const PageDefinition& pages = PageDefinition::shared();
    net::HttpRequest request = net::HttpRequest::post(pages.login, {
                                                                       {pages.userSelectorName, user},
                                                                       {pages.passwordSelectorName, password},
                                                                       {pages.captchaSelectorName, captcha},
                                                                       {"_token", loginToken},
                                                                   });
    request.headers = {
        {"X-CSRF-TOKEN", loginToken},
        {"X-Requested-With", "XMLHttpRequest"},
        {"Referer", pages.baseURL},
    };
    // The login begins a new session of the site: an answer asked before it (a page of a lapsed
    // session) sets no cookie of the site over the one this post brings.
    net::CookieStorage::shared().newSiteSession();
    // The field names only: their values are the user's secrets.
    std::string fields;
    for (const auto& [name, value] : request.parameters) fields += (fields.empty() ? "" : ", ") + name;
    console::debug("login: posting " + fields + " to " + pages.login);

    net::HttpSession::defaultSession().request(
        std::move(request), [this, user, completion = std::move(completion), wanted](const net::HttpResponse& answer) {
            if (!wanted()) return;
            if (!site::isAccepted(answer)) {
                completion(std::string(signin::failureMessage));
                return;
            }
            // The site's answer does not say whether it took the credentials: the home page does.
            checkSession([this, user, answer, completion, wanted](std::optional<std::string> message,
                                                                  std::optional<QImage>, bool logged) {
                if (!wanted()) return;
                if (logged) {
                    // The post's cookies first: the account's new session (below) takes no
                    // cookie from an answer asked before it.
                    saveCookies(answer);
                    // A new session of this account, or another account in place of the one
                    // remembered: the account decides what of the earlier one stays.
                    site::Account::shared().signedIn(user);
                    // Nothing of an earlier account may be read by this one: the sign-in ends
                    // once the store holds nothing of it.
                    site::AccountWipe::shared().whenDone([completion, wanted] {
                        if (wanted()) completion(std::nullopt);
                    });
                    return;
                }
                // A closed gate or a failed re-check keeps its own text; a fresh login page
                // means the site refused the credentials or the captcha.
                completion(message ? std::move(message) : std::optional<std::string>(signin::wrongCredentialsMessage));
            });
        });
}
