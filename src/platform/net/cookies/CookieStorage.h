#pragma once

#include "platform/net/cookies/Fields.h"

#include <QList>
#include <QNetworkCookie>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace net {

class CookieFile;
class CookieJar;

enum class CookieAcceptPolicy { Always, Never };

// The process-wide cookie store shared by every HTTP session and the shared URL session.
// Thread-safe: the shared URL session reads and writes it from its own thread.
//
// It takes a cookie only when its name is a token, its value RFC 6265's cookie-octets (no
// control byte can reach a request's Cookie line), name and value hold at most 4096 bytes
// together and its domain is the answer's host or a domain above it that is no public suffix
// (cookierules). It holds at most CookieJar::kMaxCookiesPerDomain cookies per registrable domain
// and CookieJar::kMaxCookies in all, the oldest going first, and finds a request's cookies
// through an index of domains (CookieJar), so no host can make it large or slow.
//
// A store made on a file keeps across launches only the lasting cookies (Expires or Max-Age) of
// its kept domains, the site's by default (siteDomains()): it loads them as it is made, each
// entry checked as an answer's cookie would be and under a kept domain, and writes the file again
// only when those change. Every other cookie lives in memory only and ends with the process.
//
// The cookies set by answers from the site's own addresses (siteAddress(), for the shared store)
// are the site's own: they go to those addresses alone, whatever domain they name, and no other
// address's answer can replace, remove or push them out. A request to the site carries the
// site's own cookies only. So the site's session, even set for its whole domain, never reaches
// the media API, the notices, the picture hosts or another host of that domain, and nothing
// those hosts set reaches the site (CookieJar).
class CookieStorage {
public:
    // Gives the domains whose cookies a store keeps in its file; asked when it loads and saves.
    using KeptDomains = std::function<std::vector<std::string>()>;
    // Whether an address is one of the site's own: its answers set the site's own cookies, and
    // its requests carry them.
    using SiteAddress = std::function<bool(const QUrl&)>;

    // The process-wide store, on CookieFile::defaultPath() (in the data folder), loaded at its
    // first use.
    static CookieStorage& shared();
    // The site's domains, from the settings: the hosts of the site's address and of its bare
    // address, in lower case.
    static std::vector<std::string> siteDomains();
    // The site's own addresses, named here alone: the site's address and its bare address
    // (settings::siteUrl, settings::siteBareAddress()), the same scheme, host and port (the
    // scheme's own when none is given). Every page of the site and of its login (the login form, its
    // post, the captcha, the marks and votes) lies there.
    static bool isSiteAddress(const QUrl& url);

    CookieAcceptPolicy acceptPolicy() const;
    void setAcceptPolicy(CookieAcceptPolicy policy);

    // Every stored cookie, oldest first, expired ones included until they are next replaced.
    QList<QNetworkCookie> cookies() const;
    // The cookies a request to `url` sends (domain, host-only, path, secure flag and expiry
    // checked), longer paths first: the site's own for one of the site's addresses, the others
    // otherwise.
    QList<QNetworkCookie> cookiesForUrl(const QUrl& url) const;
    // Stores cookies set by an answer from `url`; those the rules refuse for that address are
    // left out. A cookie without a domain is the address's host-only cookie, one without a path
    // gets the address's directory. Nothing is stored under the policy Never. True when at least
    // one was stored.
    bool setCookies(const QList<QNetworkCookie>& cookies, const QUrl& url);
    // The same for an answer to a request sent in the site's cookie session `sessionWhenAsked`
    // (siteSession()): when a new session of the site began since (a sign-in, a login after a
    // lapse, a change of account or a sign-out while the request was on its way), the cookies it
    // sets for the kept domains are left out, so a late answer of a session that ended can
    // neither bring that session back nor replace the new session's cookies.
    bool setCookies(const QList<QNetworkCookie>& cookies, const QUrl& url, std::uint64_t sessionWhenAsked);
    // Removes the cookie with the same name, domain and path. True when one was removed.
    bool deleteCookie(const QNetworkCookie& cookie);
    // Removes every cookie of the kept domains (the site's for the shared store) and the hosts
    // below them, whatever their path, Secure flag or expiry, and every cookie of the site's own
    // (one set for a domain above them too), from memory and from the file at once, and begins a
    // new cookie session of the site (newSiteSession). How many went.
    std::size_t deleteSiteCookies();
    // Begins a new cookie session of the site: no answer to a request sent before sets a cookie
    // of the kept domains from now on. Every new session of the account begins one (sign-in, a
    // login after a lapse, a change of account, sign-out), and so does a login as it posts its
    // form; requests sent from then on (the login's own) set their cookies as usual.
    void newSiteSession();
    // The number of the site's cookie session: a request notes it as it is sent.
    std::uint64_t siteSession() const;

    // Another instance of the app keeps the file: this store never writes it.
    bool fileHeldElsewhere() const;

    // The cookies that the Set-Cookie fields of `headers` set for an answer from `url`, with
    // domain and path defaulted from the address; in header order.
    static QList<QNetworkCookie> cookiesFromHeaders(const Fields& headers, const QUrl& url);
    // A cookie's property dictionary ("Name", "Value", "Domain", "Path", "Version", and
    // "Expires", "Secure", "HttpOnly" when they apply).
    static nlohmann::json properties(const QNetworkCookie& cookie);

    // A store in memory only (a private exchange's own cookies).
    CookieStorage();
    // A store kept in `file` (an empty path keeps nothing) for the site's domains, loaded from it
    // now; the site's own addresses are isSiteAddress's.
    explicit CookieStorage(const std::string& file);
    // The same for the domains `kept` gives; the site's own addresses are `site`'s, or, without
    // it, every address whose host is a kept domain or lies below one. What the file holds is
    // the site's own.
    CookieStorage(const std::string& file, KeptDomains kept, SiteAddress site = {});
    ~CookieStorage();
    CookieStorage(const CookieStorage&) = delete;
    CookieStorage& operator=(const CookieStorage&) = delete;

private:
    // Under `mutex_`: reads the kept domains again.
    void refreshKept();
    // A lasting cookie of a kept domain: the file holds these.
    bool isKept(const QNetworkCookie& cookie) const;
    // A cookie of a kept domain, lasting or not: the last to go when the store is full.
    bool isKeptDomain(const QNetworkCookie& cookie) const;
    // Writes the kept cookies to the file when they changed since the last write.
    void saveIfChanged();
    // Writes the kept cookies to the file (only what changed is ever asked for: the file holds
    // the kept domains' lasting cookies alone, so a write costs no more than they take).
    void writeKept();
    // Under `mutex_`: stores what the rules accept of `cookies`, the kept domains' only when
    // `keptToo`.
    bool insertAccepted(const QList<QNetworkCookie>& cookies, const QUrl& url, bool keptToo);

    mutable std::mutex mutex_;
    std::unique_ptr<CookieJar> jar_;
    std::unique_ptr<CookieFile> file_;  // null for a store in memory only
    KeptDomains keptDomains_;
    SiteAddress siteAddress_;
    std::vector<std::string> kept_;  // keptDomains_'s last answer
    CookieAcceptPolicy policy_ = CookieAcceptPolicy::Always;
    std::uint64_t siteSession_ = 0;
};

}  // namespace net
