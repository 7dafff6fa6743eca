#include "playback/resolution/HostPageRedirect.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/net/http/UrlSession.h"
#include "support/net/FinalURLCompletion.h"

#include <memory>
#include <utility>

namespace resolution {

void followHostPageRedirect(const std::string& address, std::function<void(HostPageHop)> done) {
    // Held by a pointer, so that copies of the session's completion never copy what `done` holds,
    // and taken out on the main queue, so that it is released there.
    auto onMain = std::make_shared<std::function<void(HostPageHop)>>(std::move(done));
    net::UrlSession::shared().get(address, [onMain](const net::HttpResponse& answer) mutable {
        HostPageHop hop;
        finalURLCompletion(answer, [&](bool failed, std::optional<std::string> reached) {
            hop.failed = failed;
            hop.hostPage = std::move(reached);
        });
        hop.siteFailure = site::siteHopFailure(answer);
        dispatch::main().async([onMain = std::move(onMain), hop = std::move(hop)] {
            const auto run = std::exchange(*onMain, nullptr);
            if (run) run(hop);
        });
    });
}

}  // namespace resolution
