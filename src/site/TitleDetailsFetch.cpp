#include "site/TitleDetailsFetch.h"

#include "model/Media.h"
#include "platform/db/ObjectDatabase.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/html/HtmlDocument.h"
#include "platform/net/HttpSession.h"
#include "site/PageDefinition.h"
#include "site/Scrapper.h"
#include "site/SiteRequest.h"
#include "site/TitleDetailsStore.h"
#include "site/TitlePage.h"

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
    // Only a page of the site itself is fetched: its form token becomes the one sent back
    // to the site. Any other address fails the load.
    if (!isSiteAddress(stored->href())) {
        dispatch::main().async([answered, completion] { answerOnce(answered, completion, true); });
        return;
    }
    // Requested as every site page is; the handler decides what counts as a title page.
    net::HttpSession::defaultSession().get(
        stored->href(), [pageReference, completion, &scrapper, answered](const net::HttpResponse& answer) {
            parseTitlePage(answer, pageReference, completion, scrapper, answered);
        });
}

void parseTitlePage(const net::HttpResponse& answer, db::ThreadSafeReference<Media> title,
                    DetailsCompletion completion, Scrapper& scrapper, AnsweredFlag answered) {
    auto database = db::Database::open();
    auto media = database ? database->resolve(title) : nullptr;
    if (!media) return answerOnce(answered, completion, true);

    // Only a title page that the site served as one is read: an error page, whatever its
    // body, neither stores values nor touches the form token.
    if (answer.status != 200) return answerOnce(answered, completion, true);
    auto document = HtmlDocument::parse(answer.text());
    if (!document || !isTitlePage(*document)) return answerOnce(answered, completion, true);

    auto scraped = readTitlePage(*document, PageDefinition::shared().baseURL);
    scrapper.loginToken = scraped.formToken;
    recordCurrentSeasonEpisode(media->id(), scraped.currentSeasonEpisode);

    bool stored = !media->mediaDetails()
                      ? storeNewTitleDetails(*database, media, scraped)
                      : database->write([&] { updateTitleDetails(media, scraped, *database); });
    if (!stored) return answerOnce(answered, completion, true);

    auto details = media->mediaDetails();
    if (details && details->isSerie()) {
        db::ThreadSafeReference<Media> enrichmentReference(media);
        dispatch::global().async([enrichmentReference, &scrapper, answered, completion] {
            runTheTVDBEnrichment(enrichmentReference, scrapper, answered, completion);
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
