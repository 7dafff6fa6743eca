#include "site/SearchMedia.h"

#include "platform/db/ObjectDatabase.h"
#include "platform/dispatch/Dispatch.h"
#include "site/ListPages.h"
#include "site/PageDefinition.h"
#include "site/Scrapper.h"
#include "site/SearchResultsHandler.h"
#include "site/SiteRequest.h"
#include "site/SiteText.h"

#include <memory>

namespace {

// Reports for one search: dropped once the screen has started a newer search or is gone.
class Reporter {
public:
    explicit Reporter(SearchResultsHandler& screen)
        : screen_(&screen), ticket_(screen.searchTicket()), search_(++ticket_->search) {}

    bool current() const { return ticket_->alive && ticket_->search == search_; }
    bool reported() const { return reported_; }

    void report(const MediaList& results) {
        if (!current()) return;
        reported_ = true;
        screen_->showSearchResults(results);
    }

    void fail() {
        if (!current()) return;
        reported_ = true;
        screen_->searchFailed();
    }

private:
    SearchResultsHandler* screen_;  // valid while ticket_->alive
    std::shared_ptr<SearchResultsHandler::Ticket> ticket_;
    std::uint64_t search_;
    bool reported_ = false;
};

}  // namespace

void searchMedia(const std::string& query, Scrapper& scrapper, SearchResultsHandler& screen) {
    auto reporter = std::make_shared<Reporter>(screen);
    const std::string typed = site::typedSearchText(query);
    // Set once the search page's titles are shown: the media API never replaces them.
    auto pageShown = std::make_shared<bool>(false);

    scrapper.findMedia(query, [reporter, pageShown](bool failed, const MediaList& titles) {
        if (!failed && !titles.empty() && !*pageShown) reporter->report(titles);
    });

    auto results = std::make_shared<MediaList>();
    if (auto database = db::Database::open()) {
        MediaList matches;
        try {
            matches = database->objects<Media>().filter("title CONTAINS[nc] %@", typed).toVector();
        } catch (const db::Error&) {
            matches.clear();
        }
        if (!matches.empty()) reporter->report(matches);
    }

    // The login form is a lapse of the session the page was asked in only.
    const site::SessionNumber asked = site::Account::shared().session();
    auto readPage = [reporter, results, pageShown, asked](const net::HttpResponse& answer) {
        storeSearchPage(answer, results, asked, [reporter, pageShown](bool failed, const MediaList& list) {
            if (!failed && !list.empty()) {
                *pageShown = true;
                reporter->report(list);
                return;
            }
            // An empty or failed page brings nothing: it keeps what an earlier report of this
            // search shows, and is reported only to end a search that showed nothing (a failed
            // one as a failure).
            if (reporter->reported()) return;
            if (failed) reporter->fail();
            else reporter->report({});
        });
    };
    auto segment = site::pathSegment(typed);
    if (!segment) {
        // "." or ".." would ask for another page than a search: no request, a failed page.
        dispatch::main().async([readPage] { readPage(site::refusedAnswer("search text names no page")); });
        return;
    }
    site::getPage(PageDefinition::shared().baseURL + "/search/" + *segment, readPage);
}
