// The offer of the next episode when the player of a series episode closes, and playing it
// with the link most like the one just played.

#include "model/MediaDetails.h"
#include "model/MyMedia.h"
#include "platform/db/ObjectDatabase.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/net/http/UrlEncoding.h"
#include "platform/ui/controllers/AlertView.h"
#include "playback/MediaManager.h"
#include "playback/NextEpisode.h"
#include "site/LinksPages.h"
#include "site/Scrapper.h"
#include "site/SiteRequest.h"
#include "support/ErrorAlert.h"
#include "support/HexColor.h"
#include "support/LoadingOverlay.h"

namespace {

bool isSeries(const std::shared_ptr<Media>& title) {
    auto details = title ? title->mediaDetails() : nullptr;
    return details && details->isSerie();
}

// Marks the episode just watched as seen on the site.
void markWatched() {
    auto current = MyMedia::shared().capituloActual;
    if (!current) return;
    Scrapper::shared().setEpisodeStatus(current->id(), "seen", [](bool failed) {
        if (!failed) console::debug("Actualizado a visto");
    });
}

}  // namespace

void MediaManager::offerNextCapitulo() {
    if (!isSeries(finalMedia)) return;
    ui::AlertViewAppearance appearance;
    appearance.showCloseButton = false;
    auto alert = ui::AlertView::make(appearance);
    std::weak_ptr<MediaManager> weak = weakSelf();
    alert->addButton("\u00a1Claro!", [weak] {
        if (auto self = weak.lock()) self->acceptNextCapitulo();
    });
    alert->addButton(
        "Ahora no",
        [weak] {
            if (auto self = weak.lock()) self->declineNextCapitulo();
        },
        colorFromHexString("#CC0000"), QColor(Qt::white));
    alert->setPreferredButton("\u00a1Claro!");
    alert->setCancelButton("Ahora no");
    dispatch::main().async([alert] { alert->showSuccess("\u00a1Ey!", "\u00bfQuieres ver el pr\u00f3ximo cap\u00edtulo?"); });
}

void MediaManager::acceptNextCapitulo() {
    markWatched();
    playNextCapitulo();
}

void MediaManager::declineNextCapitulo() { markWatched(); }

void MediaManager::playNextCapitulo() {
    if (!isSeries(finalMedia)) return;
    std::weak_ptr<MediaManager> screen = self_;
    beginRequest("el pr\u00f3ximo cap\u00edtulo", [screen] {
        if (auto self = screen.lock()) self->playNextCapitulo();
    });
    loadNextCapitulo();
}

void MediaManager::loadNextCapitulo() {
    // What an earlier offer found is not the next episode of this one.
    nextChapter = nullptr;
    auto current = MyMedia::shared().capituloActual;
    auto series = MyMedia::shared().mediaActual;
    auto details = series ? series->mediaDetails() : nullptr;
    if (!current || !details) {
        hideLoadingOverlay(view());
        showErrorAlert();
        return;
    }
    nextChapter = playback::findNextCapitulo(*details, *current);
    if (!nextChapter) return chooseNextCapituloEnlace(false);  // ends with the alert

    // The choice runs on the links the episode's page offers now: links stored earlier may be
    // stale or missing (an episode whose links screen was never opened has none). Without a
    // page to ask, or when it cannot be read, the stored links are all there is to choose from.
    if (!net::parseUrl(nextChapter->href())) return chooseNextCapituloEnlace(false);
    db::ThreadSafeReference<Capitulo> reference(nextChapter);
    std::weak_ptr<MediaManager> weak = weakSelf();
    const site::SessionNumber asked = site::Account::shared().session();
    site::getPage(nextChapter->href(), [weak, reference, asked](const net::HttpResponse& answer) {
        parseEnlacesPage(answer, reference, asked, nullptr, [weak](bool) {
            if (auto self = weak.lock()) self->chooseNextCapituloEnlace(false);
        });
    });
}

void MediaManager::chooseNextCapituloEnlace(bool failed) {
    if (failed || !nextChapter || !enlaceActual) {
        hideLoadingOverlay(view());
        showErrorAlert();
        return;
    }
    const playback::LinkTemplate like{enlaceActual->host(), enlaceActual->idioma(), enlaceActual->subtitulos()};
    auto link = playback::chooseLinkLike(*nextChapter, like);
    if (!link) {
        hideLoadingOverlay(view());
        showErrorAlert();
        return;
    }
    std::weak_ptr<MediaManager> weak = weakSelf();
    auto episode = nextChapter;
    // The next episode is the one that plays now: it is posted, marked seen and offered from.
    auto play = [weak, link, episode] {
        auto self = weak.lock();
        if (!self) return;
        self->actualChapter = episode;
        MyMedia::shared().capituloActual = episode;
        self->playEnlace(link);
    };
    if (link->finalLink().empty() && net::parseUrl(link->href())) {
        site::getPage(link->href(), [link, play](const net::HttpResponse& answer) {
            parseFinalLink(answer, link, [play](bool) { play(); });
        });
        return;
    }
    play();
}
