// One click: an audio label -> language preferences -> the title's or episode's links (as the
// links page lists them now; the stored ones when it cannot be had) -> the automatic choice ->
// a candidate chain.

#include "model/MediaDetails.h"
#include "model/MyMedia.h"
#include "platform/db/ObjectDatabase.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/net/http/UrlEncoding.h"
#include "playback/MediaManager.h"
#include "playback/resolution/LinkChoice.h"
#include "site/LinksPages.h"
#include "site/RequestFailure.h"
#include "site/SiteRequest.h"
#include "support/ErrorAlert.h"
#include "support/LoadingOverlay.h"

using resolution::ChainKind;
using Preferences = std::shared_ptr<const resolution::LinkPreferences>;

void MediaManager::oneClickPlay(const std::string& label) { oneClick(ChainKind::Play, label); }

void MediaManager::oneClickDownload(const std::string& label) { oneClick(ChainKind::Download, label); }

void MediaManager::oneClick(ChainKind kind, const std::string& label) {
    auto preferences = std::make_shared<const resolution::LinkPreferences>(resolution::preferencesForLabel(label));
    // Tried again, the request is the same: this title, this episode, this label.
    std::weak_ptr<MediaManager> screen = self_;
    auto retry = [screen, kind, label, episode = actualChapter] {
        auto self = screen.lock();
        if (!self) return;
        self->actualChapter = episode;
        self->oneClick(kind, label);
    };
    const char* what = resolution::wantsAllLinks(*preferences) ? "los enlaces"
                       : kind == ChainKind::Download          ? "la descarga"
                                                              : "el v\u00eddeo";
    beginRequest(what, std::move(retry));
    if (!actualChapter) return loadEnlaces(kind, finalMedia, preferences);

    auto episode = actualChapter;
    if (!episode->isManaged()) return showNoEnlaceAlert();
    const bool hasStored = episode->enlaces().count() > 0;
    // Without a links page to ask, the stored links are all there is.
    if (!net::parseUrl(episode->href())) return choose(kind, !hasStored, episode, preferences);
    // The choice is made among the links the site lists now: it waits for the links page, which
    // makes the stored list exactly the page's; when the page cannot be had, the stored links
    // are chosen from.
    db::ThreadSafeReference<Capitulo> reference(episode);
    std::weak_ptr<MediaManager> weak = weakSelf();
    const site::SessionNumber asked = site::Account::shared().session();
    site::getPage(episode->href(), [weak, kind, episode, reference, asked, preferences](const net::HttpResponse& answer) {
        parseEnlacesPage(answer, reference, asked, nullptr, [weak, kind, episode, preferences, answer](bool failed) {
            auto self = weak.lock();
            if (!self) return;
            const bool nothing = failed && (!episode->isManaged() || episode->enlaces().count() == 0);
            // No page and nothing stored: what failed is said, never that no link matches.
            if (nothing && episode->isManaged()) return self->requestFailed(site::refusedPageFailure(answer));
            self->choose(kind, nothing, episode, preferences);
        });
    });
}

void MediaManager::loadEnlaces(ChainKind kind, const std::shared_ptr<Media>& media, const Preferences& preferences) {
    auto details = media ? media->mediaDetails() : nullptr;
    const bool hasStored = details && details->enlaces().count() > 0;
    const std::string address = details ? details->href() : std::string();
    if (!media || !media->isManaged() || !net::parseUrl(address)) return choose(kind, !hasStored, nullptr, preferences);
    // As for an episode: the links page first, the stored links when it cannot be had.
    db::ThreadSafeReference<Media> reference(media);
    std::weak_ptr<MediaManager> weak = weakSelf();
    const site::SessionNumber asked = site::Account::shared().session();
    site::getPage(address, [weak, kind, reference, asked, preferences](const net::HttpResponse& answer) {
        parseMediaEnlacesPage(answer, reference, asked, nullptr, [weak, kind, preferences, answer](bool failed) {
            auto self = weak.lock();
            if (!self) return;
            auto film = self->finalMedia;
            auto stored = film && film->isManaged() ? film->mediaDetails() : nullptr;
            const bool nothing = failed && (!stored || stored->enlaces().count() == 0);
            if (nothing && stored) return self->requestFailed(site::refusedPageFailure(answer));
            self->choose(kind, nothing, nullptr, preferences);
        });
    });
}

void MediaManager::chooseEnlaceToPlay(bool failed, const Preferences& preferences) {
    choose(ChainKind::Play, failed, nullptr, preferences);
}

void MediaManager::chooseEnlaceToDownload(bool failed, const Preferences& preferences) {
    choose(ChainKind::Download, failed, nullptr, preferences);
}

void MediaManager::chooseCapituloEnlaceToPlay(bool failed, const std::shared_ptr<Capitulo>& episode,
                                              const Preferences& preferences) {
    choose(ChainKind::Play, failed, episode, preferences);
}

void MediaManager::chooseCapituloEnlaceToDownload(bool failed, const std::shared_ptr<Capitulo>& episode,
                                                  const Preferences& preferences) {
    choose(ChainKind::Download, failed, episode, preferences);
}

namespace {

// The links the choice works on, read again in this thread's handle: the episode's, or those of
// the film's details. Nothing when the handle does not open or the owner is gone.
std::optional<resolution::Candidates> storedLinks(const std::shared_ptr<Capitulo>& episode,
                                                  const std::shared_ptr<Media>& film) {
    auto database = db::Database::open();
    if (!database) return std::nullopt;
    if (episode) {
        if (!episode->isManaged()) return std::nullopt;
        auto stored = database->resolve(db::ThreadSafeReference<Capitulo>(episode));
        if (!stored) return std::nullopt;
        return stored->enlaces().toVector();
    }
    if (!film || !film->isManaged()) return std::nullopt;
    auto stored = database->resolve(db::ThreadSafeReference<Media>(film));
    auto details = stored ? stored->mediaDetails() : nullptr;
    if (!details) return std::nullopt;
    return details->enlaces().toVector();
}

}  // namespace

void MediaManager::choose(ChainKind kind, bool failed, const std::shared_ptr<Capitulo>& episode,
                          const Preferences& preferences) {
    if (failed) return showNoEnlaceAlert();

    MyMedia& state = MyMedia::shared();
    if (episode) state.capituloActual = episode;
    state.mediaActual = finalMedia;

    std::weak_ptr<MediaManager> weak = weakSelf();
    auto links = storedLinks(episode, finalMedia);
    if (!links) {
        dispatch::main().async([weak] {
            if (auto self = weak.lock()) self->showNoEnlaceAlert();
        });
        return;
    }
    const resolution::LinkPreferences& wanted = preferences ? *preferences : resolution::LinkPreferences{};
    if (resolution::wantsAllLinks(wanted)) {
        if (episode) console::debug("error");
        dispatch::main().async([weak] {
            if (auto self = weak.lock()) self->goToEnlaces();
        });
        return;
    }
    auto filtered = resolution::filterByLanguage(*links, wanted);
    auto ordered = episode ? resolution::orderEpisodeCandidates(filtered) : resolution::orderFilmCandidates(filtered);
    if (kind == ChainKind::Play) {
        tryEnlaceToPlay(ordered, 0);
    } else {
        tryEnlaceToDownload(ordered, 0);
    }
}

void MediaManager::tryEnlaceToPlay(const resolution::Candidates& list, std::size_t index) {
    resolution::tryEnlace(ChainKind::Play, weakSelf(), list, index);
}

void MediaManager::tryEnlaceToDownload(const resolution::Candidates& list, std::size_t index) {
    resolution::tryEnlace(ChainKind::Download, weakSelf(), list, index);
}
