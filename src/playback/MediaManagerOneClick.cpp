// One click: an audio label -> language preferences -> the title's or episode's links (stored,
// and refreshed from the links page) -> the automatic choice -> a candidate chain.

#include "model/MediaDetails.h"
#include "model/MyMedia.h"
#include "platform/db/ObjectDatabase.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/net/UrlEncoding.h"
#include "playback/MediaManager.h"
#include "playback/resolution/LinkChoice.h"
#include "site/LinksPages.h"
#include "site/SiteRequest.h"
#include "support/ErrorAlert.h"
#include "support/LoadingOverlay.h"

using resolution::ChainKind;
using Preferences = std::shared_ptr<const resolution::LinkPreferences>;

void MediaManager::oneClickPlay(const std::string& label) { oneClick(ChainKind::Play, label); }

void MediaManager::oneClickDownload(const std::string& label) { oneClick(ChainKind::Download, label); }

void MediaManager::oneClick(ChainKind kind, const std::string& label) {
    auto preferences = std::make_shared<const resolution::LinkPreferences>(resolution::preferencesForLabel(label));
    showLoadingOverlay(view());
    if (!actualChapter) return loadEnlaces(kind, finalMedia, preferences);

    auto episode = actualChapter;
    // Set once the choice has run (or the request ended with an alert): it runs at most once.
    auto chosen = std::make_shared<bool>(false);
    if (!episode->isManaged()) {
        *chosen = true;
        return showNoEnlaceAlert();
    }
    if (episode->enlaces().count() > 0) {
        choose(kind, false, episode, preferences);
        *chosen = true;
    }
    if (!net::parseUrl(episode->href())) {
        if (!*chosen) showNoEnlaceAlert();
        *chosen = true;
        return;
    }
    db::ThreadSafeReference<Capitulo> reference(episode);
    std::weak_ptr<MediaManager> weak = weakSelf();
    site::getPage(episode->href(), [weak, kind, episode, reference, chosen, preferences](const net::HttpResponse& answer) {
        parseEnlacesPage(answer, reference, chosen, [weak, kind, episode, chosen, preferences](bool failed) {
            *chosen = true;
            if (auto self = weak.lock()) self->choose(kind, failed, episode, preferences);
        });
    });
}

void MediaManager::loadEnlaces(ChainKind kind, const std::shared_ptr<Media>& media, const Preferences& preferences) {
    auto chosen = std::make_shared<bool>(false);
    auto details = media ? media->mediaDetails() : nullptr;
    if (details && details->enlaces().count() > 0) {
        choose(kind, false, nullptr, preferences);
        *chosen = true;
    }
    const std::string address = details ? details->href() : std::string();
    if (!media || !media->isManaged() || !net::parseUrl(address)) {
        // Only while the choice has not started: a running chain keeps the overlay and ends
        // with an alert of its own.
        if (!*chosen) showNoEnlaceAlert();
        *chosen = true;
        return;
    }
    db::ThreadSafeReference<Media> reference(media);
    std::weak_ptr<MediaManager> weak = weakSelf();
    site::getPage(address, [weak, kind, reference, chosen, preferences](const net::HttpResponse& answer) {
        parseMediaEnlacesPage(answer, reference, chosen, [weak, kind, chosen, preferences](bool failed) {
            *chosen = true;
            if (auto self = weak.lock()) self->choose(kind, failed, nullptr, preferences);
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
        if (episode) console::line("error");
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
