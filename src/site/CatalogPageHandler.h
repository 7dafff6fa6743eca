#pragma once

#include <memory>
#include <vector>

class Media;

// What the catalogue loader answers: the catalogue screen. A load answers one or more times,
// through showCatalogPage for a first page and appendCatalogPage for a following one:
// - `titles` not empty: the page's titles as this answer has them, in page order; they take
//   the place of what an earlier answer of the same load showed for the page. Only the
//   site's own page follows a stored or media-API answer, never the other way round.
// - `last`: no further answer of this load follows. A last answer without titles keeps what
//   the load showed; when it showed nothing, `failed` says that the page could not be loaded
//   (false: the site's page was empty).
class CatalogPageHandler {
public:
    virtual ~CatalogPageHandler() = default;
    virtual void showCatalogPage(bool failed, std::vector<std::shared_ptr<Media>> titles, bool last) = 0;
    virtual void appendCatalogPage(bool failed, std::vector<std::shared_ptr<Media>> titles, bool last) = 0;
};
