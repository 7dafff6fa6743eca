#include "playback/SitePageAddress.h"

#include "platform/foundation/Settings.h"
#include "platform/net/http/UrlEncoding.h"

namespace playback {

bool isSitePage(const std::string& address) {
    auto url = net::parseUrl(address);
    if (!url) return false;
    for (const std::string& site : {settings::siteUrl.value(), settings::siteBareAddress()}) {
        auto base = net::parseUrl(site);
        if (base && base->host().compare(url->host(), Qt::CaseInsensitive) == 0 && base->port() == url->port()) {
            return true;
        }
    }
    return false;
}

}  // namespace playback
