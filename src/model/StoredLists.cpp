/*
 * Stores catalogue pages and user lists as list objects whose titulos reference Media records. A
 * read looks up the list by its derived key and copies its titles out. Every change goes through
 * replaceStored, which drops repeats, skips the write when the stored ids already match, and
 * otherwise adds a freshly built list under the same key. The mark, sign-out and status migration
 * all rewrite lists through that same path.
 */
#include "model/StoredLists.h"

#include "model/ListaUsuario.h"
#include "model/PaginaCatalogo.h"

#include <map>
#include <set>
#include <tuple>

namespace {

// The titles each once, in their order.
StoredTitles eachOnce(const StoredTitles& titles) {
    // Null entries are dropped and a repeated id keeps its first place, so [A, B, A] becomes [A,
    // B].
    StoredTitles once;
    std::set<std::string> seen;
    for (const auto& title : titles) {
        // insert(...).second is false for an id already seen, which filters out the repeat.
        if (title && seen.insert(title->id()).second) once.push_back(title);
    }
    return once;
}

// Ids are compared position by position, so the same ids in another order count as different and
// get rewritten. titles holds no nulls here, because eachOnce removed them.
bool sameIds(const std::vector<std::string>& keys, const StoredTitles& titles) {
    if (keys.size() != titles.size()) return false;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] != titles[i]->id()) return false;
    }
    return true;
}

// A list that was never stored reads as an empty vector.
template <class List> StoredTitles titlesOf(const std::shared_ptr<List>& list) {
    return list ? list->titulos().toVector() : StoredTitles{};
}

// Stores `list` (standalone, its fields set) with `titles` unless the stored one of the same
// key already lists exactly them. The stored list's keys are compared, not its titles read.
template <class List>
void replaceStored(db::Database& database, std::shared_ptr<List> list, const StoredTitles& titles) {
    const StoredTitles once = eachOnce(titles);
    // When the stored list already holds exactly these ids in this order, nothing is written.
    if (auto stored = database.object<List>(list->clave()); stored && sameIds(stored->titulos().keys(), once)) return;
    list->titulos().append(once);
    database.add(list);
}

std::shared_ptr<PaginaCatalogo> newPage(const std::string& catalogKey, bool isSerie, std::int64_t page) {
    auto stored = std::make_shared<PaginaCatalogo>();
    stored->setClave(PaginaCatalogo::claveDe(catalogKey, page));
    stored->setCatalogo(catalogKey);
    stored->setIsSerie(isSerie);
    stored->setPagina(page);
    return stored;
}

std::shared_ptr<ListaUsuario> newList(const std::string& word, bool isSerie) {
    auto stored = std::make_shared<ListaUsuario>();
    stored->setClave(ListaUsuario::claveDe(word, isSerie));
    stored->setPalabra(word);
    stored->setIsSerie(isSerie);
    return stored;
}

// Only these four lists are touched when a title is marked.
const char* const kListWords[] = {"Pending", "Following", "Favorites", "Seen"};

}  // namespace

StoredTitles storedCatalogPage(db::Database& database, const std::string& catalogKey, std::int64_t page) {
    return titlesOf(database.object<PaginaCatalogo>(PaginaCatalogo::claveDe(catalogKey, page)));
}

void setStoredCatalogPage(db::Database& database, const std::string& catalogKey, bool isSerie, std::int64_t page,
                          const StoredTitles& titles) {
    replaceStored(database, newPage(catalogKey, isSerie, page), titles);
}

StoredTitles storedUserList(db::Database& database, const std::string& word, bool isSerie) {
    return titlesOf(database.object<ListaUsuario>(ListaUsuario::claveDe(word, isSerie)));
}

void setStoredUserList(db::Database& database, const std::string& word, bool isSerie, const StoredTitles& titles) {
    replaceStored(database, newList(word, isSerie), titles);
}

void moveInStoredUserLists(db::Database& database, const std::shared_ptr<Media>& title, const std::string& word,
                           bool isSerie) {
    if (!title) return;
    const std::string id = title->id();
    // Appending the copy read through this handle keeps every listed title stored through
    // database. When the title is not stored, own is null and the title is only taken out.
    auto own = database.object<Media>(id);  // the title as this handle reads it
    for (const char* listWord : kListWords) {
        StoredTitles kept = storedUserList(database, listWord, isSerie);
        std::erase_if(kept, [&](const std::shared_ptr<Media>& item) { return item->id() == id; });
        // A word outside these four, including an empty one, only removes the title from all of
        // them.
        if (own && word == listWord) kept.push_back(own);
        // All four lists are set, but replaceStored skips the ones whose ids did not change.
        setStoredUserList(database, listWord, isSerie, kept);
    }
}

void forgetStoredUserLists(db::Database& database) {
    // The stored lists are collected into a vector before any is rewritten; each is then set empty
    // under its own key.
    for (const auto& list : database.objects<ListaUsuario>().toVector()) setStoredUserList(database, list->palabra(), list->isSerie(), {});
}

void fillStoredListsFromStatus(db::Database& database) {
    using PageKey = std::tuple<std::string, bool, std::int64_t>;
    // Inside each group, titles keep the order objects<Media>() yields them in.
    std::map<PageKey, StoredTitles> pages;
    std::map<std::pair<std::string, bool>, StoredTitles> lists;
    const std::set<std::string> words(std::begin(kListWords), std::end(kListWords));
    for (const auto& title : database.objects<Media>()) {
        const std::string status = title->status();
        // rfind with position 0 is a prefix test, so "CatalogoSeries..." counts as a catalogue
        // page.
        if (status.rfind("Catalogo", 0) == 0) {
            pages[{status, title->isSerie(), title->catalogPage()}].push_back(title);
        } else if (words.count(status)) {
            lists[{status, title->isSerie()}].push_back(title);
        }
    }
    for (const auto& [key, titles] : pages) {
        const auto& [catalogKey, isSerie, page] = key;
        setStoredCatalogPage(database, catalogKey, isSerie, page, titles);
    }
    for (const auto& [key, titles] : lists) setStoredUserList(database, key.first, key.second, titles);
}
