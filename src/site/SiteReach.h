#pragma once

#include "site/RequestFailure.h"

#include <optional>

namespace net {
struct HttpResponse;
}

// Whether the site can be reached now, as its latest answers tell. While it cannot (no
// connection, no answer in time, its own 5xx errors), the screens show what the app has stored
// and say so once; the first answer of the site that is not such a failure ends it.
namespace site {

// Posted on the default notification centre (no object) when the site goes out of reach or
// comes back.
inline constexpr const char* kSiteReachChangedNotification = "SiteReachChanged";

// What the app says while the site is out of reach.
inline constexpr const char* kStoredCopyNote = "Sin conexi\u00f3n con la web: ves lo guardado.";

// Notes one answer of a request to the site. Main thread.
void noteSiteAnswer(const net::HttpResponse& answer);

// True from a failure of the site as a whole (site::isSiteWide, the lapsed session aside) until
// the next answer of the site. Main thread.
bool siteOutOfReach();

// The failure that put the site out of reach (the latest of them), while it is; nullopt once
// the site answers again.
std::optional<RequestFailure> siteFailure();

// Back to the state of a start: nothing noted, the site counts as in reach (no notification).
void forgetSiteReach();

}  // namespace site
