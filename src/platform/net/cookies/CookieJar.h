#pragma once

#include <QList>
#include <QNetworkCookie>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace net {

// The cookies of one store, indexed so that no answer or request costs more than the cookies it
// concerns: by domain (a request looks up its host and the domains above it), by age (the oldest
// go first when a bound is reached) and by registrable domain (each has its own bound). Not
// thread-safe: CookieStorage holds it under its lock.
//
// A cookie is one per domain, path and name (RFC 6265): setting it again replaces it and makes it
// the newest. A host-only cookie (an answer's cookie without Domain) goes to its host alone; a
// domain cookie (".site.example") to the domain and every host below it. The cookies handed out
// say which is which as Qt does: a host-only cookie's domain is the bare host, a domain cookie's
// has a leading dot.
//
// Each cookie is the site's own (set by an answer from the site's own address) or not, and the
// two never mix: a request gets the cookies of its own kind only (matching), and a cookie of one
// kind never replaces or removes one of the other, whatever its domain, path and name. So a
// cookie that the site sets for its whole domain goes to the site alone, and one that another
// host of that domain sets never reaches the site.
class CookieJar {
public:
    // As browsers bound theirs: per registrable domain and in all.
    static constexpr std::size_t kMaxCookiesPerDomain = 180;
    static constexpr std::size_t kMaxCookies = 3000;

    CookieJar() = default;
    CookieJar(const CookieJar&) = delete;
    CookieJar& operator=(const CookieJar&) = delete;

    // Stores `cookie`, whose domain (lower case; a leading dot for a domain cookie) and path are
    // set and which passed cookierules; one already expired removes the cookie it names instead.
    // True when it was stored. `sitesOwn`: the site's own cookie. The oldest cookie of its
    // registrable domain goes when that passes its bound (the site's own only when there is no
    // other: another host's cookies, however many and whatever domain they name, count against
    // that host), then the oldest unprotected one of the store when the store passes its own.
    bool insert(const QNetworkCookie& cookie, bool sitesOwn = false);
    // Removes the cookies of that domain, path and name (the site's own and the other). True
    // when there was one.
    bool remove(const QNetworkCookie& cookie);
    // Removes every cookie of the site's own. How many went.
    std::size_t removeSitesOwn();
    // Removes every cookie whose domain is `domain` or lies below it, whatever its path, flags
    // or expiry. How many went.
    std::size_t removeDomain(std::string_view domain);

    // The unexpired cookies a request to `host` and `path` sends, over a secure connection or not:
    // longer paths first, then older first; the site's own ones for a request to the site
    // (`toSite`), the others otherwise.
    QList<QNetworkCookie> matching(std::string_view host, std::string_view path, bool secure, bool toSite = false) const;
    // The site's own cookies whose domain is one of `domains` or lies below one, oldest first,
    // each once.
    QList<QNetworkCookie> underDomains(const std::vector<std::string>& domains) const;
    // Every cookie, expired ones included until they are replaced or pushed out, oldest first.
    QList<QNetworkCookie> all() const;
    std::size_t size() const { return entries_.size(); }

    // The site's own cookies and those this predicate holds for (the site's domains') are the
    // last to go when the store passes its bound in all: only their own domain's bound pushes
    // them out, so no other host's cookies can.
    void protect(std::function<bool(const QNetworkCookie&)> predicate) { protected_ = std::move(predicate); }
    // The site's own cookies this predicate holds for are watched: `watchedChanged()` says
    // whether one was added, replaced or removed since `clearWatchedChanged()`.
    void watch(std::function<bool(const QNetworkCookie&)> predicate) { watched_ = std::move(predicate); }
    bool watchedChanged() const { return watchedChanged_; }
    void clearWatchedChanged() { watchedChanged_ = false; }

private:
    // The domain reversed ("elpmaxe.etis" for "site.example"), so a domain and the hosts below it
    // are one range of keys.
    struct Key {
        std::string reversedDomain;
        std::string path;
        std::string name;
        bool sitesOwn = false;
        auto operator<=>(const Key&) const = default;
    };
    struct Entry;
    using Entries = std::map<Key, Entry>;
    struct Entry {
        QNetworkCookie cookie;
        bool hostOnly = false;
        std::uint64_t age = 0;  // when it was set: higher is newer
        std::string group;      // its registrable domain
        bool sitesOwn = false;  // the site's own: the last of its group to go
    };

    static Key keyOf(const QNetworkCookie& cookie, bool sitesOwn);
    void erase(Entries::iterator entry);
    void noteWatched(const QNetworkCookie& cookie, bool sitesOwn);

    Entries entries_;
    std::map<std::uint64_t, Entries::iterator> byAge_;
    std::unordered_map<std::string, std::map<std::uint64_t, Entries::iterator>> byGroup_;
    std::uint64_t nextAge_ = 0;
    std::function<bool(const QNetworkCookie&)> protected_;
    std::function<bool(const QNetworkCookie&)> watched_;
    bool watchedChanged_ = false;
};

}  // namespace net
