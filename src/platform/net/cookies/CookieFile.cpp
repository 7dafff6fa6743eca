/*
 * Keeps a cookie store's lasting cookies in a JSON file. load takes the file's lock, reads and
 * checks the file, drops expired and session cookies, and sets a damaged file aside. save writes
 * the kept cookies back, newest first, within kMaxFileBytes. save depends on the last load, which
 * resets writable_ and written_: it writes nothing when the file could not be read or its lock is
 * held elsewhere, and it skips text identical to what it last wrote.
 */
#include "platform/net/cookies/CookieFile.h"

#include "platform/foundation/DamagedFile.h"
#include "platform/foundation/InstanceLock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PrivateFiles.h"
#include "platform/foundation/StoreFile.h"
#include "platform/json/Json.h"
#include "platform/json/JsonText.h"

#include <QDateTime>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <utility>
#include <vector>

namespace net {

namespace {

using SameSite = QNetworkCookie::SameSite;

// Each SameSite policy with its attribute spelling; a policy outside this table writes no sameSite
// member.
constexpr std::pair<SameSite, const char*> kSameSiteNames[] = {
    {SameSite::None, "None"}, {SameSite::Lax, "Lax"}, {SameSite::Strict, "Strict"}};

// Session cookies and cookies whose expiry is not after now are never kept, so an expiry equal to
// now counts as expired.
bool isKept(const QNetworkCookie& cookie, const QDateTime& now) {
    return !cookie.isSessionCookie() && cookie.expirationDate() > now;
}

std::string bytesOf(const QByteArray& bytes) { return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())); }

nlohmann::json cookieToJson(const QNetworkCookie& cookie) {
    nlohmann::json entry = {
        {"name", bytesToJson(bytesOf(cookie.name()))},
        {"value", bytesToJson(bytesOf(cookie.value()))},
        {"domain", cookie.domain().toStdString()},
        {"path", cookie.path().toStdString()},
        {"expires", cookie.expirationDate().toMSecsSinceEpoch()},
        {"secure", cookie.isSecure()},
        {"httpOnly", cookie.isHttpOnly()},
    };
    for (const auto& [policy, name] : kSameSiteNames) {
        if (cookie.sameSitePolicy() == policy) entry["sameSite"] = name;
    }
    return entry;
}

// The cookie an entry of the file describes; nullopt when it is not one this file writes.
std::optional<QNetworkCookie> cookieFromJson(const nlohmann::json& entry) {
    if (!entry.is_object()) return std::nullopt;
    // A missing key gives a null json, which fails every type check below instead of throwing.
    const auto member = [&](const char* key) { return entry.contains(key) ? entry.at(key) : nlohmann::json(); };
    const auto name = bytesFromJson(member("name"));
    const auto value = bytesFromJson(member("value"));
    const auto domain = member("domain");
    const auto path = member("path");
    const auto expires = member("expires");
    const auto secure = member("secure");
    const auto httpOnly = member("httpOnly");
    if (!name || name->empty() || !value || !domain.is_string() || !path.is_string() || !expires.is_number_integer() ||
        !secure.is_boolean() || !httpOnly.is_boolean()) {
        return std::nullopt;
    }
    QNetworkCookie cookie(QByteArray::fromStdString(*name), QByteArray::fromStdString(*value));
    cookie.setDomain(QString::fromStdString(domain.get<std::string>()));
    cookie.setPath(QString::fromStdString(path.get<std::string>()));
    cookie.setExpirationDate(QDateTime::fromMSecsSinceEpoch(expires.get<std::int64_t>(), Qt::UTC));
    cookie.setSecure(secure.get<bool>());
    cookie.setHttpOnly(httpOnly.get<bool>());
    // An unknown or missing sameSite leaves the cookie's own default policy rather than refusing
    // the entry.
    if (const auto sameSite = member("sameSite"); sameSite.is_string()) {
        for (const auto& [policy, policyName] : kSameSiteNames) {
            if (sameSite.get<std::string>() == policyName) cookie.setSameSitePolicy(policy);
        }
    }
    return cookie;
}

}  // namespace

std::string CookieFile::defaultPath() {
    const std::filesystem::path folder = privatefiles::dataFolder();
    return folder.empty() ? std::string() : (folder / "cookies.json").string();
}

CookieFile::CookieFile(std::string path) : path_(std::move(path)) {}

CookieFile::~CookieFile() = default;

void CookieFile::takeLock() {
    // The lock is taken once and held for the object's life; later loads reuse it.
    if (lock_) return;
    std::error_code folderError;
    privatefiles::makeFolder(std::filesystem::path(path_).parent_path(), folderError, true);
    lock_ = std::make_unique<InstanceLock>(path_ + ".lock");
    switch (lock_->state()) {
    case InstanceLock::State::held: break;
    case InstanceLock::State::heldElsewhere:
        heldElsewhere_ = true;
        console::line("Cookies " + path_ + " are kept by another instance of the app; this one does not write them");
        break;
    case InstanceLock::State::unavailable:
        console::line("Cookies " + path_ + ": cannot lock " + lock_->path() + " (" + lock_->reason() +
                      "); another instance may keep them, so cookies are kept until the app ends only");
        break;
    }
}

QList<QNetworkCookie> CookieFile::load() {
    // Each load resets the write state: writable until a check below refuses, with no remembered
    // text, so the next writable save always writes.
    writable_ = true;
    written_.reset();
    if (path_.empty()) return {};
    takeLock();
    // When the lock is held elsewhere or unavailable, the file is still read but never written.
    if (lock_->state() != InstanceLock::State::held) writable_ = false;
    auto refuse = [&](const std::string& reason) {
        writable_ = false;
        console::line("Cookies " + path_ + " cannot be read (" + reason +
                      "); the file is left as it is and cookies are kept until the app ends only");
        return QList<QNetworkCookie>();
    };
    std::string damage;
    auto stored = readStoreText(path_, StoreFile::Links::notFollowed, kMaxFileBytes, StoreOwner::user);
    switch (stored.outcome) {
    // No file yet is no damage: the store starts empty and stays writable.
    case StoreText::Outcome::missing: return {};
    case StoreText::Outcome::unreadable: return refuse(stored.reason);
    case StoreText::Outcome::damaged: damage = stored.reason; break;
    case StoreText::Outcome::read: break;
    }
    const std::string& text = stored.text;
    if (damage.empty()) {
        const nlohmann::json parsed = Json::parseTree(text);
        if (parsed.is_array()) {
            QList<QNetworkCookie> cookies;
            const QDateTime now = QDateTime::currentDateTimeUtc();
            // One bad entry makes the whole file damaged rather than keeping the others; expired
            // entries are dropped silently.
            for (const auto& entry : parsed) {
                const auto cookie = cookieFromJson(entry);
                if (!cookie) {
                    damage = "an entry is not a cookie";
                    break;
                }
                if (isKept(*cookie, now)) cookies.append(*cookie);
            }
            if (damage.empty()) return cookies;
        } else {
            damage = text.empty() ? "empty" : parsed.is_discarded() ? "not JSON" : "not a list of cookies";
        }
    }
    std::string moveError;
    // Another instance keeps the file: it is left to that one.
    if (heldElsewhere_) return refuse(damage);
    // A damaged file is moved aside so that a later save can write a fresh one; load then returns
    // no cookies and stays writable.
    if (auto aside = setAsideDamagedFile(path_, &moveError)) {
        console::line("Cookies " + path_ + " are damaged (" + damage + "); kept as " + *aside + ", starting empty");
        return {};
    }
    // When the file cannot be moved, refuse makes the store unwritable, so the damaged file is
    // left untouched.
    return refuse(damage + ", cannot be moved aside: " + moveError);
}

bool CookieFile::save(const QList<QNetworkCookie>& cookies) {
    // A file that could not be read may still hold the user's sign-in, and one held by another
    // instance is that one's: never written over.
    if (path_.empty() || !writable_) return true;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Newest first, while they fit in the file's bound ("[", "]" and a comma between entries).
    std::vector<std::string> entries;
    // Starts at 2 for the brackets, and each entry adds one for a comma, one more than the text
    // gets: two entries of 10 bytes count 24 while the text is 23.
    std::size_t bytes = 2;
    std::size_t leftOut = 0;
    // Walking from the end takes the newest cookies first, since the list is oldest first.
    for (auto cookie = cookies.crbegin(); cookie != cookies.crend(); ++cookie) {
        if (!isKept(*cookie, now)) continue;
        // Names and values are in a form JSON holds, domains and paths are Unicode text: this
        // only guards the file.
        std::optional<std::string> entry = jsonText(cookieToJson(*cookie));
        // Once one entry is left out, every older one is too, so the file holds an unbroken run of
        // the newest cookies; an entry jsonText refuses also counts as left out.
        if (!entry || leftOut > 0 || bytes + entry->size() + 1 > kMaxFileBytes) {
            ++leftOut;
            continue;
        }
        bytes += entry->size() + 1;
        entries.push_back(std::move(*entry));
    }
    if (leftOut > 0) {
        console::line("cookies: " + std::to_string(leftOut) +
                      " of the oldest are left out of the file, which would pass its bound");
    }
    std::string text = "[";
    text.reserve(bytes);
    // Entries were collected newest first; reading them backward writes the file oldest first, the
    // order load returns.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        if (text.size() > 1) text += ',';
        text += *entry;
    }
    text += ']';
    if (written_ == text) return true;
    if (!privatefiles::writeFile(path_, text)) {
        console::line("cannot save cookies to " + path_);
        return false;
    }
    // written_ is set only after a successful write, so a failed write is tried again by the next
    // save even with the same text.
    written_ = std::move(text);
    return true;
}

}  // namespace net
