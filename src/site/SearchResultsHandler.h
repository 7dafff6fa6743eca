#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class Media;

// What a search reports to: the screen that shows search results (the catalogue tab).
// searchMedia calls showSearchResults on the main thread once per report, each report
// replacing what the previous one showed.
class SearchResultsHandler {
public:
    SearchResultsHandler() : ticket_(std::make_shared<Ticket>()) {}
    virtual ~SearchResultsHandler() { ticket_->alive = false; }
    SearchResultsHandler(const SearchResultsHandler&) = delete;
    SearchResultsHandler& operator=(const SearchResultsHandler&) = delete;

    virtual void showSearchResults(const std::vector<std::shared_ptr<Media>>& results) = 0;
    // The search page could not be had (no answer, an error, a page that is not the search
    // page) and nothing was shown for the search: instead of an empty report.
    virtual void searchFailed() { showSearchResults({}); }

    // Which search of this handler is the current one, and whether the handler still exists.
    // Answers of an older search, or for a handler that is gone, are dropped. Used by
    // searchMedia only.
    struct Ticket {
        std::uint64_t search = 0;
        bool alive = true;
    };
    const std::shared_ptr<Ticket>& searchTicket() const { return ticket_; }

private:
    std::shared_ptr<Ticket> ticket_;
};
