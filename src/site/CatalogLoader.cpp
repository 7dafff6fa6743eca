#include "site/CatalogLoader.h"

#include "model/Media.h"
#include "model/StoredLists.h"
#include "platform/db/ObjectDatabase.h"
#include "platform/html/HtmlDocument.h"
#include "platform/net/http/HttpResponse.h"
#include "site/Scrapper.h"
#include "site/ServedPage.h"
#include "site/SiteRequest.h"
#include "site/TitleStoreQueue.h"

#include <set>
#include <utility>

namespace {

using Titles = std::vector<std::shared_ptr<Media>>;

constexpr const char* kPagePredicate = "status == %@ AND isSerie == %@ AND catalogPage == %@";

// The state one load shares among its sources. The stored page and the media API may answer
// first, whichever has titles first; the site's page then takes their place and ends the load,
// also when it is empty: the site's answer is that the page has no titles. A media-API answer
// never follows the site's page. A failed site page keeps what was shown; when nothing was, it
// waits for the media API, so that titles from the API are not hidden behind an error.
class CatalogLoad {
public:
    CatalogLoad(std::shared_ptr<CatalogPageHandler> handler, bool append)
        : handler_(std::move(handler)), append_(append) {}

    void storedTitles(Titles titles) {
        if (titles.empty()) return;
        shown_ = true;
        answer(false, std::move(titles), false);
    }

    void mediaApiAnswered(Titles titles) {
        mediaApiDone_ = true;
        if (done_) return;
        if (!shown_ && !titles.empty()) {
            shown_ = true;
            // After a failed site page, the API's titles are the last answer.
            done_ = siteFailed_;
            answer(false, std::move(titles), siteFailed_);
        } else if (siteFailed_) {
            finish(true);
        }
    }

    void sitePageAnswered(bool failed, Titles titles) {
        if (done_) return;
        if (!failed) {
            done_ = true;
            answer(false, std::move(titles), true);
        } else if (shown_ || mediaApiDone_) {
            finish(true);
        } else {
            siteFailed_ = true;
        }
    }

private:
    void finish(bool failed) {
        done_ = true;
        answer(failed, {}, true);
    }

    void answer(bool failed, Titles titles, bool last) {
        if (append_) {
            handler_->appendCatalogPage(failed, std::move(titles), last);
        } else {
            handler_->showCatalogPage(failed, std::move(titles), last);
        }
    }

    std::shared_ptr<CatalogPageHandler> handler_;
    bool append_;
    bool shown_ = false;
    bool done_ = false;
    bool mediaApiDone_ = false;
    bool siteFailed_ = false;  // a failed site page waiting for the API
};

// The titles whose status says they were stored from this page.
db::Results<Media> filedUnderPage(db::Database& database, const std::string& key, bool serie, int page) {
    return database.objects<Media>().filter(kPagePredicate, key, serie, static_cast<std::int64_t>(page));
}

// The page as the site last served it, in the site's order.
Titles storedTitles(CatalogType type, CatalogSection section, int page) {
    auto database = db::Database::open();
    if (!database) return {};
    try {
        return storedCatalogPage(*database, catalogStatusKey(type, section), page);
    } catch (const std::exception&) {
        return {};
    }
}

// Stores the titles of a site page in the open write transaction and gives them in page order,
// each once: a stored title gets the page's texts, number and key in one update (id, details
// and the rest stay); a new one is added; the stored page lists them in the site's order. The
// titles whose status still names this page and are not on it now lose the status key (the
// media API's records carry it). One query finds the stored titles of the whole page.
Titles storeCatalogTitles(db::Database& database, const Titles& scraped, const std::string& key, bool serie,
                          int page) {
    std::vector<std::string> keys;
    for (const auto& title : scraped) keys.push_back(title->id());
    const std::set<std::string> onPage(keys.begin(), keys.end());
    for (const auto& title : filedUnderPage(database, key, serie, page)) {
        if (!onPage.count(title->id())) title->setStatus(std::string());
    }
    auto stored = database.objectsByKey<Media>(keys);
    Titles titles;
    for (const auto& title : scraped) {
        auto found = stored.find(title->id());
        if (found == stored.end()) {
            title->setCatalogPage(page);
            title->setStatus(key);
            title->setIsSerie(serie);
            database.add(title);
            stored.emplace(title->id(), title);  // a second item with the same id updates it
            titles.push_back(title);
            continue;
        }
        found->second->setValues({{"title", title->title()},
                                  {"year", title->year()},
                                  {"poster", title->poster()},
                                  {"rating", title->rating()},
                                  {"href", title->href()},
                                  {"catalogPage", std::int64_t{page}},
                                  {"status", key},
                                  {"isSerie", serie}});
        titles.push_back(found->second);
    }
    setStoredCatalogPage(database, key, serie, page, titles);
    return storedCatalogPage(database, key, page);
}

std::string attributeOfFirst(const HtmlElement& item, std::string_view selector, std::string_view attribute) {
    auto element = item.selectFirst(selector);
    return element ? element->attr(attribute, std::string()) : std::string();
}

std::string textOfFirst(const HtmlElement& item, std::string_view selector) {
    auto element = item.selectFirst(selector);
    return element ? element->text() : std::string();
}

// The site's page as read and stored on the title store queue.
struct SitePageRead {
    site::ServedPage served = site::ServedPage::other;
    std::optional<site::TitlesHandOver> titles;  // nullopt: the page failed
};

// Parses an accepted site page, tells whether it is the page asked and stores its titles in
// one write transaction, with the calling thread's handle (see parseCatalogPage).
std::pair<site::ServedPage, std::optional<Titles>> readCatalogPage(const net::HttpResponse& response, CatalogType type,
                                                                   CatalogSection section, int page) {
    auto document = site::parsePage(response);
    if (!document) return {site::ServedPage::other, std::nullopt};
    const auto items = document->selectAll(".media-container");
    Titles scraped;
    for (const auto& item : items) {
        if (auto title = readCatalogItem(item)) scraped.push_back(std::move(title));
    }
    // Only the catalogue page asked is an answer about the page (an empty one empties the
    // stored page); the login form, a notice, another page or items none of which can be
    // read say nothing of it.
    const auto served = site::servedTitlesPage(response, *document, {items.size(), scraped.size()});
    if (served != site::ServedPage::asked) return {served, std::nullopt};
    const std::string key = catalogStatusKey(type, section);
    const bool serie = isSerie(type);

    auto database = db::Database::open();
    if (!database) {
        // Without a database the page is still shown, with nothing stored.
        for (const auto& title : scraped) {
            title->setCatalogPage(page);
            title->setStatus(key);
            title->setIsSerie(serie);
        }
        return {served, std::move(scraped)};
    }
    Titles titles;
    // One transaction for the page: it is stored whole or the page fails.
    if (!database->write([&] { titles = storeCatalogTitles(*database, scraped, key, serie, page); })) {
        return {served, std::nullopt};
    }
    return {served, std::move(titles)};
}

void load(CatalogType type, CatalogSection section, int page, Scrapper& scrapper,
          std::shared_ptr<CatalogPageHandler> handler, bool append) {
    auto state = std::make_shared<CatalogLoad>(std::move(handler), append);
    state->storedTitles(storedTitles(type, section, page));

    // Both answers are read and stored on the title store queue, in the order they came, and
    // reach the load on the main queue in that order.
    scrapper.getCatalog(catalogStatusKey(type, section), page, [state](bool, Titles titles) {
        state->mediaApiAnswered(std::move(titles));
    });

    const site::SessionNumber asked = site::Account::shared().session();
    site::getPage(
        catalogPageAddress(type, section, page), [state, type, section, page, asked](const net::HttpResponse& response) {
            const bool accepted = site::isAccepted(response);
            if (accepted) saveCookies(response);
            site::storeThenAnswer<SitePageRead>(
                [response, accepted, type, section, page] {
                    if (!accepted) return SitePageRead{};
                    auto [served, titles] = readCatalogPage(response, type, section, page);
                    if (!titles) return SitePageRead{served, std::nullopt};
                    return SitePageRead{served, site::TitlesHandOver(std::move(*titles))};
                },
                [state, asked](SitePageRead read) {
                    if (read.served != site::ServedPage::asked) site::noteServedInstead(read.served, asked);
                    auto titles = read.titles ? std::move(*read.titles).resolve() : std::nullopt;
                    state->sitePageAnswered(!titles, titles ? std::move(*titles) : Titles{});
                });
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
                                       int page, site::SessionNumber asked) {
    if (!site::isAccepted(response)) return std::nullopt;
    saveCookies(response);
    auto [served, titles] = readCatalogPage(response, type, section, page);
    if (served != site::ServedPage::asked) site::noteServedInstead(served, asked);
    return titles;
}

std::shared_ptr<Media> readCatalogItem(const HtmlElement& element) {
    std::string id = attributeOfFirst(element, ".media-dropdown", "data-id");
    if (id.empty()) return nullptr;
    std::string poster;
    if (auto cover = element.selectFirst(".media-cover-img")) {
        poster = cover->attr("data-src").value_or(cover->attr("src", std::string()));
    }
    std::string href;
    if (auto links = element.selectAll("a"); !links.empty()) href = links.back().attr("href", std::string());
    // The page's texts, trimmed the same way for a new title and for an update.
    return Media::initFromScrape(id, textOfFirst(element, ".media-title"), textOfFirst(element, ".year"), poster,
                                 textOfFirst(element, ".value"), href);
}
