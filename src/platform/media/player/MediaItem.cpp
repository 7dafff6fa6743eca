/*
 * Checks a stream address before the player or the duration probe opens it.
 */
#include "platform/media/player/MediaItem.h"

#include <QUrl>

namespace media {

bool isPlayableAddress(const std::string& url) {
    if (url.empty()) return false;
    const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
    if (!parsed.isValid()) return false;
    const QString scheme = parsed.scheme().toLower();
    // A file URL counts only when Qt reads it as a local path; the web schemes also need a host.
    if (scheme == "file") return parsed.isLocalFile();
    return (scheme == "http" || scheme == "https") && !parsed.host().isEmpty();
}

}  // namespace media
