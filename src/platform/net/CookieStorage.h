#pragma once

#include "platform/net/HttpRequest.h"

#include <QList>
#include <QNetworkCookie>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <memory>
#include <mutex>
#include <string>

namespace net {

class CookieFile;

enum class CookieAcceptPolicy { Always, Never };

// The process-wide cookie store shared by every HTTP session and the shared URL session.
// Thread-safe: the shared URL session reads and writes it from its own thread.
//
// A store made on a file keeps the cookies that carry an expiry (Expires or Max-Age) across
// launches (CookieFile): it loads the file's unexpired cookies as it is made and writes the file
// again whenever its cookies change. Session cookies live in memory only and end with the process.
class CookieStorage {
public:
    // The process-wide store, on CookieFile::defaultPath() (in the data folder), loaded at its
    // first use.
    static CookieStorage& shared();

    CookieAcceptPolicy acceptPolicy() const;
    void setAcceptPolicy(CookieAcceptPolicy policy);

    // Every stored cookie, expired ones included until they are next replaced.
    QList<QNetworkCookie> cookies() const;
    // The cookies a request to `url` sends (domain, path, secure flag and expiry checked).
    QList<QNetworkCookie> cookiesForUrl(const QUrl& url) const;
    // Stores cookies set by an answer from `url` (invalid ones for that address are refused).
    // Nothing is stored under the policy Never. True when at least one was stored.
    bool setCookies(const QList<QNetworkCookie>& cookies, const QUrl& url);
    // Removes the cookie with the same name, domain and path. True when one was removed.
    bool deleteCookie(const QNetworkCookie& cookie);

    // The cookies that the Set-Cookie fields of `headers` set for an answer from `url`, with
    // domain and path defaulted from the address; in header order.
    static QList<QNetworkCookie> cookiesFromHeaders(const Fields& headers, const QUrl& url);
    // A cookie's property dictionary ("Name", "Value", "Domain", "Path", "Version", and
    // "Expires", "Secure", "HttpOnly" when they apply).
    static nlohmann::json properties(const QNetworkCookie& cookie);

    // A store in memory only (a private exchange's own cookies).
    CookieStorage();
    // A store kept in `file` (an empty path keeps nothing), loaded from it now.
    explicit CookieStorage(const std::string& file);
    ~CookieStorage();
    CookieStorage(const CookieStorage&) = delete;
    CookieStorage& operator=(const CookieStorage&) = delete;

private:
    class Store;
    // Writes the store's cookies to its file, if it has one; under `mutex_`.
    void save();

    mutable std::mutex mutex_;
    std::unique_ptr<Store> store_;
    std::unique_ptr<CookieFile> file_;  // null for a store in memory only
    CookieAcceptPolicy policy_ = CookieAcceptPolicy::Always;
};

}  // namespace net
