#include "playback/resolution/CandidateChain.h"

#include "platform/db/ObjectDatabase.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Settings.h"
#include "platform/net/http/UrlEncoding.h"
#include "platform/net/http/UrlSession.h"
#include "site/LinkHostResolution.h"
#include "site/LinksPages.h"
#include "site/ServedPage.h"
#include "site/SiteRequest.h"
#include "support/net/FinalURLCompletion.h"

namespace resolution {
namespace {

// Runs `step` with the screen on the main queue, later; nothing when the screen has gone.
template <class Step> void onMainQueue(const std::weak_ptr<ChainScreen>& screen, Step step) {
    dispatch::main().async([screen, step = std::move(step)]() mutable {
        if (auto alive = screen.lock()) step(*alive);
    });
}

void hostLinkFetched(ChainKind kind, const std::weak_ptr<ChainScreen>& screen, bool failed,
                     const std::optional<std::string>& address, const std::string& host, Candidates list,
                     std::size_t index, const std::shared_ptr<Enlace>& link) {
    auto alive = screen.lock();
    if (!alive) return;
    if (failed || !address) return tryEnlace(kind, screen, std::move(list), index + 1);
    alive->requestDescriptor(host, *address, [kind, screen, list, index, link](bool failed, std::optional<Json> result) {
        auto alive = screen.lock();
        if (!alive) return;
        if (kind == ChainKind::Play) {
            alive->candidateResolved(failed, std::move(result), link, list, index);
        } else {
            alive->startDownload(failed, std::move(result), list, index);
        }
    });
}

// A link page's failure that is the site's as a whole: no answer, a 5xx, or the login form
// (reported as a lapse of the session `asked`).
std::optional<site::RequestFailure> sitePageFailure(const net::HttpResponse& answer, site::SessionNumber asked) {
    if (auto failure = site::answerFailure(answer)) {
        if (site::isSiteWide(*failure)) return failure;
        return std::nullopt;
    }
    auto page = site::parsePage(answer);
    if (!page || !site::isLoginForm(*page)) return std::nullopt;
    site::noteServedInstead(site::ServedPage::loginForm, asked);
    return site::RequestFailure{site::FailureKind::sessionLapsed, 0};
}

}  // namespace

std::optional<std::string> hostPageRedirectAddress(const std::string& finalLink) {
    return site::redirectAddress(finalLink, settings::siteUrl.value());
}

void tryEnlace(ChainKind kind, std::weak_ptr<ChainScreen> screen, Candidates list, std::size_t index) {
    auto alive = screen.lock();
    if (!alive) return;
    if (index >= list.size()) {
        onMainQueue(screen, [kind](ChainScreen& s) { s.chainRanOut(kind); });
        return;
    }
    std::shared_ptr<Enlace> link = list[index];
    if (link && link->isManaged() && link->finalLink().empty() && net::parseUrl(link->href())) {
        const site::SessionNumber asked = site::Account::shared().session();
        site::getPage(link->href(), [kind, screen, list, index, link, asked](const net::HttpResponse& answer) {
            if (auto failure = sitePageFailure(answer, asked)) {
                return onMainQueue(screen, [failure = *failure](ChainScreen& s) { s.requestFailed(failure); });
            }
            // Whatever else the page gave, the redirect step decides: no path moves on.
            parseFinalLink(answer, link, [kind, screen, list, index, link](bool) {
                fetchHostLink(kind, screen, link, list, index);
            });
        });
        return;
    }
    fetchHostLink(kind, screen, link, std::move(list), index);
}

void fetchHostLink(ChainKind kind, std::weak_ptr<ChainScreen> screen, const std::shared_ptr<Enlace>& link,
                   Candidates list, std::size_t index) {
    if (screen.expired()) return;
    std::shared_ptr<Enlace> stored;
    if (link && link->isManaged()) {
        if (auto database = db::Database::open()) stored = database->resolve(db::ThreadSafeReference<Enlace>(link));
    }
    // A link no longer stored, or whose link page is gone or shows no redirect path, is a failed
    // candidate like any other: the next one is tried.
    if (!stored || stored->finalLink().empty()) return tryEnlace(kind, std::move(screen), std::move(list), index + 1);
    const std::string host = stored->host();
    auto address = hostPageRedirectAddress(stored->finalLink());
    if (!address) return tryEnlace(kind, std::move(screen), std::move(list), index + 1);

    // The answer comes on the URL session's thread: the chain goes on from the main queue,
    // where its links and the screen live. The links are moved on to the main queue, never
    // read or released on the session's thread.
    net::UrlSession::shared().get(*address, [kind, screen, host, list = std::move(list), index, stored](
                                                const net::HttpResponse& answer) mutable {
        bool failed = true;
        std::optional<std::string> hostPage;
        finalURLCompletion(answer, [&](bool f, std::optional<std::string> reached) {
            failed = f;
            hostPage = std::move(reached);
        });
        auto siteFailure = site::siteHopFailure(answer);
        dispatch::main().async([kind, screen, failed, hostPage, host, list = std::move(list), index,
                                stored = std::move(stored), siteFailure]() mutable {
            if (siteFailure) {
                if (auto alive = screen.lock()) alive->requestFailed(*siteFailure);
                return;
            }
            hostLinkFetched(kind, screen, failed, hostPage, host, std::move(list), index, stored);
        });
    });
}

}  // namespace resolution
