/*
 * Adds a download to the shared download manager unless one of the same file name is already
 * listed. The outcome is read by comparing the length of the manager's list before and after the
 * add.
 */
#include "playback/DownloadStart.h"

#include "downloads/engine/Config.h"
#include "platform/net/http/UrlEncoding.h"

namespace playback {

DownloadAdded addDownload(const DownloadOrder& order) {
    DownloadManager& manager = Config::shared().downloadManager();
    // Running, paused or failed: a download of that name is there already.
    for (const auto& record : manager.downloadingArray()) {
        if (record && record->fileName && *record->fileName == order.fileName) return DownloadAdded::alreadyListed;
    }
    auto url = net::parseUrl(order.url);
    if (!url) return DownloadAdded::refused;
    DownloadManager::Headers headers(order.headers.begin(), order.headers.end());
    const std::size_t before = manager.downloadingArray().size();
    manager.addDownloadTask(order.fileName, url->toString(QUrl::FullyEncoded).toStdString(), order.folder, headers);
    // addDownloadTask returns nothing, so a list that did not grow is reported as refused.
    return manager.downloadingArray().size() > before ? DownloadAdded::added : DownloadAdded::refused;
}

}  // namespace playback
