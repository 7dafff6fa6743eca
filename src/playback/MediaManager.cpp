// The media screen's base: its fields, its life cycle, the title logo and the endings of a
// request that reach the user.

#include "playback/MediaManager.h"

#include "metadata/TMDBManager.h"
#include "model/MediaDetails.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/http/UrlEncoding.h"
#include "platform/ui/controls/ImageLoader.h"
#include "platform/ui/controls/ImageView.h"
#include "playback/DownloadsFolder.h"
#include "support/ErrorAlert.h"
#include "support/LoadWait.h"
#include "support/LoadingOverlay.h"

#include <QLocale>
#include <QPointer>

#include <algorithm>


MediaManager::MediaManager()
    : myDownloadPath(playback::downloadsFolder()), self_(this, [](MediaManager*) {}) {}

MediaManager::~MediaManager() {
    request_.reset();
    self_.reset();
}

void MediaManager::beginRequest(const std::string& what, std::function<void()> retry) {
    // A new handle: steps of an earlier request, if any are still to come, stop.
    request_ = std::shared_ptr<MediaManager>(this, [](MediaManager*) {});
    const std::uint64_t number = ++requestNumber_;
    retry_ = retry;
    std::weak_ptr<MediaManager> screen = self_;
    showLoadWait(
        *this,
        [screen, number] {
            auto self = screen.lock();
            if (self && self->requestNumber_ == number) self->request_.reset();
        },
        {[what] { return loadFailedMessage(what); }, std::move(retry), {}});
}

void MediaManager::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    addCastButton();
}

void MediaManager::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    showTitleLogo();
}

void MediaManager::showTitleLogo() {
    if (!finalMedia) return;
    // Until a logo comes (or when none does) the bar names the title in capitals, as the logos
    // write it, unless the screen gave the bar a title of its own.
    if (navigationItem().title().empty() && !navigationItem().titleView())
        navigationItem().setTitle(QLocale().toUpper(QString::fromStdString(finalMedia->title())).toStdString());
    auto details = finalMedia->mediaDetails();
    const bool serie = details && details->isSerie();
    const std::string id = !details ? std::string() : serie ? details->thetvdb() : details->imdb();
    QPointer<MediaManager> weak(this);
    TMDBManager::shared().getLogo(serie ? Trakt::MediaType::shows : Trakt::MediaType::movies, id,
                                  [weak](std::optional<std::string> logo, TMDBManager::Error) {
        dispatch::main().async([weak, logo] {
            if (!weak || !logo || !net::parseUrl(*logo)) return;
            // As wide as the screen: the bar fits its title view into the room it has.
            const double width = weak->view()->bounds().width() > 0 ? weak->view()->bounds().width() : 320;
            auto view = std::make_shared<std::unique_ptr<ui::ImageView>>(
                std::make_unique<ui::ImageView>(ui::Rect(0, 0, width, 40)));
            (*view)->setClipsToBounds(true);
            (*view)->setContentMode(ui::ContentMode::scaleAspectFit);
            ui::ImageView& target = **view;
            ui::ImageLoader::shared().setImage(target, *logo, {}, [weak, view](bool loaded) {
                // After a failed load the bar keeps its text title.
                if (!weak || !loaded || !*view) return;
                // As wide as the logo at the bar's height, so that the room beside it stays
                // for the back button.
                const QImage logoImage = (*view)->image();
                const ui::Rect frame = (*view)->frame();
                if (!logoImage.isNull() && logoImage.height() > 0)
                    (*view)->setFrame(ui::Rect(0, 0, std::min(frame.width(), frame.height() * logoImage.width() / logoImage.height()),
                                               frame.height()));
                weak->navigationItem().setTitleView(std::move(*view));
            });
        });
    });
}

void MediaManager::goToEnlaces() {
    hideLoadingOverlay(view());
    performSegue("toEnlaces", std::any(this));
}

void MediaManager::showNoEnlaceAlert() {
    hideLoadingOverlay(view());
    showErrorAlert(std::string(kNoEnlaceMessage));
}

void MediaManager::chainRanOut(resolution::ChainKind) {
    // One alert: the no-link text says what happened.
    showNoEnlaceAlert();
}

void MediaManager::requestFailed(const site::RequestFailure& failure) {
    hideLoadingOverlay(view());
    // Signed in, the lapse has been reported: its notice and the login say it.
    if (failure.kind == site::FailureKind::sessionLapsed && UserDefaults::standard().boolean("logged")) return;
    offerRetry(*this, {site::failureMessage(failure), retry_, {}});
}

void MediaManager::requestDescriptor(const std::string& host, const std::string& url,
                                     resolution::DescriptorCompletion completion) {
    std::weak_ptr<MediaManager> weak = weakSelf();
    resolution::requestDescriptor(host, url,
                                  [weak](std::shared_ptr<net::HttpSession> session) {
                                      if (auto self = weak.lock()) self->manager = std::move(session);
                                  },
                                  std::move(completion));
}
