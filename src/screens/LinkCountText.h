#pragma once

#include <string>

// What an episode's row says of its links, from the count the site's page gave as text:
// "1 enlace", "<n> enlaces" ("1 ENLACE", "<n> ENLACES" in capitals); nothing when the count
// is not a number (not known: an episode first known through the media API).
std::string linkCountText(const std::string& count, bool capitals = false);
