#include "metadata/NetworkManager.h"

namespace {

// No default header fields of its own; answers' cookies are kept and stored cookies are sent.
net::SessionConfiguration metadataConfiguration() {
    net::SessionConfiguration configuration;
    configuration.cookieAcceptPolicy = net::CookieAcceptPolicy::Always;
    configuration.sendCookies = true;
    return configuration;
}

}  // namespace

NetworkManager::NetworkManager() : manager_(std::make_unique<net::HttpSession>(metadataConfiguration())) {}
