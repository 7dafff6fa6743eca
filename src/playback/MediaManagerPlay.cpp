// The play side of a request: accepting an automatically chosen stream, resolving a link
// chosen by hand, and handing the stream to the player or the Cast receiver.

#include "platform/db/ObjectDatabase.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"
#include "platform/net/http/UrlEncoding.h"
#include "platform/net/http/UrlSession.h"
#include "playback/MediaManager.h"
#include "playback/SitePageAddress.h"
#include "playback/StreamHandOff.h"
#include "playback/resolution/HostPageRedirect.h"
#include "site/Account.h"
#include "site/LinksPages.h"
#include "site/RequestFailure.h"
#include "site/Scrapper.h"
#include "site/SiteRequest.h"
#include "support/ErrorAlert.h"
#include "support/LoadingOverlay.h"

#include <QUrl>

namespace {

// Asks the registered hand-off for the stream's duration; without one nothing can play.
void probe(const playback::StreamRequest& stream, std::function<void(std::optional<double>)> done) {
    // When no hand-off is registered, `done` is posted with no duration, and callers treat that as
    // a rejected stream.
    auto handOff = playback::streamHandOff();
    if (!handOff) {
        console::line("no player is registered");
        dispatch::main().async([done = std::move(done)] { done(std::nullopt); });
        return;
    }
    handOff->probeDuration(stream, std::move(done));
}

// Only a present, strictly positive duration counts: 0, a negative value or NaN all reject the
// stream.
bool accepted(const std::optional<double>& seconds) { return seconds && *seconds > 0; }

}  // namespace

void MediaManager::candidateResolved(bool failed, std::optional<Json> result, const std::shared_ptr<Enlace>& link,
                                     const resolution::Candidates& list, std::size_t index) {
    // A failed or empty exchange passes straight to the next candidate, at `index + 1`.
    if (failed || !result) return tryEnlaceToPlay(list, index + 1);
    const std::string url = resolution::streamAddress(*result);
    // Every result brings its own headers: none when it names none.
    playerHeaders = resolution::streamHeaders(*result);

    std::weak_ptr<MediaManager> weak = weakSelf();
    // The probe's answer goes through the weak handle: if the screen is gone or the user left the
    // wait, the chain stops here.
    probe({url, playerHeaders}, [weak, url, link, list, index](std::optional<double> seconds) {
        auto self = weak.lock();
        if (!self) return;
        if (!accepted(seconds)) return self->tryEnlaceToPlay(list, index + 1);
        // `videoDuration` is set only for a stream accepted through this automatic chain.
        self->videoDuration = seconds;
        hideLoadingOverlay(self->view());
        // The chosen link is read again from a freshly opened database handle; if the handle
        // cannot open, the no-link alert is posted and nothing plays.
        auto database = db::Database::open();
        if (!database) {
            dispatch::main().async([weak] {
                if (auto screen = weak.lock()) screen->showNoEnlaceAlert();
            });
            return;
        }
        // A null or unmanaged link leaves `enlaceActual` empty. chooseNextCapituloEnlace then has
        // no link to copy and ends with the error alert.
        self->enlaceActual =
            link && link->isManaged() ? database->resolve(db::ThreadSafeReference<Enlace>(link)) : nullptr;
        self->playVideo(url);
    });
}

// Plays with whatever `playerHeaders` holds at this moment, so callers set the headers first.
// Without a hand-off it only logs, and the overlay is already off.
void MediaManager::playVideo(const std::string& url) {
    auto handOff = playback::streamHandOff();
    if (!handOff) {
        console::line("no player is registered");
        return;
    }
    handOff->playVideo(*this, {url, playerHeaders});
}

// Takes one of three routes. A known host link goes straight to the descriptor exchange; a missing
// redirect path reads the link page first; otherwise the host page redirect is followed.
void MediaManager::playEnlace(const std::shared_ptr<Enlace>& link) {
    if (!link || !link->isManaged()) {
        hideLoadingOverlay(view());
        showErrorAlert();
        return;
    }
    std::weak_ptr<MediaManager> weak = weakSelf();
    auto resolved = [weak](bool failed, std::optional<Json> result) {
        if (auto self = weak.lock()) self->enlaceResolved(failed, std::move(result));
    };
    if (!link->hostLink().empty()) return requestDescriptor(link->host(), link->hostLink(), resolved);

    if (link->finalLink().empty()) {
        // Without a redirect path the redirect would start at the site's home page: read the
        // link page first; a page that gives no path ends the request.
        if (!net::parseUrl(link->href())) {
            hideLoadingOverlay(view());
            showErrorAlert();
            return;
        }
        // The session number at the time of asking lets linkPageFailure judge the answer against
        // the session the request was made in.
        const site::SessionNumber asked = site::Account::shared().session();
        site::getPage(link->href(), [weak, link, asked](const net::HttpResponse& answer) {
            if (auto failure = site::linkPageFailure(answer, asked)) {
                if (auto self = weak.lock()) self->requestFailed(*failure);
                return;
            }
            parseFinalLink(answer, link, [weak, link, answer](bool failed) {
                auto self = weak.lock();
                if (!self) return;
                // Success is judged by whether a redirect path was kept, not by the `failed` flag.
                if (link->finalLink().empty()) {
                    // The page's own failure (its status) is the site's to name; a link that
                    // could not be kept here is not.
                    const auto pageFailure = failed ? site::answerFailure(answer) : std::nullopt;
                    if (pageFailure) return self->requestFailed(*pageFailure);
                    hideLoadingOverlay(self->view());
                    showErrorAlert();
                    return;
                }
                self->resolveHostPage(link);
            });
        });
        return;
    }
    resolveHostPage(link);
}

void MediaManager::resolveHostPage(const std::shared_ptr<Enlace>& link) {
    // The redirect address is derived from the link's redirect path; a path that yields none ends
    // the request with the error alert.
    auto address = resolution::hostPageRedirectAddress(link->finalLink());
    if (!address) {
        hideLoadingOverlay(view());
        showErrorAlert();
        return;
    }
    const std::string host = link->host();
    // The link travels into the callback as a thread-safe reference, which is what keepHostPage
    // receives.
    db::ThreadSafeReference<Enlace> reference(link);
    std::weak_ptr<MediaManager> weak = weakSelf();
    resolution::followHostPageRedirect(*address, [weak, host, reference](resolution::HostPageHop hop) {
        auto self = weak.lock();
        if (!self) return;
        // A failure the site names goes through requestFailed, which offers "Reintentar"; any
        // other failed hop gets the common alert.
        if (hop.siteFailure) return self->requestFailed(*hop.siteFailure);
        if (hop.failed || !hop.hostPage) {
            hideLoadingOverlay(self->view());
            showErrorAlert();
            return;
        }
        // The host page is stored on the link before its descriptor is requested.
        playback::keepHostPage(reference, *hop.hostPage);
        self->requestDescriptor(host, *hop.hostPage, [weak](bool failed, std::optional<Json> result) {
            if (auto screen = weak.lock()) screen->enlaceResolved(failed, std::move(result));
        });
    });
}

// Every outcome removes the overlay first. A result counts only if its "url" field is a string;
// its headers then replace `playerHeaders` before play starts.
void MediaManager::enlaceResolved(bool failed, std::optional<Json> result) {
    hideLoadingOverlay(view());
    if (failed || !result || !(*result)["url"].string()) {
        showErrorAlert();
        return;
    }
    playerHeaders = resolution::streamHeaders(*result);
    playVideo(resolution::streamAddress(*result));
}
