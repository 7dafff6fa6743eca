#include "site/ListPages.h"

#include "model/MyMedia.h"
#include "platform/db/ObjectDatabase.h"
#include "site/PageDefinition.h"
#include "site/SiteRequest.h"

#include <algorithm>
#include <optional>

namespace {

constexpr const char* kItemSelector = ".media-container";

std::string firstText(const HtmlElement& item, const char* selector) {
    auto match = item.selectFirst(selector);
    return match ? match->text() : std::string();
}

// The page's document when the answer is an accepted list page (cookies saved), else nullopt.
std::optional<HtmlDocument> acceptListPage(const net::HttpResponse& answer) {
    if (!site::isAccepted(answer)) return std::nullopt;
    saveCookies(answer);
    auto page = site::parsePage(answer);
    if (!page || !isListPage(*page)) return std::nullopt;
    return page;
}

// The items of a page with an id; an item without one cannot be told apart from another.
std::vector<ListItem> readItems(const HtmlDocument& page) {
    std::vector<ListItem> items;
    for (const auto& element : page.selectAll(kItemSelector)) {
        ListItem item = readListItem(element);
        if (!item.id.empty()) items.push_back(std::move(item));
    }
    return items;
}

std::shared_ptr<Media> buildTitle(const ListItem& item) {
    return Media::initFromScrape(item.id, item.title, item.year, item.poster, item.rating, item.href);
}

// Gives a stored title the values the page shows for it; id, catalogue page and details stay.
void overwrite(Media& stored, const Media& scraped, const std::string& word, bool serie) {
    stored.setStatus(word);
    stored.setIsSerie(serie);
    stored.setTitle(scraped.title());
    stored.setYear(scraped.year());
    stored.setPoster(scraped.poster());
    stored.setRating(scraped.rating());
    stored.setHref(scraped.href());
}

MediaList& seriesList(MyMedia& state, const std::string& word) {
    if (word == "Following") return state.followingSeries;
    if (word == "Favorites") return state.favoriteSeries;
    if (word == "Seen") return state.seenSeries;
    return state.pendingSeries;
}

MediaList& pelisList(MyMedia& state, const std::string& word) {
    if (word == "Favorites") return state.favoriteMovies;
    if (word == "Seen") return state.seenMovies;
    return state.pendingMovies;
}

}  // namespace

ListItem readListItem(const HtmlElement& element) {
    ListItem item;
    if (auto dropdown = element.selectFirst(".media-dropdown")) item.id = dropdown->attr("data-id", "");
    item.title = firstText(element, ".media-title");
    if (auto cover = element.selectFirst(".media-cover-img")) {
        item.poster = cover->attr("data-src").value_or(cover->attr("src", ""));
    }
    item.year = firstText(element, ".year");
    item.rating = firstText(element, ".value");
    if (auto anchors = element.selectAll("a"); !anchors.empty()) item.href = anchors.back().attr("href", "");
    item.sub = firstText(element, ".media-sub");
    return item;
}

bool isListPage(const HtmlDocument& page) {
    if (page.selectFirst(kItemSelector)) return true;
    // A page without titles is an empty list, unless it is the login form.
    const std::string password = "input[name='" + PageDefinition::shared().passwordSelectorName + "']";
    return !page.selectFirst(password);
}

void parseSeriesListPage(const net::HttpResponse& answer, const std::string& word,
                         const ListPageCompletion& completion) {
    auto finish = [&](bool failed) {
        if (completion) completion(failed);
    };
    auto page = acceptListPage(answer);
    if (!page) return finish(true);
    MediaList titles;
    for (const auto& item : readItems(*page)) {
        auto title = buildTitle(item);
        title->setStatus(word);
        title->setIsSerie(true);
        titles.push_back(std::move(title));
    }

    auto database = db::Database::open();
    if (!database) return finish(true);
    try {
        // One transaction: the list is replaced whole or not at all.
        database->write([&] {
            database->objects<Media>().filter("status == %@ and isSerie == true", word).setValue("status", std::string());
            for (const auto& title : titles) {
                if (auto stored = database->objects<Media>().filter("id == %@", title->id()).first()) {
                    overwrite(*stored, *title, word, true);
                } else {
                    database->add(title);
                }
            }
        });
        seriesList(MyMedia::shared(), word) =
            database->objects<Media>().filter("status == %@ and isSerie == true", word).toVector();
    } catch (const db::Error&) {
        return finish(true);
    }
    finish(false);
}

void parsePelisListPage(const net::HttpResponse& answer, const std::string& word,
                        const ListPageCompletion& completion) {
    auto finish = [&](bool failed) {
        if (completion) completion(failed);
    };
    auto page = acceptListPage(answer);
    if (!page) return finish(true);
    auto database = db::Database::open();
    if (!database) return finish(true);

    MediaList titles;
    try {
        database->write([&] {
            database->objects<Media>().filter("status == %@ AND isSerie == false", word).setValue("status", std::string());
        });
        for (const auto& item : readItems(*page)) {
            auto title = buildTitle(item);
            if (auto stored = database->objects<Media>().filter("id == %@", item.id).first()) {
                database->write([&] { overwrite(*stored, *title, word, false); });
                titles.push_back(stored);
            } else {
                title->setStatus(word);
                title->setIsSerie(false);
                database->write([&] { database->add(title); });
                titles.push_back(title);
            }
        }
    } catch (const db::Error&) {
        return finish(true);
    }
    pelisList(MyMedia::shared(), word) = titles;
    finish(false);
}

void parseMediaListPage(const net::HttpResponse& answer, const SearchResultList& results,
                        const SearchPageCompletion& completion) {
    auto finish = [&](bool failed) {
        if (completion) completion(failed, results ? *results : MediaList{});
    };
    auto page = acceptListPage(answer);
    if (!page || !results) return finish(true);
    auto database = db::Database::open();
    if (!database) return finish(true);

    try {
        for (const auto& item : readItems(*page)) {
            const bool listed = std::any_of(results->begin(), results->end(),
                                            [&](const auto& title) { return title && title->id() == item.id; });
            if (listed) continue;
            if (auto stored = database->objects<Media>().filter("id == %@", item.id).first()) {
                results->push_back(stored);
                continue;
            }
            auto title = buildTitle(item);
            title->setIsSerie(item.sub == "serie");
            database->write([&] { database->add(title); });
            results->push_back(title);
        }
    } catch (const db::Error&) {
        return finish(true);
    }
    finish(false);
}
