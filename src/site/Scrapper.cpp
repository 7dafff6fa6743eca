#include "site/Scrapper.h"

#include "platform/net/cookies/CookieStorage.h"
#include "platform/net/http/HttpSession.h"

Scrapper& Scrapper::shared() {
    // A function-local static: one-time creation that is safe when threads race for it.
    static Scrapper scrapper;
    return scrapper;
}

Scrapper::Scrapper() {
    // Every cookie the site sets is kept, and the stored cookies go out with each request:
    // the site session lives in these cookies.
    net::CookieStorage::shared().setAcceptPolicy(net::CookieAcceptPolicy::Always);
    auto& session = net::HttpSession::defaultSession();
    auto configuration = session.configuration();
    configuration.cookieAcceptPolicy = net::CookieAcceptPolicy::Always;
    configuration.sendCookies = true;
    session.setConfiguration(std::move(configuration));
}
