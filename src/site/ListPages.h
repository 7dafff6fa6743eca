#pragma once

#include "model/Media.h"
#include "platform/html/HtmlDocument.h"
#include "platform/net/http/HttpResponse.h"
#include "site/Account.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Answer handlers of the site's title lists: the user's list pages (one per list word and
// kind) and the search results page. They share one item layout: every ".media-container"
// is a title. They run on the main queue, in the answer of a GET of the page.

using MediaList = std::vector<std::shared_ptr<Media>>;
using ListPageCompletion = std::function<void(bool failed)>;
// The titles a search has found so far, shared by the search and its page answer.
using SearchResultList = std::shared_ptr<MediaList>;
using SearchPageCompletion = std::function<void(bool failed, const MediaList& results)>;

// The user's series list of a list word ("Pending", "Following", "Favorites", "Seen"):
// every title on the page is stored with that word as its status, stored series that the
// page no longer shows lose the word, the stored user list becomes the page's titles, and the
// word's MyMedia series list is set to them, in page order. Failure (nothing stored or cleared, MyMedia unchanged) for no
// answer, a status other than 200, a page that is not the list page asked (site/ServedPage.h:
// the login page served once the session has expired, whose lapse is then reported, a notice
// or an error page without the list's container, a page the site redirected to, items none of
// which can be read, an empty or unreadable body), a database that cannot be opened or a write
// that fails (a locked or full database). The page is stored in one write transaction. The
// completion is called once.
//
// `asked` is the stamp of the page's request: a title the user moved in or out of the list
// after it (site::Account's move clock) stays where the user put it, whatever the page says
// (a title put in since is kept at the end when the page leaves it out).
void parseSeriesListPage(const net::HttpResponse& answer, const std::string& word, const site::RequestStamp& asked,
                         const ListPageCompletion& completion);

// The same for a film list ("Pending", "Favorites", "Seen"); the word's MyMedia film list
// is set to the page's titles in page order.
void parsePelisListPage(const net::HttpResponse& answer, const std::string& word, const site::RequestStamp& asked,
                        const ListPageCompletion& completion);

// The search results page: titles not stored yet are stored, and `results` becomes the page's
// titles, each once, in page order (a stored title as it is stored). When the new titles
// cannot be stored, or the page is not the search page asked (see the list pages), `results`
// stays as it was and the page fails. `asked` is the account's session as the page was asked:
// the login form is a lapse of that session only. The completion gets the list as it then
// is, also on failure.
void parseMediaListPage(const net::HttpResponse& answer, const SearchResultList& results, site::SessionNumber asked,
                        const SearchPageCompletion& completion);

// The same off the GUI thread: the page's cookies are saved at once (main thread), the page
// is read and its new titles stored on the title store queue (site/TitleStoreQueue.h), in
// the order of the answers queued there, and `results` and the completion are set and called
// on the main queue, with the titles of the main thread's handle.
void storeSearchPage(const net::HttpResponse& answer, const SearchResultList& results, site::SessionNumber asked,
                     SearchPageCompletion completion);

// The six texts of one ".media-container" item, and the text of its ".media-sub".
struct ListItem {
    std::string id, title, year, poster, rating, href, sub;
};
ListItem readListItem(const HtmlElement& item);

