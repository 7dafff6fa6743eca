// The links screen's download action: a row's link resolved into its stream and handed to the
// download manager.
//
// The confirmation "Descarga iniciada correctamente" comes only once the manager lists the
// download; until then the loading overlay covers the screen. Every dead end (a link page that
// fails or names no redirect, a redirect without a response, a failed descriptor exchange, an
// address that is no stream) removes the overlay and shows the common error alert, and a file
// the manager already lists is said so. The stream's headers go with the download.

#include "model/MediaDetails.h"
#include "model/MyMedia.h"
#include "platform/db/ObjectDatabase.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/net/http/UrlEncoding.h"
#include "platform/net/http/UrlSession.h"
#include "platform/ui/controllers/AlertView.h"
#include "playback/DownloadStart.h"
#include "playback/Enlaces.h"
#include "playback/SitePageAddress.h"
#include "playback/resolution/HostPageRedirect.h"
#include "site/Account.h"
#include "site/LinkHostResolution.h"
#include "site/LinksPages.h"
#include "site/RequestFailure.h"
#include "site/Scrapper.h"
#include "site/SiteRequest.h"
#include "support/ErrorAlert.h"
#include "support/LoadingOverlay.h"

namespace {

// The links screen as the steps of a download see it: empty once the screen has gone or the
// user left the download's wait.
std::shared_ptr<Enlaces> alive(const std::weak_ptr<MediaManager>& request) {
    return std::static_pointer_cast<Enlaces>(request.lock());
}

}  // namespace

void Enlaces::downloadRow(ui::TableView& tableView, ui::IndexPath indexPath) {
    tableView.setEditing(false, true);
    auto details = finalMedia ? finalMedia->mediaDetails() : nullptr;
    const bool film = details && !details->isSerie();
    auto link = indexPath.row() >= 0 ? enlaceAt(static_cast<std::size_t>(indexPath.row())) : nullptr;
    std::shared_ptr<Capitulo> episode = film ? nullptr : MyMedia::shared().capituloActual;
    if (!link || (!film && !episode)) return;

    // Named now: the episode is the one current when the user asked, whatever comes later.
    std::string fileName = finalMedia->title();
    if (episode) fileName += " T" + std::to_string(episode->temporada()) + "E" + std::to_string(episode->capitulo());
    fileName += ".mp4";

    QPointer<Enlaces> screen(this);
    QPointer<ui::TableView> table(&tableView);
    beginRequest("la descarga", [screen, table, indexPath] {
        if (screen && table) screen->downloadRow(*table, indexPath);
    });
    const std::weak_ptr<MediaManager> request = weakSelf();
    auto resolve = [request, link, film, fileName] {
        auto self = alive(request);
        if (!self) return;
        if (film) self->enlaceActual = link;
        self->fetchHostLinkForDownload(link, [request, film, fileName](const playback::StreamRequest& stream, bool failed) {
            auto self = alive(request);
        if (!self) return;
            if (film) return self->startEnlaceDownload(stream, failed, fileName);
            self->startCapituloEnlaceDownload(stream, failed, fileName);
        });
    };
    if (!link->finalLink().empty()) return resolve();

    if (!net::parseUrl(link->href())) return endDownloadWithError();
    const site::SessionNumber asked = site::Account::shared().session();
    site::getPage(link->href(), [request, link, resolve, asked](const net::HttpResponse& answer) {
        if (auto failure = site::linkPageFailure(answer, asked)) {
            if (auto self = alive(request)) self->requestFailed(*failure);
            return;
        }
        parseFinalLink(answer, link, [request, link, resolve, answer](bool failed) {
            auto self = alive(request);
            if (!self) return;
            // The page's own failure (its status) is the site's to name; a link that could not
            // be kept here is not.
            const auto pageFailure = failed ? site::answerFailure(answer) : std::nullopt;
            if (pageFailure) return self->requestFailed(*pageFailure);
            // A page without a redirect path names no link: following an empty path would
            // only reach the site's home page.
            if (failed || link->finalLink().empty()) return self->endDownloadWithError();
            resolve();
        });
    });
}

void Enlaces::fetchHostLinkForDownload(const std::shared_ptr<Enlace>& link, StreamCompletion completion) {
    const std::string host = link->host();
    const std::weak_ptr<MediaManager> request = weakSelf();
    auto describe = [request, host, completion](const std::string& hostPage) {
        auto self = alive(request);
        if (!self) return;
        self->requestDescriptor(host, hostPage, [request, completion](bool failed, std::optional<Json> result) {
            auto self = alive(request);
        if (!self) return;
            if (failed || !result) return completion({}, true);
            playback::StreamRequest stream{resolution::streamAddress(*result), resolution::streamHeaders(*result)};
            // The address carries the host's tokens: it is kept, never printed.
            self->actualURL = stream.url;
            completion(stream, false);
        });
    };
    if (!link->hostLink().empty()) return describe(link->hostLink());

    // The download follows the redirect from the site's bare address.
    auto address = site::redirectAddress(link->finalLink());
    if (!address) return completion({}, true);
    db::ThreadSafeReference<Enlace> reference(link);
    resolution::followHostPageRedirect(*address, [request, reference, describe, completion](resolution::HostPageHop hop) {
        auto self = alive(request);
        if (!self) return;
        if (hop.siteFailure) return self->requestFailed(*hop.siteFailure);
        if (hop.failed || !hop.hostPage) return completion({}, true);
        playback::keepHostPage(reference, *hop.hostPage);
        describe(*hop.hostPage);
    });
}

void Enlaces::startEnlaceDownload(const playback::StreamRequest& stream, bool failed, const std::string& fileName) {
    startNamedDownload(stream, failed, fileName, false);
}

void Enlaces::startCapituloEnlaceDownload(const playback::StreamRequest& stream, bool failed,
                                          const std::string& fileName) {
    startNamedDownload(stream, failed, fileName, true);
}

void Enlaces::startNamedDownload(const playback::StreamRequest& stream, bool failed, const std::string& fileName,
                                 bool episode) {
    if (failed || !net::parseUrl(stream.url)) return endDownloadWithError();
    switch (playback::addDownload({fileName, stream.url, myDownloadPath, stream.headers})) {
    case playback::DownloadAdded::added:
        hideLoadingOverlay(view());
        showDownloadStartedAlert(episode);
        return;
    case playback::DownloadAdded::alreadyListed:
        return endDownloadWithError(std::string(kAlreadyDownloadingMessage));
    case playback::DownloadAdded::refused:
        return endDownloadWithError();
    }
}

void Enlaces::endDownloadWithError(std::optional<std::string> message) {
    hideLoadingOverlay(view());
    showErrorAlert(std::move(message));
}

void Enlaces::showDownloadStartedAlert(bool episode) {
    auto alert = ui::AlertView::make();
    QPointer<Enlaces> self(this);
    alert->addButton("Ver descargas", [self, episode] {
        if (!episode) {
            if (self) self->performSegue("Descargas");
            return;
        }
        console::debug("VER DESCARGAS");
        dispatch::main().async([self] {
            if (self) self->performSegue("Descargas");
        });
    });
    dispatch::main().async([alert] {
        alert->showTitle("Descarga iniciada correctamente", "\u00a1La descarga se ha iniciado correctamente!",
                         ui::AlertViewStyle::success, "Ok", 0, std::nullopt, QColor(0xFF, 0xFF, 0xFF));
    });
}
