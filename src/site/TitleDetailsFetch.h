#pragma once

#include "platform/db/ThreadSafeReference.h"
#include "site/Account.h"

#include <cstdint>
#include <functional>
#include <memory>

class Media;
class Scrapper;

namespace net {
struct HttpResponse;
}

namespace site {

// The screen that asked for a title's details (the catalogue tab, the lists screen). It
// resolves the reference on the main queue in a handle of its own and opens the title's
// details screen; a title that is no longer stored opens nothing.
class TitleDetailsScreen {
public:
    virtual ~TitleDetailsScreen() = default;
    // Called exactly once per fetch, from any thread.
    virtual void showDetails(db::ThreadSafeReference<Media> title) = 0;
};

// Shared by the sources of one fetch: whoever answers the screen first sets it, and nobody
// answers once it is set. Read and written on the main queue only (after the fetch starts).
using AnsweredFlag = std::shared_ptr<bool>;
// Tells the screen; the flag is whether the answer came from a series page or a failure.
using DetailsCompletion = std::function<void(bool)>;

// Makes sure the title's details are stored and tells the screen once: at once when they
// are stored already, else with the first of the media API (when it brings the title) and
// the title page. Both requests always run to their end and store what they bring. Runs on
// the caller's queue with `media` live in that queue's handle; `title` is the reference the
// screen gets back.
void fetchTitleDetails(const std::shared_ptr<Media>& media, Scrapper& scrapper, db::ThreadSafeReference<Media> title,
                       std::shared_ptr<TitleDetailsScreen> screen);

// The title page's answer handler (main queue): reads the page, stores new details or
// updates the stored ones, starts the TheTVDB enrichment of a series, and answers the
// screen when nobody has yet. `asked` is the stamp of the page's request (site/Account.h):
// a mark the user set since then stays as the user set it, and a page of a session that has
// ended stores only what is public (details, seasons, episodes, cast), never a seen mark, the
// continue position or the form token.
//
// The page's markup does not say whether it was served to the signed-in user. When it would
// take a stored seen mark away or move the title's continue position back, those changes
// wait for the home page's verdict (Scrapper::verifySession): signed in, they are made; a
// visitor's session keeps the stored marks and position and is reported as lapsed
// (site::reportSessionLapse); no verdict keeps them too. Everything else the page brings is
// stored at once.
void parseTitlePage(const net::HttpResponse& answer, db::ThreadSafeReference<Media> title,
                    DetailsCompletion completion, Scrapper& scrapper, AnsweredFlag answered,
                    const RequestStamp& asked);

// The completion the TheTVDB enrichment calls when its chain ends (a failed login included):
// answers the screen with false unless someone already has. Main queue.
std::function<void(bool)> enrichmentEndGate(AnsweredFlag answered, DetailsCompletion completion);

// The TheTVDB enrichment of a stored series, as the metadata client provides it. Registered
// once at start-up; until one is registered, series pages start no enrichment.
using TheTVDBEnrichment =
    std::function<void(db::ThreadSafeReference<Media>, Scrapper&, AnsweredFlag, DetailsCompletion)>;
void setTheTVDBEnrichment(TheTVDBEnrichment enrichment);
// Runs the registered enrichment (on the calling thread).
void runTheTVDBEnrichment(db::ThreadSafeReference<Media> title, Scrapper& scrapper, AnsweredFlag answered,
                          DetailsCompletion completion);

}  // namespace site
