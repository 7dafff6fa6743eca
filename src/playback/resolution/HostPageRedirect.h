#pragma once

#include "site/RequestFailure.h"

#include <functional>
#include <optional>
#include <string>

namespace resolution {

// Where a link's redirect path on the site led.
struct HostPageHop {
    bool failed = true;                             // no response with an address came
    std::optional<std::string> hostPage;            // the address the redirects reached
    std::optional<site::RequestFailure> siteFailure;  // the site itself failed on the way
};

// Follows `address` (a link's redirect path on the site) on the shared URL session and hands
// where it led to `done` on the main queue. The answer is judged on the session's thread;
// `done`, and whatever it holds, is run and released on the main queue only.
void followHostPageRedirect(const std::string& address, std::function<void(HostPageHop)> done);

}  // namespace resolution
