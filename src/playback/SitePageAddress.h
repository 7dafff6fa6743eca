#pragma once

#include <string>

namespace playback {

// True when `address` is a page of the catalogue site itself (its "www" or its bare address):
// a redirect that ends there never reached a video host.
bool isSitePage(const std::string& address);

}  // namespace playback
