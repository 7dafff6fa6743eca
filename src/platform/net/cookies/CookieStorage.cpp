#include "platform/net/cookies/CookieStorage.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"
#include "platform/net/cookies/CookieFile.h"
#include "platform/net/cookies/CookieJar.h"
#include "platform/net/cookies/CookieRules.h"

#include <QDateTime>

#include <algorithm>
#include <optional>

namespace net {

namespace {

namespace rules = cookierules;

// Domains and hosts are names of at most 253 bytes; anything longer is no domain.
constexpr std::size_t kMaxDomainBytes = 255;

bool hasAcceptableBytes(const QNetworkCookie& cookie) {
    const QByteArray name = cookie.name();
    const QByteArray value = cookie.value();
    return rules::isAcceptable(std::string_view(name.constData(), static_cast<std::size_t>(name.size())),
                               std::string_view(value.constData(), static_cast<std::size_t>(value.size())));
}

bool hasAcceptablePath(const QNetworkCookie& cookie) {
    return cookie.path().startsWith(QLatin1Char('/')) && cookie.path().toUtf8().size() <= static_cast<qsizetype>(rules::kMaxAttributeBytes);
}

// A lasting cookie lives at most cookierules::kMaxLifetimeSeconds from `now`.
void cappedLifetime(QNetworkCookie& cookie, const QDateTime& now) {
    const QDateTime latest = now.addSecs(rules::kMaxLifetimeSeconds);
    if (!cookie.isSessionCookie() && cookie.expirationDate() > latest) cookie.setExpirationDate(latest);
}

// The cookie as the store keeps it for an answer from `url` (domain in lower case, a leading dot
// for a domain cookie, a path), or nullopt when the rules refuse it.
std::optional<QNetworkCookie> forAnswer(QNetworkCookie cookie, const QUrl& url) {
    const std::string host = rules::lowered(url.host().toStdString());
    if (host.empty() || !hasAcceptableBytes(cookie)) return std::nullopt;
    std::string domain = rules::lowered(cookie.domain().toStdString());
    bool hostOnly = domain.empty() || domain == host;
    const bool hadDomain = !hostOnly;
    if (!hostOnly && domain.front() == '.') domain.erase(0, 1);
    if (!hostOnly) {
        if (domain.empty() || domain.size() > kMaxDomainBytes || !rules::domainMatches(host, domain)) return std::nullopt;
        // A Domain that is a public suffix is refused, unless it is the host itself (RFC 6265,
        // 5.3 step 5): the cookie is then the host's alone.
        if (rules::isPublicSuffix(domain)) {
            if (domain != host) return std::nullopt;
            hostOnly = true;
        }
    }
    cookie.setDomain(QString::fromStdString(hostOnly ? host : "." + domain));
    if (cookie.path().isEmpty() || !cookie.path().startsWith(QLatin1Char('/'))) {
        cookie.setPath(QString::fromStdString(rules::defaultPath(url.path().toStdString())));
    }
    if (!hasAcceptablePath(cookie)) return std::nullopt;
    // A Secure cookie comes only over a secure connection, and a prefixed name only as its
    // prefix asks (without Domain: the cookie is the host's alone).
    const bool secureAddress = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    if (cookie.isSecure() && !secureAddress) return std::nullopt;
    const QByteArray name = cookie.name();
    if (!rules::prefixAllows(std::string_view(name.constData(), static_cast<std::size_t>(name.size())), cookie.isSecure(),
                             secureAddress, !hadDomain, cookie.path().toStdString())) {
        return std::nullopt;
    }
    cappedLifetime(cookie, QDateTime::currentDateTimeUtc());
    return cookie;
}

// The cookie one Set-Cookie line sets for an answer from `url`, if it names one. Max-Age is read
// here and Qt reads the rest, so Max-Age wins over Expires whatever their order and a Max-Age
// too large for Qt still makes a lasting cookie.
void appendCookieOfLine(std::string_view text, const QUrl& url, QList<QNetworkCookie>& out) {
    const rules::MaxAgeSplit line = rules::splitMaxAge(text);
    for (QNetworkCookie cookie : QNetworkCookie::parseCookies(QByteArray::fromStdString(line.rest))) {
        if (line.seconds) {
            cookie.setExpirationDate(*line.seconds > 0 ? QDateTime::currentDateTimeUtc().addSecs(*line.seconds)
                                                       : QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
        }
        if (cookie.path().isEmpty()) cookie.setPath(QString::fromStdString(rules::defaultPath(url.path().toStdString())));
        // A cookie without Domain stays the host's alone (its domain is the bare host); one with
        // Domain gets a leading dot.
        cookie.normalize(url);
        out.append(cookie);
    }
}

std::string bareDomain(const QNetworkCookie& cookie) {
    std::string domain = rules::lowered(cookie.domain().toStdString());
    if (!domain.empty() && domain.front() == '.') domain.erase(0, 1);
    return domain;
}

}  // namespace

CookieStorage::CookieStorage()
    : jar_(std::make_unique<CookieJar>()), keptDomains_(&CookieStorage::siteDomains), siteAddress_(&CookieStorage::isSiteAddress) {
    jar_->protect([this](const QNetworkCookie& cookie) { return isKeptDomain(cookie); });
}

CookieStorage::CookieStorage(const std::string& file)
    : CookieStorage(file, &CookieStorage::siteDomains, &CookieStorage::isSiteAddress) {}

CookieStorage::CookieStorage(const std::string& file, KeptDomains kept, SiteAddress site)
    : jar_(std::make_unique<CookieJar>()),
      file_(std::make_unique<CookieFile>(file)),
      keptDomains_(std::move(kept)),
      siteAddress_(std::move(site)) {
    if (!siteAddress_) {
        siteAddress_ = [this](const QUrl& url) {
            const std::string host = rules::lowered(url.host().toStdString());
            return std::any_of(kept_.begin(), kept_.end(), [&](const std::string& kept) { return rules::domainMatches(host, kept); });
        };
    }
    jar_->protect([this](const QNetworkCookie& cookie) { return isKeptDomain(cookie); });
    jar_->watch([this](const QNetworkCookie& cookie) { return isKept(cookie); });
    refreshKept();
    // Each entry passes what an answer's cookie would, and must be a kept domain's: a planted
    // file can neither add a cookie for another host nor put bytes into a request's head.
    std::size_t refused = 0;
    for (const QNetworkCookie& cookie : file_->load()) {
        const std::string domain = bareDomain(cookie);
        const bool domainCookie = cookie.domain().startsWith(QLatin1Char('.'));
        const bool fits = !domain.empty() && domain.size() <= kMaxDomainBytes && hasAcceptableBytes(cookie) &&
                          hasAcceptablePath(cookie) && isKept(cookie) && !(domainCookie && rules::isPublicSuffix(domain));
        // A file of an earlier version may hold an expiry beyond the bound.
        QNetworkCookie loaded = cookie;
        cappedLifetime(loaded, QDateTime::currentDateTimeUtc());
        // What the file holds is the site's own.
        if (!fits || !jar_->insert(loaded, true)) ++refused;
    }
    jar_->clearWatchedChanged();
    if (refused > 0) {
        console::line("Cookies " + file_->path() + ": " + std::to_string(refused) +
                      " entries are not the site's or not valid cookies; they are dropped");
        // The file is written again without them at once.
        writeKept();
    }
}

CookieStorage::~CookieStorage() = default;

CookieStorage& CookieStorage::shared() {
    static CookieStorage storage(CookieFile::defaultPath());
    return storage;
}

std::vector<std::string> CookieStorage::siteDomains() {
    std::vector<std::string> hosts;
    for (const std::string& address : {settings::siteUrl.value(), settings::siteBareAddress()}) {
        std::string host = rules::lowered(QUrl(QString::fromStdString(address)).host().toStdString());
        if (!host.empty() && std::find(hosts.begin(), hosts.end(), host) == hosts.end()) hosts.push_back(std::move(host));
    }
    return hosts;
}

void CookieStorage::refreshKept() { kept_ = keptDomains_ ? keptDomains_() : std::vector<std::string>(); }

bool CookieStorage::isKept(const QNetworkCookie& cookie) const { return !cookie.isSessionCookie() && isKeptDomain(cookie); }

bool CookieStorage::isKeptDomain(const QNetworkCookie& cookie) const {
    const std::string domain = bareDomain(cookie);
    return std::any_of(kept_.begin(), kept_.end(), [&](const std::string& kept) { return rules::domainMatches(domain, kept); });
}

bool CookieStorage::isSiteAddress(const QUrl& url) {
    const auto portOf = [](const QUrl& address) {
        return address.port(address.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
    };
    const std::string host = rules::lowered(url.host().toStdString());
    if (host.empty()) return false;
    // The scheme counts too: plain http to the site's host, even at its https port, is not the
    // site, and its cookies (the ones without Secure too) never travel in clear.
    for (const std::string& address : {settings::siteUrl.value(), settings::siteBareAddress()}) {
        const QUrl site(QString::fromStdString(address));
        if (site.scheme().compare(url.scheme(), Qt::CaseInsensitive) == 0 &&
            rules::lowered(site.host().toStdString()) == host && portOf(site) == portOf(url))
            return true;
    }
    return false;
}

void CookieStorage::saveIfChanged() {
    if (file_ && jar_->watchedChanged()) writeKept();
}

void CookieStorage::writeKept() {
    QList<QNetworkCookie> keptCookies;
    for (const QNetworkCookie& cookie : jar_->underDomains(kept_)) {
        if (!cookie.isSessionCookie()) keptCookies.append(cookie);
    }
    // A failed write is tried again at the next change of any cookie.
    if (file_->save(keptCookies)) jar_->clearWatchedChanged();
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
    return jar_->all();
}

QList<QNetworkCookie> CookieStorage::cookiesForUrl(const QUrl& url) const {
    const std::string host = url.host().toStdString();
    const std::string path = url.path().toStdString();
    const bool secure = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    std::lock_guard lock(mutex_);
    return jar_->matching(host, path, secure, siteAddress_(url));
}

bool CookieStorage::setCookies(const QList<QNetworkCookie>& cookies, const QUrl& url) {
    std::lock_guard lock(mutex_);
    return insertAccepted(cookies, url, true);
}

bool CookieStorage::setCookies(const QList<QNetworkCookie>& cookies, const QUrl& url, std::uint64_t sessionWhenAsked) {
    std::lock_guard lock(mutex_);
    return insertAccepted(cookies, url, sessionWhenAsked == siteSession_);
}

bool CookieStorage::insertAccepted(const QList<QNetworkCookie>& cookies, const QUrl& url, bool keptToo) {
    if (policy_ == CookieAcceptPolicy::Never || cookies.isEmpty()) return false;
    refreshKept();
    const bool sitesOwn = siteAddress_(url);
    bool stored = false;
    for (const QNetworkCookie& cookie : cookies) {
        // A cookie that comes already expired removes the one it names.
        auto accepted = forAnswer(cookie, url);
        if (!accepted || (!keptToo && (sitesOwn || isKeptDomain(*accepted)))) continue;
        stored = jar_->insert(*accepted, sitesOwn) || stored;
    }
    saveIfChanged();
    return stored;
}

bool CookieStorage::deleteCookie(const QNetworkCookie& cookie) {
    std::lock_guard lock(mutex_);
    refreshKept();
    if (!jar_->remove(cookie)) return false;
    saveIfChanged();
    return true;
}

std::size_t CookieStorage::deleteSiteCookies() {
    std::lock_guard lock(mutex_);
    refreshKept();
    ++siteSession_;
    std::size_t removed = 0;
    for (const std::string& domain : kept_) removed += jar_->removeDomain(domain);
    removed += jar_->removeSitesOwn();
    saveIfChanged();
    return removed;
}

void CookieStorage::newSiteSession() {
    std::lock_guard lock(mutex_);
    ++siteSession_;
}

std::uint64_t CookieStorage::siteSession() const {
    std::lock_guard lock(mutex_);
    return siteSession_;
}

bool CookieStorage::fileHeldElsewhere() const {
    std::lock_guard lock(mutex_);
    return file_ && file_->heldElsewhere();
}

QList<QNetworkCookie> CookieStorage::cookiesFromHeaders(const Fields& headers, const QUrl& url) {
    QList<QNetworkCookie> out;
    for (const auto& [name, value] : headers) {
        if (QString::fromStdString(name).compare(QStringLiteral("Set-Cookie"), Qt::CaseInsensitive) != 0) continue;
        // Repeated Set-Cookie fields arrive joined by line feeds, one cookie a line.
        std::string_view lines(value);
        while (!lines.empty()) {
            const std::size_t end = lines.find('\n');
            appendCookieOfLine(lines.substr(0, end), url, out);
            lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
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
