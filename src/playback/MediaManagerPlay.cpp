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
#include "site/LinksPages.h"
#include "site/RequestFailure.h"
#include "site/Scrapper.h"
#include "site/SiteRequest.h"
#include "support/ErrorAlert.h"
#include "support/LoadingOverlay.h"
#include "support/net/FinalURLCompletion.h"

#include <QUrl>

namespace {

// Asks the registered hand-off for the stream's duration; without one nothing can play.
void probe(const playback::StreamRequest& stream, std::function<void(std::optional<double>)> done) {
    auto handOff = playback::streamHandOff();
    if (!handOff) {
        console::line("no player is registered");
        dispatch::main().async([done = std::move(done)] { done(std::nullopt); });
        return;
    }
    handOff->probeDuration(stream, std::move(done));
}

bool accepted(const std::optional<double>& seconds) { return seconds && *seconds > 0; }

}  // namespace

void MediaManager::candidateResolved(bool failed, std::optional<Json> result, const std::shared_ptr<Enlace>& link,
                                     const resolution::Candidates& list, std::size_t index) {
    if (failed || !result) return tryEnlaceToPlay(list, index + 1);
    const std::string url = resolution::streamAddress(*result);
    // Every result brings its own headers: none when it names none.
    playerHeaders = resolution::streamHeaders(*result);

    std::weak_ptr<MediaManager> weak = weakSelf();
    probe({url, playerHeaders}, [weak, url, link, list, index](std::optional<double> seconds) {
        auto self = weak.lock();
        if (!self) return;
        if (!accepted(seconds)) return self->tryEnlaceToPlay(list, index + 1);
        self->videoDuration = seconds;
        hideLoadingOverlay(self->view());
        auto database = db::Database::open();
        if (!database) {
            dispatch::main().async([weak] {
                if (auto screen = weak.lock()) screen->showNoEnlaceAlert();
            });
            return;
        }
        self->enlaceActual =
            link && link->isManaged() ? database->resolve(db::ThreadSafeReference<Enlace>(link)) : nullptr;
        self->playVideo(url);
    });
}

void MediaManager::playVideo(const std::string& url) {
    auto handOff = playback::streamHandOff();
    if (!handOff) {
        console::line("no player is registered");
        return;
    }
    handOff->playVideo(*this, {url, playerHeaders});
}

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
        site::getPage(link->href(), [weak, link](const net::HttpResponse& answer) {
            parseFinalLink(answer, link, [weak, link, answer](bool failed) {
                auto self = weak.lock();
                if (!self) return;
                if (link->finalLink().empty()) {
                    if (failed) return self->requestFailed(site::refusedPageFailure(answer));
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
    auto address = resolution::hostPageRedirectAddress(link->finalLink());
    if (!address) {
        hideLoadingOverlay(view());
        showErrorAlert();
        return;
    }
    const std::string host = link->host();
    db::ThreadSafeReference<Enlace> reference(link);
    std::weak_ptr<MediaManager> weak = weakSelf();
    net::UrlSession::shared().get(*address, [weak, host, reference](const net::HttpResponse& answer) {
        bool failed = true;
        std::optional<std::string> hostPage;
        finalURLCompletion(answer, [&](bool f, std::optional<std::string> reached) {
            failed = f;
            hostPage = std::move(reached);
        });
        auto siteFailure = site::siteHopFailure(answer);
        // The link and the screen live on the main queue.
        dispatch::main().async([weak, host, reference, failed, hostPage, siteFailure] {
            auto self = weak.lock();
            if (!self) return;
            if (siteFailure) return self->requestFailed(*siteFailure);
            if (failed || !hostPage) {
                hideLoadingOverlay(self->view());
                showErrorAlert();
                return;
            }
            // A redirect that never left the site reached no host page: nothing to keep.
            if (!playback::isSitePage(*hostPage)) {
                auto database = db::Database::open();
                auto stored = database ? database->resolve(reference) : nullptr;
                if (stored && database->write([&] { stored->setHostLink(*hostPage); })) {
                    Scrapper::shared().updateLink(stored);
                }
            }
            self->requestDescriptor(host, *hostPage, [weak](bool failed, std::optional<Json> result) {
                if (auto screen = weak.lock()) screen->enlaceResolved(failed, std::move(result));
            });
        });
    });
}

void MediaManager::enlaceResolved(bool failed, std::optional<Json> result) {
    hideLoadingOverlay(view());
    if (failed || !result || !(*result)["url"].string()) {
        showErrorAlert();
        return;
    }
    playerHeaders = resolution::streamHeaders(*result);
    playVideo(resolution::streamAddress(*result));
}
