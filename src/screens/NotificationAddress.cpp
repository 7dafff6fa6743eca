/*
 * Turns text into a web address, refusing empty, malformed, hostless or non-http(s) text, and
 * reads a notification payload's "url" string through that same check.
 */
#include "screens/NotificationAddress.h"

std::optional<QUrl> webAddress(const std::string& text) {
    if (text.empty()) return std::nullopt;
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
    // The scheme is lowered first, so "HTTPS" counts as https.
    const QString scheme = url.scheme().toLower();
    if (scheme != "http" && scheme != "https") return std::nullopt;
    return url;
}

std::optional<QUrl> notificationAddress(const nlohmann::json& userInfo) {
    if (!userInfo.is_object() || userInfo.empty()) return std::nullopt;
    auto it = userInfo.find("url");
    if (it == userInfo.end() || !it->is_string()) return std::nullopt;
    return webAddress(it->get<std::string>());
}
