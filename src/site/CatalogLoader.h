#pragma once

#include "site/CatalogPageHandler.h"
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

// Loads one page of the site's catalogue from three sources at once: the titles stored under
// the page's status key, the media API and the site's catalogue page. The first source that
// has titles answers the handler, once; when none has, the handler learns the site page's
// outcome (its failure, or an empty page) once both requests have answered. Every page the
// site serves is stored, whether or not it answered: the titles that were on that page before
// lose the status key, the titles now on it carry it with the page's number.
//
// Main thread only. Stored titles answer inside the call; the requests answer later, on the
// main queue. The handler is held until both requests have answered.
//
// loadCatalogPage answers through showCatalogPage (the first page, page 0), loadNextCatalogPage
// through appendCatalogPage (a following page).
void loadCatalogPage(CatalogType type, CatalogSection section, int page, Scrapper& scrapper,
                     std::shared_ptr<CatalogPageHandler> handler);
void loadNextCatalogPage(CatalogType type, CatalogSection section, int page, Scrapper& scrapper,
                         std::shared_ptr<CatalogPageHandler> handler);

// The titles of a catalogue page answer, stored under the page's status key and number (see
// above); nothing when the answer is not a status-200 page the HTML parser accepts.
std::optional<std::vector<std::shared_ptr<Media>>> parseCatalogPage(const net::HttpResponse& response,
                                                                     CatalogType type, CatalogSection section,
                                                                     int page);

// One ".media-container" element to a stored title appended to `titles`. A new title is stored
// trimmed; a stored one gets the page's trimmed texts and keeps its id, details and the rest.
// Both carry the status key, the type's isSerie and the page number. An item without an id is
// skipped: it would only keep overwriting one stored title under the empty key.
void parseCatalogItem(const HtmlElement& element, int page, CatalogType type, CatalogSection section,
                      std::vector<std::shared_ptr<Media>>& titles);
