#include "site/ServedPage.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/html/HtmlDocument.h"
#include "platform/net/http/HttpResponse.h"
#include "site/PageDefinition.h"
#include "site/SessionLapse.h"

#include <QString>
#include <QUrl>

#include <string>

namespace site {

namespace {

// The page asked when it has its container; otherwise the login form or another page.
ServedPage servedBy(const HtmlNode& page, const char* container) {
    if (page.selectFirst(container)) return ServedPage::asked;
    return isLoginForm(page) ? ServedPage::loginForm : ServedPage::other;
}

// An address's path as the site names a page: decoded, without trailing slashes.
QString pagePath(const std::string& address) {
    QString path = QUrl(QString::fromStdString(address)).path(QUrl::FullyDecoded);
    while (path.endsWith(QLatin1Char('/'))) path.chop(1);
    return path;
}

// Whether the answer ended at the path it asked for. An answer that names no final address
// was not redirected.
bool endsWhereAsked(const net::HttpResponse& answer) {
    if (answer.url.empty() || answer.url == answer.requestUrl) return true;
    return pagePath(answer.url) == pagePath(answer.requestUrl);
}

}  // namespace

bool showsSignedOutMenu(const HtmlNode& page, const std::string& pageAddress) {
    const QUrl login(QString::fromStdString(PageDefinition::shared().login));
    const QString loginPath = pagePath(PageDefinition::shared().login);
    if (!login.isValid() || loginPath.isEmpty()) return false;
    // Links are read as the browser reads them, against the page's own address: "?page=2" is
    // the page's next page, "login" a page beside it.
    const QUrl base(QString::fromStdString(pageAddress));
    if (!base.isValid()) return false;
    // A page holds hundreds of links and few can lead to the login page: only a link whose text
    // holds the login path's last segment, escapes characters ('%') or has no path of its own
    // (it starts with '?' and keeps the page's path, which may be the login page's) is resolved.
    const std::string lastSegment = loginPath.mid(loginPath.lastIndexOf(QLatin1Char('/')) + 1).toStdString();
    // Every "a" found by walking the tree, its href read here: cheaper than the XPath query
    // that "a[href]" takes.
    for (const auto& anchor : page.selectAll("a")) {
        const std::string href = anchor.attr("href", "");
        // A link within the page ("#", "#top") goes nowhere.
        if (href.empty() || href[0] == '#') continue;
        if (href[0] != '?' && href.find('%') == std::string::npos && href.find(lastSegment) == std::string::npos)
            continue;
        const QUrl target = base.resolved(QUrl(QString::fromStdString(href)));
        if (target.host() != login.host() || target.port() != login.port()) continue;
        QString path = target.path(QUrl::FullyDecoded);
        while (path.endsWith(QLatin1Char('/'))) path.chop(1);
        if (path == loginPath) return true;
    }
    return false;
}

bool isLoginForm(const HtmlNode& page) {
    const std::string password = "input[name='" + PageDefinition::shared().passwordSelectorName + "']";
    return page.selectFirst(password).has_value();
}

ServedPage servedTitlesPage(const net::HttpResponse& answer, const HtmlNode& page, TitleItems items) {
    if (!endsWhereAsked(answer)) return isLoginForm(page) ? ServedPage::loginForm : ServedPage::other;
    if (items.found == 0) return servedBy(page, ".media-list");
    if (items.readable == 0) {
        console::line("none of the " + std::to_string(items.found) + " titles of " + answer.requestUrl +
                      " can be read: the page is not taken");
        return ServedPage::other;
    }
    if (items.readable < items.found) {
        console::line(std::to_string(items.found - items.readable) + " of the " + std::to_string(items.found) +
                      " titles of " + answer.requestUrl + " cannot be read and are left out");
    }
    return ServedPage::asked;
}

ServedPage servedListPage(const net::HttpResponse& answer, const HtmlNode& page, TitleItems items) {
    if (!endsWhereAsked(answer)) return isLoginForm(page) ? ServedPage::loginForm : ServedPage::other;
    // A list page served to a visitor (its menu offers the sign-in) holds nobody's lists: what
    // it lacks says nothing of the account's, and the session it was asked in has lapsed.
    if (showsSignedOutMenu(page, answer.url.empty() ? answer.requestUrl : answer.url)) return ServedPage::loginForm;
    if (items.found == 0) return servedBy(page, ".media-list");
    if (items.readable < items.found) {
        console::line(std::to_string(items.found - items.readable) + " of the " + std::to_string(items.found) +
                      " titles of " + answer.requestUrl + " cannot be read: the list is not taken");
        return ServedPage::other;
    }
    return ServedPage::asked;
}

ServedPage servedLinksPage(const HtmlNode& page) { return servedBy(page, "#online"); }

void noteServedInstead(ServedPage served, SessionNumber asked) {
    // After a sign-out the login form is what a visitor gets: nothing has lapsed.
    if (served == ServedPage::loginForm && UserDefaults::standard().boolean("logged")) reportSessionLapse(asked);
}

}  // namespace site
