#include "platform/net/CookieStorage.h"

#include <QDateTime>
#include <QNetworkCookieJar>

namespace net {

// Qt's jar holds the matching rules (domain, path, expiry); this subclass only opens up its list.
class CookieStorage::Store : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::allCookies;
};

CookieStorage::CookieStorage() : store_(std::make_unique<Store>()) {}
CookieStorage::~CookieStorage() = default;

CookieStorage& CookieStorage::shared() {
    static CookieStorage storage;
    return storage;
}

CookieAcceptPolicy CookieStorage::acceptPolicy() const {
    std::lock_guard lock(mutex_);
    return policy_;
}

void CookieStorage::setAcceptPolicy(CookieAcceptPolicy policy) {
    std::lock_guard lock(mutex_);
    policy_ = policy;
}

QList<QNetworkCookie> CookieStorage::cookies() const {
    std::lock_guard lock(mutex_);
    return store_->allCookies();
}

QList<QNetworkCookie> CookieStorage::cookiesForUrl(const QUrl& url) const {
    std::lock_guard lock(mutex_);
    return store_->cookiesForUrl(url);
}

bool CookieStorage::setCookies(const QList<QNetworkCookie>& cookies, const QUrl& url) {
    std::lock_guard lock(mutex_);
    if (policy_ == CookieAcceptPolicy::Never) return false;
    return store_->setCookiesFromUrl(cookies, url);
}

bool CookieStorage::deleteCookie(const QNetworkCookie& cookie) {
    std::lock_guard lock(mutex_);
    return store_->deleteCookie(cookie);
}

QList<QNetworkCookie> CookieStorage::cookiesFromHeaders(const Fields& headers, const QUrl& url) {
    QList<QNetworkCookie> out;
    for (const auto& [name, value] : headers) {
        if (QString::fromStdString(name).compare(QStringLiteral("Set-Cookie"), Qt::CaseInsensitive) != 0) continue;
        // Repeated Set-Cookie fields arrive joined by line feeds; parseCookies splits them.
        for (QNetworkCookie cookie : QNetworkCookie::parseCookies(QByteArray::fromStdString(value))) {
            if (cookie.path().isEmpty()) {
                // The default path is the address's directory, without its trailing "/".
                QString path = url.path();
                qsizetype slash = path.lastIndexOf('/');
                cookie.setPath(slash <= 0 ? QStringLiteral("/") : path.left(slash));
            }
            cookie.normalize(url);
            out.append(cookie);
        }
    }
    return out;
}

nlohmann::json CookieStorage::properties(const QNetworkCookie& cookie) {
    nlohmann::json out = {
        {"Name", cookie.name().toStdString()},
        {"Value", cookie.value().toStdString()},
        {"Domain", cookie.domain().toStdString()},
        {"Path", cookie.path().toStdString()},
        {"Version", "0"},
    };
    if (!cookie.isSessionCookie()) {
        out["Expires"] = cookie.expirationDate().toUTC().toString(Qt::ISODate).toStdString();
    }
    if (cookie.isSecure()) out["Secure"] = "TRUE";
    if (cookie.isHttpOnly()) out["HttpOnly"] = "TRUE";
    return out;
}

}  // namespace net
