// The download side of a request: accepting a stream that the download chain resolved and
// handing it to the download manager.

#include "model/MediaDetails.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/net/http/UrlEncoding.h"
#include "platform/ui/controllers/AlertView.h"
#include "playback/DownloadStart.h"
#include "playback/MediaManager.h"
#include "playback/StreamHandOff.h"
#include "support/ErrorAlert.h"
#include "support/LoadingOverlay.h"

#include <QPointer>

// Builds the download's file name from the title. A series episode, say season 2 episode 10 of
// "Dark", gives "Dark T2E10.mp4", and a film gives "Dark.mp4". A title without details counts as a
// film; a series with no `actualChapter` gives nothing, which acceptDownload turns into the error
// alert.
std::optional<std::string> MediaManager::downloadFileName() const {
    if (!finalMedia) return std::nullopt;
    auto details = finalMedia->mediaDetails();
    std::string name = finalMedia->title();
    if (details && details->isSerie()) {
        if (!actualChapter) return std::nullopt;
        name += " T" + std::to_string(actualChapter->temporada()) + "E" + std::to_string(actualChapter->capitulo());
    }
    return name + ".mp4";
}

void MediaManager::startDownload(bool failed, std::optional<Json> result, const resolution::Candidates& list,
                                 std::size_t index) {
    // A failed or empty descriptor exchange moves the chain on to the candidate after this one.
    if (failed || !result) return tryEnlaceToDownload(list, index + 1);
    const std::string url = resolution::streamAddress(*result);
    // The result's headers are stored on the screen before probing, so both the probe and
    // addDownload use them.
    playerHeaders = resolution::streamHeaders(*result);

    auto handOff = playback::streamHandOff();
    std::weak_ptr<MediaManager> weak = weakSelf();
    auto decide = [weak, url, list, index](std::optional<double> seconds) {
        auto self = weak.lock();
        if (!self) return;
        // A stream is accepted only when its duration is present and above 0 and its address
        // parses; the negated comparison also rejects a NaN duration.
        if (!seconds || !(*seconds > 0) || !net::parseUrl(url)) return self->tryEnlaceToDownload(list, index + 1);
        self->acceptDownload(url, list, index);
    };
    if (!handOff) {
        console::line("no player is registered");
        // Posted to the main queue rather than called in place, so the rejection still reaches
        // `decide` on a later main-queue turn.
        dispatch::main().async([decide] { decide(std::nullopt); });
        return;
    }
    handOff->probeDuration({url, playerHeaders}, decide);
}

void MediaManager::acceptDownload(const std::string& url, const resolution::Candidates&, std::size_t) {
    auto name = downloadFileName();
    if (!name) {
        hideLoadingOverlay(view());
        showErrorAlert();
        return;
    }
    const auto added = playback::addDownload({*name, url, myDownloadPath, playerHeaders});
    // addDownload has three outcomes: the name is already listed (its own alert), refused (the
    // common alert), or added (the success alert below).
    if (added == playback::DownloadAdded::alreadyListed) {
        hideLoadingOverlay(view());
        showErrorAlert(std::string(kAlreadyDownloadingMessage));
        return;
    }
    if (added == playback::DownloadAdded::refused) {
        hideLoadingOverlay(view());
        showErrorAlert();
        return;
    }
    auto alert = ui::AlertView::make();
    // QPointer empties when the screen object is destroyed, so the button and the posted block
    // both check it before touching the screen.
    QPointer<MediaManager> screen(this);
    alert->addButton("Ver descargas", [screen] {
        if (screen) screen->performSegue("Descargas");
    });
    dispatch::main().async([screen, alert] {
        if (screen) hideLoadingOverlay(screen->view());
        alert->showTitle("Descarga iniciada correctamente", "\u00a1La descarga se ha iniciado correctamente!",
                         ui::AlertViewStyle::success, "Ok", 0, std::nullopt, QColor(0xFF, 0xFF, 0xFF));
    });
}
