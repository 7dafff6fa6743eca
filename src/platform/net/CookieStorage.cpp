#include "platform/net/CookieStorage.h"

#include "platform/net/CookieFile.h"

#include <QDateTime>
#include <QNetworkCookieJar>

namespace net {

// Qt's jar holds the matching rules (domain, path, expiry); this subclass only opens up its list.
class CookieStorage::Store : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::allCookies;
    using QNetworkCookieJar::setAllCookies;
};

CookieStorage::CookieStorage() : store_(std::make_unique<Store>()) {}

CookieStorage::CookieStorage(const std::string& file)
    : store_(std::make_unique<Store>()), file_(std::make_unique<CookieFile>(file)) {
    store_->setAllCookies(file_->load());
}

CookieStorage::~CookieStorage() = default;

CookieStorage& CookieStorage::shared() {
    static CookieStorage storage(CookieFile::defaultPath());
    return storage;
}

void CookieStorage::save() {
    if (file_) file_->save(store_->allCookies());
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
    const bool stored = store_->setCookiesFromUrl(cookies, url);
    // Saved even when nothing was stored: a cookie that comes already expired removes the one
    // it names. The file is written only when the cookies it keeps changed.
    save();
    return stored;
}

bool CookieStorage::deleteCookie(const QNetworkCookie& cookie) {
    std::lock_guard lock(mutex_);
    if (!store_->deleteCookie(cookie)) return false;
    save();
    return true;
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
