#include "site/CatalogLoader.h"

#include "model/Media.h"
#include "platform/db/ObjectDatabase.h"
#include "platform/html/HtmlDocument.h"
#include "platform/net/HttpResponse.h"
#include "site/Scrapper.h"
#include "site/SiteRequest.h"

#include <utility>

namespace {

using Titles = std::vector<std::shared_ptr<Media>>;

constexpr const char* kPagePredicate = "status == %@ AND isSerie == %@ AND catalogPage == %@";

// The state one load shares among its sources. A source answers the handler only while
// nobody has; the first answer with titles wins. An empty or failed site page waits for the
// media API, so that titles from the API are not hidden behind an error or an empty grid,
// and a following page is appended exactly once.
class CatalogLoad {
public:
    CatalogLoad(std::shared_ptr<CatalogPageHandler> handler, bool append)
        : handler_(std::move(handler)), append_(append) {}

    void storedTitles(Titles titles) {
        if (!titles.empty()) deliver(false, std::move(titles));
    }

    void mediaApiAnswered(Titles titles) {
        mediaApiDone_ = true;
        if (answered_) return;
        if (!titles.empty()) {
            deliver(false, std::move(titles));
        } else if (heldSitePage_) {
            auto [failed, siteTitles] = std::move(*heldSitePage_);
            heldSitePage_.reset();
            deliver(failed, std::move(siteTitles));
        }
    }

    void sitePageAnswered(bool failed, Titles titles) {
        if (answered_) return;
        if (!failed && !titles.empty()) {
            deliver(false, std::move(titles));
        } else if (mediaApiDone_) {
            deliver(failed, std::move(titles));
        } else {
            heldSitePage_.emplace(failed, std::move(titles));
        }
    }

private:
    void deliver(bool failed, Titles titles) {
        answered_ = true;
        if (append_) {
            handler_->appendCatalogPage(failed, std::move(titles));
        } else {
            handler_->showCatalogPage(failed, std::move(titles));
        }
    }

    std::shared_ptr<CatalogPageHandler> handler_;
    bool append_;
    bool answered_ = false;
    bool mediaApiDone_ = false;
    std::optional<std::pair<bool, Titles>> heldSitePage_;
};

// The titles stored under the page's key, type and number, in the database's order.
db::Results<Media> storedPage(db::Database& database, const std::string& key, bool serie, int page) {
    return database.objects<Media>().filter(kPagePredicate, key, serie, static_cast<std::int64_t>(page));
}

Titles storedTitles(CatalogType type, CatalogSection section, int page) {
    auto database = db::Database::open();
    if (!database) return {};
    try {
        return storedPage(*database, catalogStatusKey(type, section), isSerie(type), page).toVector();
    } catch (const std::exception&) {
        return {};
    }
}

// The titles that were on this page before lose the page's status key.
void clearStoredPage(CatalogType type, CatalogSection section, int page) {
    auto database = db::Database::open();
    if (!database) return;
    database->write([&] {
        storedPage(*database, catalogStatusKey(type, section), isSerie(type), page).setValue("status", std::string());
    });
}

std::string attributeOfFirst(const HtmlElement& item, std::string_view selector, std::string_view attribute) {
    auto element = item.selectFirst(selector);
    return element ? element->attr(attribute, std::string()) : std::string();
}

std::string textOfFirst(const HtmlElement& item, std::string_view selector) {
    auto element = item.selectFirst(selector);
    return element ? element->text() : std::string();
}

void load(CatalogType type, CatalogSection section, int page, Scrapper& scrapper,
          std::shared_ptr<CatalogPageHandler> handler, bool append) {
    auto state = std::make_shared<CatalogLoad>(std::move(handler), append);
    state->storedTitles(storedTitles(type, section, page));

    scrapper.getCatalog(catalogStatusKey(type, section), page, [state](bool, Titles titles) {
        state->mediaApiAnswered(std::move(titles));
    });

    site::getPage(
        catalogPageAddress(type, section, page), [state, type, section, page](const net::HttpResponse& response) {
            auto titles = parseCatalogPage(response, type, section, page);
            state->sitePageAnswered(!titles, titles ? std::move(*titles) : Titles{});
        });
}

}  // namespace

void loadCatalogPage(CatalogType type, CatalogSection section, int page, Scrapper& scrapper,
                     std::shared_ptr<CatalogPageHandler> handler) {
    load(type, section, page, scrapper, std::move(handler), false);
}

void loadNextCatalogPage(CatalogType type, CatalogSection section, int page, Scrapper& scrapper,
                         std::shared_ptr<CatalogPageHandler> handler) {
    load(type, section, page, scrapper, std::move(handler), true);
}

std::optional<Titles> parseCatalogPage(const net::HttpResponse& response, CatalogType type, CatalogSection section,
                                       int page) {
    if (!site::isAccepted(response)) return std::nullopt;
    saveCookies(response);
    auto document = site::parsePage(response);
    if (!document) return std::nullopt;
    auto items = document->selectAll(".media-container");
    clearStoredPage(type, section, page);
    Titles titles;
    for (const auto& item : items) parseCatalogItem(item, page, type, section, titles);
    return titles;
}

void parseCatalogItem(const HtmlElement& element, int page, CatalogType type, CatalogSection section,
                      Titles& titles) {
    std::string id = attributeOfFirst(element, ".media-dropdown", "data-id");
    if (id.empty()) return;
    std::string poster;
    if (auto cover = element.selectFirst(".media-cover-img")) {
        poster = cover->attr("data-src").value_or(cover->attr("src", std::string()));
    }
    std::string href;
    if (auto links = element.selectAll("a"); !links.empty()) href = links.back().attr("href", std::string());

    // The page's texts, trimmed the same way for a new title and for an update.
    auto scraped = Media::initFromScrape(id, textOfFirst(element, ".media-title"), textOfFirst(element, ".year"),
                                         poster, textOfFirst(element, ".value"), href);
    const std::string key = catalogStatusKey(type, section);
    const bool serie = isSerie(type);

    auto database = db::Database::open();
    if (!database) {
        scraped->setCatalogPage(page);
        scraped->setStatus(key);
        scraped->setIsSerie(serie);
        titles.push_back(std::move(scraped));
        return;
    }
    // A failed write is passed over: a title that could not be stored stays standalone and
    // still reaches the screen with the page's values.
    std::shared_ptr<Media> title = database->object<Media>(id);
    if (!title) {
        title = std::move(scraped);
        title->setCatalogPage(page);
        database->write([&] { database->add(title); });
    } else {
        database->write([&] {
            title->setTitle(scraped->title());
            title->setYear(scraped->year());
            title->setPoster(scraped->poster());
            title->setRating(scraped->rating());
            title->setHref(scraped->href());
            title->setCatalogPage(page);
        });
    }
    database->write([&] {
        title->setStatus(key);
        title->setIsSerie(serie);
    });
    titles.push_back(std::move(title));
}
