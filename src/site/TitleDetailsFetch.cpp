#include "site/TitleDetailsFetch.h"

#include "model/Capitulo.h"
#include "model/Media.h"
#include "platform/db/ObjectDatabase.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/html/HtmlDocument.h"
#include "platform/net/http/HttpSession.h"
#include "site/Account.h"
#include "site/ContinuePosition.h"
#include "site/KnownMarks.h"
#include "site/PageDefinition.h"
#include "site/Scrapper.h"
#include "site/SessionLapse.h"
#include "site/SiteReach.h"
#include "site/SiteRequest.h"
#include "site/StoreChanges.h"
#include "site/TitleDetailsStore.h"
#include "site/TitlePage.h"
#include "site/VoteScale.h"

#include <mutex>

namespace site {

namespace {

// Answers the screen unless someone already has.
void answerOnce(const AnsweredFlag& answered, const DetailsCompletion& completion, bool value) {
    if (*answered) return;
    *answered = true;
    completion(value);
}

struct EnrichmentRegistry {
    std::mutex mutex;
    TheTVDBEnrichment enrichment;
};

EnrichmentRegistry& registry() {
    static EnrichmentRegistry instance;
    return instance;
}

// The stored episodes the page lists unseen while they are stored seen, leaving out those the
// user marked after the page was requested.
std::vector<std::string> marksTakenAway(db::Database& database, const ScrapedTitle& page, MarkTick requestedAt) {
    std::vector<std::string> ids;
    const auto& account = Account::shared();
    for (const auto& season : page.temporadas) {
        for (const auto& episode : season.capitulos) {
            if (episode.visto || episode.id.empty() || account.episodeMarkedSince(episode.id, requestedAt)) continue;
            auto stored = database.object<Capitulo>(episode.id);
            if (stored && stored->visto()) ids.push_back(episode.id);
        }
    }
    return ids;
}

// Whether the user marked one of the page's episodes after the page was requested: the page
// then speaks of marks that are no longer the user's, and the continue position follows the
// stored marks instead of the page.
bool markedSinceRequest(const ScrapedTitle& page, MarkTick requestedAt) {
    const auto& account = Account::shared();
    for (const auto& season : page.temporadas) {
        for (const auto& episode : season.capitulos) {
            if (!episode.id.empty() && account.episodeMarkedSince(episode.id, requestedAt)) return true;
        }
    }
    return false;
}

// Whether the page names an episode before the one recorded for this title.
bool positionMovesBack(const std::string& mediaId, const std::optional<std::string>& page) {
    auto recorded = currentSeasonEpisode(mediaId);
    if (!recorded || !page) return false;
    return seasonEpisodeNumbers(*page) < seasonEpisodeNumbers(*recorded);
}

// Asks the home page whether the session is signed in; only then are the held marks taken
// away (unless the user has marked those episodes since the page was requested) and the
// page's position recorded.
void takeHeldChanges(Scrapper& scrapper, const std::string& mediaId, std::vector<std::string> removals,
                     std::optional<std::string> position, RequestStamp asked, db::ThreadSafeReference<Media> title) {
    scrapper.verifySession([mediaId, removals = std::move(removals), position = std::move(position),
                            asked, title](Scrapper::SessionState state) {
        // A verdict that comes after the session ended speaks of nobody signed in now.
        const auto& account = Account::shared();
        if (!account.isCurrent(asked)) return;
        if (state == Scrapper::SessionState::signedOut) return reportSessionLapse(asked.session);
        if (state != Scrapper::SessionState::signedIn) return;
        auto database = db::Database::open();
        if (!database) return;
        const bool written = database->write([&] {
            for (const auto& id : removals) {
                auto episode = database->object<Capitulo>(id);
                if (episode && episode->visto() && !account.episodeMarkedSince(id, asked.tick)) episode->setVisto(false);
            }
        });
        if (!written) {
            console::line("the page's seen marks could not be stored");
            return;
        }
        // A mark the user set since the page's request (on its way or during the check): the
        // stored marks tell where the user stands.
        if (Account::shared().episodeMarkedSinceAny(asked.tick)) {
            if (auto media = database->resolve(title)) followStoredMarks(media);
        } else {
            recordCurrentSeasonEpisode(mediaId, position);
        }
        postTitleStored(mediaId);
    });
}

}  // namespace

void fetchTitleDetails(const std::shared_ptr<Media>& media, Scrapper& scrapper, db::ThreadSafeReference<Media> title,
                       std::shared_ptr<TitleDetailsScreen> screen) {
    DetailsCompletion completion = [screen, title](bool) { screen->showDetails(title); };

    auto database = db::Database::open();
    auto stored = database && media && media->isManaged()
                      ? database->resolve(db::ThreadSafeReference<Media>(media))
                      : nullptr;
    if (!stored) {
        screen->showDetails(title);
        return;
    }

    auto answered = std::make_shared<bool>(false);
    if (stored->mediaDetails()) {
        *answered = true;
        screen->showDetails(title);
    }

    // The media API answers the screen only when it brings the title.
    scrapper.getMedia(stored->id(), [answered, completion](bool, std::shared_ptr<Media> found) {
        if (found) answerOnce(answered, completion, false);
    });

    db::ThreadSafeReference<Media> pageReference(stored);
    const RequestStamp asked = Account::shared().stamp();
    // Only a page of the site itself is fetched: its form token becomes the one sent back
    // to the site. Any other address fails the load.
    if (!isSiteAddress(stored->href())) {
        dispatch::main().async([answered, completion] { answerOnce(answered, completion, true); });
        return;
    }
    // Requested as every site page is; the handler decides what counts as a title page.
    net::HttpSession::defaultSession().get(
        stored->href(), [pageReference, completion, &scrapper, answered, asked](const net::HttpResponse& answer) {
            noteSiteAnswer(answer);
            parseTitlePage(answer, pageReference, completion, scrapper, answered, asked);
        });
}

void parseTitlePage(const net::HttpResponse& answer, db::ThreadSafeReference<Media> title,
                    DetailsCompletion completion, Scrapper& scrapper, AnsweredFlag answered,
                    const RequestStamp& asked) {
    auto database = db::Database::open();
    auto media = database ? database->resolve(title) : nullptr;
    if (!media) return answerOnce(answered, completion, true);

    // Only a title page that the site served as one is read: an error page, whatever its
    // body, neither stores values nor touches the form token.
    if (answer.status != 200) return answerOnce(answered, completion, true);
    auto document = HtmlDocument::parse(answer.text());
    if (!document || !isTitlePage(*document)) return answerOnce(answered, completion, true);

    auto scraped = readTitlePage(*document, PageDefinition::shared().baseURL);
    if (!Account::shared().isCurrent(asked)) {
        // The page of a session that has ended (signed out, another account, a new login): its
        // public part (details, seasons, episodes, cast) is stored, nothing of the account is:
        // no seen mark (stored ones stay, new episodes start unseen), no continue position, no
        // form token.
        for (auto& season : scraped.temporadas)
            for (auto& episode : season.capitulos) episode.visto = false;
        const MarkRule keepStored = [](const Capitulo&, bool) { return false; };
        const bool stored = !media->mediaDetails()
                                ? storeNewTitleDetails(*database, media, scraped, keepStored)
                                : database->write([&] { updateTitleDetails(media, scraped, *database, keepStored); });
        if (stored) postTitleStored(media->id());
        return answerOnce(answered, completion, !stored);
    }
    scrapper.loginToken = scraped.formToken;

    // What the page would take away waits for the session's verdict; the rest is stored now.
    const MarkTick requestedAt = asked.tick;
    auto removals = marksTakenAway(*database, scraped, requestedAt);
    const bool held = !removals.empty() || positionMovesBack(media->id(), scraped.currentSeasonEpisode);
    const bool markedSince = markedSinceRequest(scraped, requestedAt);
    MarkRule takeMark = [requestedAt, held](const Capitulo& stored, bool pageSeen) {
        if (Account::shared().episodeMarkedSince(stored.id(), requestedAt)) return false;
        return !(held && stored.visto() && !pageSeen);
    };
    if (!held && !markedSince) recordCurrentSeasonEpisode(media->id(), scraped.currentSeasonEpisode);

    bool stored = !media->mediaDetails()
                      ? storeNewTitleDetails(*database, media, scraped, takeMark)
                      : database->write([&] { updateTitleDetails(media, scraped, *database, takeMark); });
    if (!stored) return answerOnce(answered, completion, true);
    // From now on a mark stored unseen for this series is the account's word.
    if (scraped.isSerie) noteSeenMarksRead(media->id(), asked.session);
    // The account's vote as the site gives it (voted on another device, or before a sign-out).
    if (scraped.userVote)
        if (auto stars = starsForVote(*scraped.userVote, scraped.isSerie))
            Account::shared().noteVoteShownBySite(media->id(), *stars, asked);
    if (markedSince && !held) followStoredMarks(media);
    postTitleStored(media->id());
    if (held)
        takeHeldChanges(scrapper, media->id(), std::move(removals), scraped.currentSeasonEpisode, asked,
                        db::ThreadSafeReference<Media>(media));

    auto details = media->mediaDetails();
    if (details && details->isSerie()) {
        db::ThreadSafeReference<Media> enrichmentReference(media);
        dispatch::global().async([enrichmentReference, &scrapper, answered, completion] {
            // A damaged store (noted by the read that met it) ends the enrichment, not the app.
            try {
                runTheTVDBEnrichment(enrichmentReference, scrapper, answered, completion);
            } catch (const db::Error& e) {
                console::line(std::string("the series' enrichment could not read the store: ") + e.what());
                answerOnce(answered, completion, false);
            }
        });
        answerOnce(answered, completion, true);
    } else {
        answerOnce(answered, completion, false);
    }
}

std::function<void(bool)> enrichmentEndGate(AnsweredFlag answered, DetailsCompletion completion) {
    // How the chain ended does not matter to the screen.
    return [answered = std::move(answered), completion = std::move(completion)](bool) {
        answerOnce(answered, completion, false);
    };
}

void setTheTVDBEnrichment(TheTVDBEnrichment enrichment) {
    std::lock_guard lock(registry().mutex);
    registry().enrichment = std::move(enrichment);
}

void runTheTVDBEnrichment(db::ThreadSafeReference<Media> title, Scrapper& scrapper, AnsweredFlag answered,
                          DetailsCompletion completion) {
    TheTVDBEnrichment enrichment;
    {
        std::lock_guard lock(registry().mutex);
        enrichment = registry().enrichment;
    }
    if (enrichment) enrichment(std::move(title), scrapper, std::move(answered), std::move(completion));
}

}  // namespace site
