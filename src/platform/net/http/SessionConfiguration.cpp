/*
 * Builds the default headers a session adds to its requests and keeps them in a list whose names
 * match without regard to case. standard() fills Accept-Language from the system locale's UI
 * languages and User-Agent from the application version. withoutCookies() starts from standard()
 * and turns off both sending and storing cookies. setHeader() and header() both compare names
 * through sameName, so "accept-language" and "Accept-Language" name one entry.
 */
#include "platform/net/http/SessionConfiguration.h"

#include <QCoreApplication>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <cstdio>

namespace net {
namespace {

// Both names are read as UTF-8 and compared as QStrings, ignoring case.
bool sameName(std::string_view a, std::string_view b) {
    return QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()))
               .compare(QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())), Qt::CaseInsensitive) == 0;
}

// "es-ES;q=1.0, es;q=0.9, en;q=0.8": the system's preferred languages, at most six.
std::string acceptLanguage() {
    QStringList languages = QLocale::system().uiLanguages();
    std::string out;
    int count = 0;
    for (const QString& language : languages) {
        if (count == 6) break;
        // Skipped entries do not advance count, so the qualities stay one tenth apart.
        if (language.isEmpty() || language == QLatin1String("C")) continue;
        char quality[8];
        // count 0 gives "1.0" and count 5 gives "0.5". "%.1f" rounds, so 1.0 - 0.1 * 3 prints
        // "0.7" and not a long fraction.
        std::snprintf(quality, sizeof quality, "%.1f", 1.0 - 0.1 * count);
        if (!out.empty()) out += ", ";
        out += language.toStdString() + ";q=" + quality;
        ++count;
    }
    // Used when the locale lists no language other than empty or "C".
    return out.empty() ? std::string("en;q=1.0") : out;
}

}  // namespace

SessionConfiguration SessionConfiguration::standard() {
    SessionConfiguration config;
    config.setHeader("Accept-Language", acceptLanguage());
    std::string version = QCoreApplication::applicationVersion().toStdString();
    // An empty application version falls back to "1.0".
    config.setHeader("User-Agent", "Trevanto/" + (version.empty() ? std::string("1.0") : version) + " (Linux)");
    return config;
}

SessionConfiguration SessionConfiguration::withoutCookies() {
    SessionConfiguration config = standard();
    config.sendCookies = false;
    config.cookieAcceptPolicy = CookieAcceptPolicy::Never;
    return config;
}

void SessionConfiguration::setHeader(std::string_view name, std::string value) {
    auto it = std::find_if(defaultHeaders.begin(), defaultHeaders.end(),
                           [&](const auto& field) { return sameName(field.first, name); });
    // Only the first match is replaced and its place in the list is kept. A new name goes at the
    // end.
    if (it != defaultHeaders.end()) {
        it->second = std::move(value);
    } else {
        defaultHeaders.emplace_back(std::string(name), std::move(value));
    }
}

std::string SessionConfiguration::header(std::string_view name) const {
    for (const auto& [key, value] : defaultHeaders) {
        if (sameName(key, name)) return value;
    }
    return {};
}

}  // namespace net
