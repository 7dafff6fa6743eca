#include "site/SiteRequest.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/json/JsonText.h"
#include "platform/net/cookies/CookieStorage.h"
#include "platform/net/http/HttpSession.h"
#include "platform/net/http/UrlEncoding.h"
#include "platform/net/http/Utf8.h"
#include "site/PageDefinition.h"
#include "site/Scrapper.h"
#include "site/SiteReach.h"

#include <QUrl>

#include <map>
#include <vector>

namespace site {

void getPage(const std::string& url, PageCompletion completion) {
    Scrapper::shared();  // the cookie handling of the default session
    net::HttpSession::defaultSession().get(url, [completion = std::move(completion)](const net::HttpResponse& answer) {
        noteSiteAnswer(answer);
        if (completion) completion(answer);
    });
}

net::HttpResponse refusedAnswer(std::string error) {
    net::HttpResponse answer;
    answer.error = std::move(error);
    return answer;
}

bool isAccepted(const net::HttpResponse& answer) { return answer.hasResponse() && answer.status == 200; }

std::optional<HtmlDocument> parsePage(const net::HttpResponse& answer) {
    // A body declared and checked as UTF-8 is what text() would give: parsed in place, uncopied.
    const std::string charset = answer.charset();
    if ((charset == "utf-8" || charset == "utf8") && net::isValidUtf8(answer.body)) return HtmlDocument::parse(answer.body);
    return HtmlDocument::parse(answer.text());
}

bool isSiteAddress(const std::string& address) {
    auto target = net::parseUrl(address);
    auto site = net::parseUrl(PageDefinition::shared().baseURL);
    if (!target || !site) return false;
    auto portOf = [](const QUrl& url) { return url.port(url.scheme() == "https" ? 443 : 80); };
    return target->scheme() == site->scheme() && target->host() == site->host() && portOf(*target) == portOf(*site);
}

std::string siteHost() {
    QUrl base(QString::fromStdString(PageDefinition::shared().baseURL));
    std::string host = base.host().toStdString();
    if (base.port() != -1) host.append(":").append(std::to_string(base.port()));
    return host;
}

}  // namespace site

void saveCookies(const net::HttpResponse& answer) {
    if (!answer.hasResponse()) return;
    // An answer asked before a new session of the site (a sign-in, a sign-out) belongs to the
    // session that ended: none of its cookies are the account's now.
    if (answer.siteSession != net::CookieStorage::shared().siteSession()) return;
    // The fields are those of the last hop's answer: from an address the site redirected to
    // on another host they are that host's, already stored under it as every hop's cookies
    // are, and none of them is the site's session.
    if (!answer.url.empty() && !net::CookieStorage::isSiteAddress(QUrl(QString::fromStdString(answer.url)))) return;
    QUrl address(QString::fromStdString(answer.requestUrl));
    const auto cookies = net::CookieStorage::cookiesFromHeaders(answer.headers, address);

    std::vector<std::map<std::string, std::string>> saved;
    saved.reserve(static_cast<std::size_t>(cookies.size()));
    for (const auto& cookie : cookies) {
        std::map<std::string, std::string> properties;
        const auto json = net::CookieStorage::properties(cookie);
        // The cookie store keeps a cookie's bytes as the server sent them, and sends them back
        // so; the defaults hold JSON, which holds UTF-8 text only, so a cookie with other bytes
        // (a Latin-1 value) is left out of this copy.
        if (!jsonText(json)) {
            console::line("a cookie from " + address.host().toStdString() +
                          " is left out of the saved cookies: its text is not UTF-8");
            continue;
        }
        for (auto item = json.begin(); item != json.end(); ++item) {
            properties[item.key()] = item.value().is_string() ? item.value().get<std::string>() : item.value().dump();
        }
        saved.push_back(std::move(properties));
    }
    UserDefaults::standard().set("savedCookies", saved);
    net::CookieStorage::shared().setCookies(cookies, address, answer.siteSession);
}
