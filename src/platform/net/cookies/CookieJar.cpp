/*
 * Keeps every cookie in one map and two indexes that point into it: `entries_` is keyed by
 * reversed domain, path, name and kind, `byAge_` orders all entries by a rising counter, and
 * `byGroup_` orders each registrable domain's entries the same way. `insert` adds to all three and
 * then trims the group and the store. `erase` is the one way out, so every removal updates all
 * three and reports to the watch flag. Lookups seek to a reversed domain with `lower_bound` and
 * walk forward, since a domain and the hosts below it sort as one run of keys.
 */
#include "platform/net/cookies/CookieJar.h"

#include "platform/net/cookies/CookieRules.h"

#include <QDateTime>

#include <algorithm>
#include <vector>

namespace net {

namespace {

std::string reversed(std::string_view text) { return std::string(text.rbegin(), text.rend()); }

// Lower case and without the dot, so a host-only and a domain cookie with the same domain, path
// and name get equal keys and replace each other; `hostOnly` is kept in the entry, not the key.
std::string bareDomain(const QNetworkCookie& cookie) {
    std::string domain = cookierules::lowered(cookie.domain().toStdString());
    if (!domain.empty() && domain.front() == '.') domain.erase(0, 1);
    return domain;
}

bool hasExpired(const QNetworkCookie& cookie, const QDateTime& now) {
    // A lasting cookie whose expiry equals `now` counts as expired; a session cookie never does.
    return !cookie.isSessionCookie() && cookie.expirationDate() <= now;
}

}  // namespace

CookieJar::Key CookieJar::keyOf(const QNetworkCookie& cookie, bool sitesOwn) {
    return Key{reversed(bareDomain(cookie)), cookie.path().toStdString(), cookie.name().toStdString(), sitesOwn};
}

void CookieJar::noteWatched(const QNetworkCookie& cookie, bool sitesOwn) {
    // Latches: once set, the predicate is not asked again until the flag is cleared.
    if (!watchedChanged_ && sitesOwn && watched_ && watched_(cookie)) watchedChanged_ = true;
}

void CookieJar::erase(Entries::iterator entry) {
    // Runs before `entries_.erase`, which destroys the entry these lines read; an emptied group is
    // dropped so `byGroup_` keeps no empty maps.
    noteWatched(entry->second.cookie, entry->second.sitesOwn);
    byAge_.erase(entry->second.age);
    if (auto group = byGroup_.find(entry->second.group); group != byGroup_.end()) {
        group->second.erase(entry->second.age);
        if (group->second.empty()) byGroup_.erase(group);
    }
    entries_.erase(entry);
}

bool CookieJar::insert(const QNetworkCookie& cookie, bool sitesOwn) {
    Key key = keyOf(cookie, sitesOwn);
    // The old cookie goes even when the new one has expired, which makes an expired cookie a
    // delete; a replacement gets a fresh age and becomes the newest.
    if (auto found = entries_.find(key); found != entries_.end()) erase(found);
    if (hasExpired(cookie, QDateTime::currentDateTimeUtc())) return false;

    Entry entry;
    entry.cookie = cookie;
    entry.hostOnly = !cookie.domain().startsWith(QLatin1Char('.'));
    entry.age = nextAge_++;
    entry.group = cookierules::registrableDomain(bareDomain(cookie));
    entry.sitesOwn = sitesOwn;
    // Copied before `entry` is moved into the map.
    const std::uint64_t age = entry.age;
    const std::string group = entry.group;
    const auto stored = entries_.emplace(std::move(key), std::move(entry)).first;
    byAge_.emplace(age, stored);
    auto& sameGroup = byGroup_[group];
    sameGroup.emplace(age, stored);
    noteWatched(cookie, sitesOwn);

    bool kept = true;
    // Picks the oldest cookie that is not the site's own, else the oldest of all. With 180 of the
    // site's own cookies stored, another host's new cookie is the only candidate, so it is erased
    // at once and `insert` returns false.
    if (sameGroup.size() > kMaxCookiesPerDomain) {
        // The group holds at most the bound plus this one: the scan passes at most that many.
        auto oldest = std::find_if(sameGroup.begin(), sameGroup.end(),
                                   [](const auto& candidate) { return !candidate.second->second.sitesOwn; });
        if (oldest == sameGroup.end()) oldest = sameGroup.begin();
        kept = oldest->second != stored;
        erase(oldest->second);
    }
    if (!kept) return false;
    if (entries_.size() > kMaxCookies) {
        // Protected cookies are held by their own domains' bounds, so this passes at most those.
        auto oldest = byAge_.begin();
        const auto isProtected = [this](const Entry& entry) {
            return entry.sitesOwn || (protected_ && protected_(entry.cookie));
        };
        while (oldest != byAge_.end() && isProtected(oldest->second->second)) ++oldest;
        // When every entry is protected, the oldest of all goes.
        erase(oldest != byAge_.end() ? oldest->second : byAge_.begin()->second);
    }
    return true;
}

bool CookieJar::remove(const QNetworkCookie& cookie) {
    bool removed = false;
    // Both kinds, since the key's kind is the only thing that separates them.
    for (const bool sitesOwn : {false, true}) {
        if (const auto found = entries_.find(keyOf(cookie, sitesOwn)); found != entries_.end()) {
            erase(found);
            removed = true;
        }
    }
    return removed;
}

std::size_t CookieJar::removeSitesOwn() {
    std::size_t removed = 0;
    for (auto entry = entries_.begin(); entry != entries_.end();) {
        if (entry->second.sitesOwn) {
            // Post-increment moves on before the node is destroyed.
            erase(entry++);
            ++removed;
        } else {
            ++entry;
        }
    }
    return removed;
}

std::size_t CookieJar::removeDomain(std::string_view domain) {
    // For "site.example" the prefix is "elpmaxe.etis". "elpmaxe.etis.www" follows it with '.', so
    // it is removed. "elpmaxe.etisym" (mysite.example) follows it with 'y', so it is skipped. The
    // first key that no longer starts with the prefix ends the scan.
    const std::string prefix = reversed(cookierules::lowered(domain));
    std::size_t removed = 0;
    // Empty path and name with `false` make the smallest key for that domain, so the scan starts
    // at the first key not below the prefix.
    for (auto entry = entries_.lower_bound(Key{prefix, {}, {}, false}); entry != entries_.end();) {
        const std::string& name = entry->first.reversedDomain;
        if (name.compare(0, prefix.size(), prefix) != 0) break;
        if (name.size() == prefix.size() || name[prefix.size()] == '.') {
            erase(entry++);
            ++removed;
        } else {
            ++entry;
        }
    }
    return removed;
}

QList<QNetworkCookie> CookieJar::matching(std::string_view host, std::string_view path, bool secure, bool toSite) const {
    const std::string requestHost = cookierules::lowered(host);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    std::vector<const Entry*> found;
    // The host, then each domain above it; an address has none above it.
    std::string_view domain = requestHost;
    const bool address = cookierules::isAddress(requestHost);
    while (!domain.empty()) {
        const std::string key = reversed(domain);
        for (auto entry = entries_.lower_bound(Key{key, {}, {}, false});
             entry != entries_.end() && entry->first.reversedDomain == key; ++entry) {
            const Entry& candidate = entry->second;
            if (candidate.sitesOwn != toSite) continue;
            // A shorter `domain` means the walk has gone above the request host, where host-only
            // cookies never apply.
            if (candidate.hostOnly && domain.size() != requestHost.size()) continue;
            if (candidate.cookie.isSecure() && !secure) continue;
            if (!cookierules::pathMatches(path, entry->first.path) || hasExpired(candidate.cookie, now)) continue;
            found.push_back(&candidate);
        }
        const std::size_t dot = domain.find('.');
        if (address || dot == std::string_view::npos) break;
        domain.remove_prefix(dot + 1);
    }
    std::sort(found.begin(), found.end(), [](const Entry* a, const Entry* b) {
        const auto aPath = a->cookie.path().size(), bPath = b->cookie.path().size();
        return aPath != bPath ? aPath > bPath : a->age < b->age;
    });
    QList<QNetworkCookie> cookies;
    cookies.reserve(static_cast<qsizetype>(found.size()));
    for (const Entry* entry : found) cookies.append(entry->cookie);
    return cookies;
}

QList<QNetworkCookie> CookieJar::underDomains(const std::vector<std::string>& domains) const {
    std::vector<const Entry*> found;
    for (const std::string& domain : domains) {
        // A domain listed before, or lying below another listed domain, is already covered.
        const bool covered = std::any_of(domains.begin(), domains.end(), [&](const std::string& other) {
            return (&other < &domain && other == domain) || (other != domain && cookierules::domainMatches(domain, other));
        });
        if (covered) continue;
        const std::string prefix = reversed(cookierules::lowered(domain));
        for (auto entry = entries_.lower_bound(Key{prefix, {}, {}, false}); entry != entries_.end(); ++entry) {
            const std::string& name = entry->first.reversedDomain;
            if (name.compare(0, prefix.size(), prefix) != 0) break;
            if ((name.size() == prefix.size() || name[prefix.size()] == '.') && entry->second.sitesOwn)
                found.push_back(&entry->second);
        }
    }
    // Merges the per-domain runs into one order.
    std::sort(found.begin(), found.end(), [](const Entry* a, const Entry* b) { return a->age < b->age; });
    QList<QNetworkCookie> cookies;
    cookies.reserve(static_cast<qsizetype>(found.size()));
    for (const Entry* entry : found) cookies.append(entry->cookie);
    return cookies;
}

QList<QNetworkCookie> CookieJar::all() const {
    QList<QNetworkCookie> cookies;
    cookies.reserve(static_cast<qsizetype>(byAge_.size()));
    // `byAge_` iterates in age order, so no sort is needed.
    for (const auto& [age, entry] : byAge_) cookies.append(entry->second.cookie);
    return cookies;
}

}  // namespace net
