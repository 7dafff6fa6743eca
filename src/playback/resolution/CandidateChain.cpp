/*
 * Walks a list of candidate links one at a time: tryEnlace reads a missing redirect path from the
 * link page, fetchHostLink re-reads the stored link and follows the site's redirect, and
 * hostLinkFetched hands the host page to the screen's descriptor exchange. A failed candidate
 * calls tryEnlace with index + 1, so control loops through these functions; the screen is held
 * weakly and every step stops once it has gone.
 */
#include "playback/resolution/CandidateChain.h"

#include "platform/db/ObjectDatabase.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Settings.h"
#include "platform/net/http/UrlEncoding.h"
#include "playback/resolution/HostPageRedirect.h"
#include "site/LinkHostResolution.h"
#include "site/LinksPages.h"
#include "site/ServedPage.h"
#include "site/SiteRequest.h"

namespace resolution {
namespace {

// Runs `step` with the screen on the main queue, later; nothing when the screen has gone.
template <class Step> void onMainQueue(const std::weak_ptr<ChainScreen>& screen, Step step) {
    // The screen is locked again when the block runs, as it may go between queuing and running.
    dispatch::main().async([screen, step = std::move(step)]() mutable {
        if (auto alive = screen.lock()) step(*alive);
    });
}

void hostLinkFetched(ChainKind kind, const std::weak_ptr<ChainScreen>& screen, bool failed,
                     const std::optional<std::string>& address, const std::string& host, Candidates list,
                     std::size_t index, const std::shared_ptr<Enlace>& link) {
    auto alive = screen.lock();
    if (!alive) return;
    // A failed redirect or one with no host page moves on to the next candidate.
    if (failed || !address) return tryEnlace(kind, screen, std::move(list), index + 1);
    alive->requestDescriptor(host, *address, [kind, screen, list, index, link](bool failed, std::optional<Json> result) {
        auto alive = screen.lock();
        if (!alive) return;
        // The kind fixed at the start picks the ending, so a play chain never starts a download.
        if (kind == ChainKind::Play) {
            alive->candidateResolved(failed, std::move(result), link, list, index);
        } else {
            alive->startDownload(failed, std::move(result), list, index);
        }
    });
}

}  // namespace

std::optional<std::string> hostPageRedirectAddress(const std::string& finalLink) {
    return site::redirectAddress(finalLink, settings::siteUrl.value());
}

void tryEnlace(ChainKind kind, std::weak_ptr<ChainScreen> screen, Candidates list, std::size_t index) {
    auto alive = screen.lock();
    if (!alive) return;
    // Example: with three candidates, index 3 ends the chain; an empty list ends at index 0 with
    // no request. The ending is queued, not called inside this call.
    if (index >= list.size()) {
        onMainQueue(screen, [kind](ChainScreen& s) { s.chainRanOut(kind); });
        return;
    }
    std::shared_ptr<Enlace> link = list[index];
    // The link page is read only for a stored link with no redirect path yet and an href that
    // parses; otherwise the redirect step runs at once.
    if (link && link->isManaged() && link->finalLink().empty() && net::parseUrl(link->href())) {
        // The session is taken before the request and passed with the answer to linkPageFailure.
        const site::SessionNumber asked = site::Account::shared().session();
        site::getPage(link->href(), [kind, screen, list, index, link, asked](const net::HttpResponse& answer) {
            if (auto failure = site::linkPageFailure(answer, asked)) {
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
        // The link is resolved anew, so one deleted meanwhile yields nothing and counts as a
        // failed candidate.
        if (auto database = db::Database::open()) stored = database->resolve(db::ThreadSafeReference<Enlace>(link));
    }
    // A link no longer stored, or whose link page is gone or shows no redirect path, is a failed
    // candidate like any other: the next one is tried.
    if (!stored || stored->finalLink().empty()) return tryEnlace(kind, std::move(screen), std::move(list), index + 1);
    const std::string host = stored->host();
    auto address = hostPageRedirectAddress(stored->finalLink());
    if (!address) return tryEnlace(kind, std::move(screen), std::move(list), index + 1);

    // The chain goes on from the main queue, where its links and the screen live.
    followHostPageRedirect(*address, [kind, screen, host, list = std::move(list), index,
                                      stored = std::move(stored)](HostPageHop hop) mutable {
        // This case ends the whole chain instead of moving on; the screen is told directly.
        if (hop.siteFailure) {
            if (auto alive = screen.lock()) alive->requestFailed(*hop.siteFailure);
            return;
        }
        hostLinkFetched(kind, screen, hop.failed, hop.hostPage, host, std::move(list), index, stored);
    });
}

}  // namespace resolution
