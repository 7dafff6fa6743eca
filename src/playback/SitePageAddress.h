#pragma once

#include "model/Enlace.h"
#include "platform/db/ThreadSafeReference.h"

#include <string>

namespace playback {

// True when `address` is a page of the catalogue site itself (its "www" or its bare address):
// a redirect that ends there never reached a video host.
bool isSitePage(const std::string& address);

// Keeps `hostPage`, where the link's redirect led, as the stored link's host page and sends it
// on to the media API; nothing when the redirect never left the site or the link is gone.
// On the main queue.
void keepHostPage(const db::ThreadSafeReference<Enlace>& link, const std::string& hostPage);

}  // namespace playback
