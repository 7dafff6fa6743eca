#include "site/ListPages.h"

#include "model/ListaUsuario.h"
#include "model/MyMedia.h"
#include "platform/db/ObjectDatabase.h"
#include "site/ServedPage.h"
#include "site/SiteRequest.h"
#include "site/TitleStoreQueue.h"
#include "site/UserListStore.h"

#include <algorithm>
#include <optional>
#include <set>

namespace {

constexpr const char* kItemSelector = ".media-container";

std::string firstText(const HtmlElement& item, const CssSelector& selector) {
    auto match = item.selectFirst(selector);
    return match ? match->text() : std::string();
}

// The items with an id of an accepted list or search page whose cookies are saved, in page
// order, read on any thread, and what the page is (site/ServedPage.h); nullopt for a body the
// parser refuses or a page that is not the page asked (the login form, a notice, an error
// page, a page the site redirected to, a page none of whose items can be read). An item
// without an id cannot be told apart from another: a search page (`userList` false) is taken
// without it, a page of the user's lists not at all (the list without it would lose a title;
// servedListPage).
std::pair<site::ServedPage, std::optional<std::vector<ListItem>>> readListPage(const net::HttpResponse& answer,
                                                                              bool userList) {
    auto page = site::parsePage(answer);
    if (!page) return {site::ServedPage::other, std::nullopt};
    const auto elements = page->selectAll(kItemSelector);
    std::vector<ListItem> items;
    items.reserve(elements.size());
    for (const auto& element : elements) {
        ListItem item = readListItem(element);
        if (!item.id.empty()) items.push_back(std::move(item));
    }
    const site::TitleItems counted{elements.size(), items.size()};
    const auto served = userList ? site::servedListPage(answer, *page, counted) : site::servedTitlesPage(answer, *page, counted);
    if (served != site::ServedPage::asked) return {served, std::nullopt};
    return {served, std::move(items)};
}

// The same for an answer on the main thread: nullopt also for no answer or a status other
// than 200; the cookies of an accepted answer are saved first, and the login form served
// instead is reported as a lapse of the session `asked`.
std::optional<std::vector<ListItem>> acceptListPage(const net::HttpResponse& answer, site::SessionNumber asked,
                                                    bool userList) {
    if (!site::isAccepted(answer)) return std::nullopt;
    saveCookies(answer);
    auto [served, items] = readListPage(answer, userList);
    if (served != site::ServedPage::asked) site::noteServedInstead(served, asked);
    return std::move(items);
}

std::shared_ptr<Media> buildTitle(const ListItem& item) {
    return Media::initFromScrape(item.id, item.title, item.year, item.poster, item.rating, item.href);
}

std::vector<std::string> keysOf(const MediaList& titles) {
    std::vector<std::string> keys;
    keys.reserve(titles.size());
    for (const auto& title : titles) keys.push_back(title->id());
    return keys;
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

// The page's items with the user's moves since the page was asked laid over them: a title the
// user took out of the list (or moved to another) since then goes, a title the user put in
// stays where the page has it or, left out, joins at the end.
std::vector<ListItem> withUserMoves(db::Database& database, std::vector<ListItem> items, const std::string& listKey,
                                    site::MarkTick askedAt) {
    const auto& account = site::Account::shared();
    std::erase_if(items, [&](const ListItem& item) {
        auto moved = account.listMoveSince(item.id, askedAt);
        return moved && *moved != listKey;
    });
    for (const auto& id : account.movedIntoSince(listKey, askedAt)) {
        const bool listed =
            std::any_of(items.begin(), items.end(), [&](const ListItem& item) { return item.id == id; });
        auto title = listed ? nullptr : database.object<Media>(id);
        if (!title) continue;
        items.push_back({title->id(), title->title(), title->year(), title->poster(), title->rating(), title->href(), {}});
    }
    return items;
}

// Stores an accepted list page's titles as the series or film list of `word`, in one
// transaction: the list is replaced whole or not at all. Then `publish` gets the stored list
// to update the app's lists. False when the page is not accepted or the store failed.
template <class Publish>
bool storeListPage(const net::HttpResponse& answer, const std::string& word, bool isSerie,
                   const site::RequestStamp& asked, Publish publish) {
    auto items = acceptListPage(answer, asked.session, true);
    if (!items) return false;
    auto database = db::Database::open();
    if (!database) return false;
    try {
        auto stored =
            storeUserList(*database, withUserMoves(*database, std::move(*items), ListaUsuario::claveDe(word, isSerie), asked.tick),
                          word, isSerie);
        if (!stored) return false;
        publish(std::move(*stored));
    } catch (const db::Error&) {
        return false;
    }
    return true;
}

}  // namespace

ListItem readListItem(const HtmlElement& element) {
    // Compiled once for every item of every page.
    static const CssSelector dropdownSelector(".media-dropdown"), titleSelector(".media-title"),
        coverSelector(".media-cover-img"), yearSelector(".year"), ratingSelector(".value"), anchorSelector("a"),
        subSelector(".media-sub");
    ListItem item;
    if (auto dropdown = element.selectFirst(dropdownSelector)) item.id = dropdown->attr("data-id", "");
    item.title = firstText(element, titleSelector);
    if (auto cover = element.selectFirst(coverSelector)) {
        item.poster = cover->attr("data-src").value_or(cover->attr("src", ""));
    }
    item.year = firstText(element, yearSelector);
    item.rating = firstText(element, ratingSelector);
    if (auto anchors = element.selectAll(anchorSelector); !anchors.empty()) item.href = anchors.back().attr("href", "");
    item.sub = firstText(element, subSelector);
    return item;
}

void parseSeriesListPage(const net::HttpResponse& answer, const std::string& word, const site::RequestStamp& asked,
                         const ListPageCompletion& completion) {
    const bool stored = storeListPage(answer, word, true, asked, [&](StoredUserList&& list) {
        seriesList(MyMedia::shared(), word) = std::move(list.inPageOrder);
    });
    if (completion) completion(!stored);
}

void parsePelisListPage(const net::HttpResponse& answer, const std::string& word, const site::RequestStamp& asked,
                        const ListPageCompletion& completion) {
    const bool stored = storeListPage(answer, word, false, asked, [&](StoredUserList&& list) {
        pelisList(MyMedia::shared(), word) = std::move(list.inPageOrder);
    });
    if (completion) completion(!stored);
}

namespace {

// The search page's titles, each once, in page order, with the calling thread's handle: a
// stored title as it is stored, the others stored in one write. Nullopt when they cannot be.
std::optional<MediaList> storeSearchTitles(const std::vector<ListItem>& items) {
    auto database = db::Database::open();
    if (!database) return std::nullopt;
    MediaList titles;
    std::set<std::string> seen;
    for (const auto& item : items) {
        if (!seen.insert(item.id).second) continue;
        auto title = buildTitle(item);
        title->setIsSerie(item.sub == "serie");
        titles.push_back(std::move(title));
    }
    MediaList found;
    try {
        // A stored title is listed as it is stored; the others are stored in one write.
        auto stored = database->objectsByKey<Media>(keysOf(titles));
        MediaList added;
        for (const auto& title : titles) {
            auto match = stored.find(title->id());
            found.push_back(match != stored.end() ? match->second : title);
            if (match == stored.end()) added.push_back(title);
        }
        if (!added.empty() && !database->write([&] { database->add(added); })) return std::nullopt;
    } catch (const db::Error&) {
        return std::nullopt;
    }
    return found;
}

// A search page as read and stored on the title store queue.
struct SearchPageRead {
    site::ServedPage served = site::ServedPage::other;
    std::optional<site::TitlesHandOver> titles;  // nullopt: the page failed
};

}  // namespace

void parseMediaListPage(const net::HttpResponse& answer, const SearchResultList& results, site::SessionNumber asked,
                        const SearchPageCompletion& completion) {
    auto finish = [&](bool failed) {
        if (completion) completion(failed, results ? *results : MediaList{});
    };
    auto items = acceptListPage(answer, asked, false);
    if (!items || !results) return finish(true);
    auto found = storeSearchTitles(*items);
    if (!found) return finish(true);
    *results = std::move(*found);
    finish(false);
}

void storeSearchPage(const net::HttpResponse& answer, const SearchResultList& results, site::SessionNumber asked,
                     SearchPageCompletion completion) {
    const bool accepted = site::isAccepted(answer);
    if (accepted) saveCookies(answer);
    site::storeThenAnswer<SearchPageRead>(
        [answer, accepted] {
            if (!accepted) return SearchPageRead{};
            auto [served, items] = readListPage(answer, false);
            if (!items) return SearchPageRead{served, std::nullopt};
            auto found = storeSearchTitles(*items);
            if (!found) return SearchPageRead{served, std::nullopt};
            return SearchPageRead{served, site::TitlesHandOver(std::move(*found))};
        },
        [results, asked, completion = std::move(completion)](SearchPageRead read) {
            if (read.served != site::ServedPage::asked) site::noteServedInstead(read.served, asked);
            auto found = read.titles && results ? std::move(*read.titles).resolve() : std::nullopt;
            if (found) *results = std::move(*found);
            if (completion) completion(!found, results ? *results : MediaList{});
        });
}
