#pragma once

#include "site/CatalogPageHandler.h"
#include "site/Account.h"
#include "site/CatalogType.h"

#include <memory>
#include <optional>
#include <vector>

class HtmlElement;
class Media;
class Scrapper;
namespace net {
struct HttpResponse;
}

// Loads one page of the site's catalogue from three sources at once: the page as it was last
// stored, the media API and the site's catalogue page. The stored page answers at once when it
// has titles; otherwise the media API's titles answer when they come before the site's page.
// The site's page then answers as the page's titles and ends the load, also when it has none
// (the site's answer: the page is empty, and what the load showed for it goes); a media-API
// answer never follows it. A failed site page keeps what was shown, and when nothing was, the
// handler learns of the failure once the media API has answered too (see CatalogPageHandler).
// A page that is not the catalogue page asked (site/ServedPage.h: the login form, whose lapse
// is reported, a notice or error page without the titles' container, a page the site
// redirected to, a page none of whose items can be read) is a failed page and stores nothing. Every
// catalogue page the site serves is stored, whether or not it answered: the stored page lists
// its titles in the site's order, and each title carries the page's status key and number
// (the titles that were filed under that page before lose the key).
//
// Main thread only. Stored titles answer inside the call; the requests answer later, on the
// main queue: both answers are read and stored on the title store queue (site/TitleStoreQueue.h)
// in the order they came, and the handler gets the titles in the main thread's handle. The
// handler is held until both requests have answered.
//
// loadCatalogPage answers through showCatalogPage (the first page, page 0), loadNextCatalogPage
// through appendCatalogPage (a following page).
void loadCatalogPage(CatalogType type, CatalogSection section, int page, Scrapper& scrapper,
                     std::shared_ptr<CatalogPageHandler> handler);
void loadNextCatalogPage(CatalogType type, CatalogSection section, int page, Scrapper& scrapper,
                         std::shared_ptr<CatalogPageHandler> handler);

// The titles of a catalogue page answer, each once in page order, stored as the page and under
// the page's status key and number in one write transaction (see above); nothing when the
// answer is not a status-200 page the HTML parser accepts, when it is not the catalogue page
// asked (site::servedTitlesPage), or when the page could not be stored. Without a database the
// titles are given unstored. `asked` is the account's session as the page was requested: the
// login form is a lapse of that session only. Main thread; the loader does the same with its
// reading and storing on the title store queue.
std::optional<std::vector<std::shared_ptr<Media>>> parseCatalogPage(const net::HttpResponse& response,
                                                                     CatalogType type, CatalogSection section,
                                                                     int page, site::SessionNumber asked);

// One ".media-container" element to a standalone title with the page's trimmed texts; null
// for an item without an id, which would only keep overwriting one stored title under the
// empty key.
std::shared_ptr<Media> readCatalogItem(const HtmlElement& element);
