#include "metadata/NetworkManager.h"

namespace {

// No default header fields of its own, and no cookies: the services take their keys in the
// requests, and neither send nor get anything of the site's session.
net::SessionConfiguration metadataConfiguration() {
    net::SessionConfiguration configuration;
    configuration.cookieAcceptPolicy = net::CookieAcceptPolicy::Never;
    configuration.sendCookies = false;
    return configuration;
}

}  // namespace

NetworkManager::NetworkManager() : manager_(std::make_unique<net::HttpSession>(metadataConfiguration())) {}
