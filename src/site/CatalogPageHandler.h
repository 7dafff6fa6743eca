#pragma once

#include <memory>
#include <vector>

class Media;

// What the catalogue loader answers: the catalogue screen. A load answers one or more times,
// through showCatalogPage for a first page and appendCatalogPage for a following one:
// - `titles` not empty: the page's titles as this answer has them, in page order; they take
//   the place of what an earlier answer of the same load showed for the page. Only the
//   site's own page follows a stored or media-API answer, never the other way round.
// - `last`: no further answer of this load follows. A last answer without titles that did not
//   fail is the site's page without titles: the page is empty, and what the load showed for it
//   goes. A failed one keeps what the load showed; when the load showed nothing, the page
//   could not be loaded.
class CatalogPageHandler {
public:
    virtual ~CatalogPageHandler() = default;
    virtual void showCatalogPage(bool failed, std::vector<std::shared_ptr<Media>> titles, bool last) = 0;
    virtual void appendCatalogPage(bool failed, std::vector<std::shared_ptr<Media>> titles, bool last) = 0;
};
