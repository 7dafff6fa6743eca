/*
 * Separates the catalogue site's own pages from video host pages, and stores a redirect's end on
 * its link only when it left the site.
 */
#include "playback/SitePageAddress.h"

#include "platform/db/ObjectDatabase.h"
#include "platform/foundation/Settings.h"
#include "platform/net/http/UrlEncoding.h"
#include "site/Scrapper.h"

namespace playback {

bool isSitePage(const std::string& address) {
    auto url = net::parseUrl(address);
    if (!url) return false;
    for (const std::string& site : {settings::siteUrl.value(), settings::siteBareAddress()}) {
        auto base = net::parseUrl(site);
        // Hosts compare without case but ports must be equal, so the site's host on another port
        // counts as off-site.
        if (base && base->host().compare(url->host(), Qt::CaseInsensitive) == 0 && base->port() == url->port()) {
            return true;
        }
    }
    return false;
}

void keepHostPage(const db::ThreadSafeReference<Enlace>& link, const std::string& hostPage) {
    if (isSitePage(hostPage)) return;
    auto database = db::Database::open();
    auto stored = database ? database->resolve(link) : nullptr;
    // The media API hears of the page only after the write succeeded.
    if (stored && database->write([&] { stored->setHostLink(hostPage); })) Scrapper::shared().updateLink(stored);
}

}  // namespace playback
