#pragma once

#include <memory>
#include <vector>

class Media;

// What the catalogue loader answers: the catalogue screen. A first page replaces the shown
// titles (showCatalogPage); a following page is appended to them (appendCatalogPage).
// `failed` is true when the page could not be loaded and no source had titles for it.
class CatalogPageHandler {
public:
    virtual ~CatalogPageHandler() = default;
    virtual void showCatalogPage(bool failed, std::vector<std::shared_ptr<Media>> titles) = 0;
    virtual void appendCatalogPage(bool failed, std::vector<std::shared_ptr<Media>> titles) = 0;
};
