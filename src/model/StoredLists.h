#pragma once

#include "model/Media.h"
#include "platform/db/ObjectDatabase.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Where titles stand: the stored catalogue pages (PaginaCatalogo) and user lists
// (ListaUsuario), each in the site's order. Reads need no transaction; every change needs an
// open write transaction of `database`, and the titles handed in to set a page or list must
// be stored through the same handle. A title is listed at most once per page or list.

using StoredTitles = std::vector<std::shared_ptr<Media>>;

// The titles of page `page` of the catalogue `catalogKey` ("Catalogo" + type + section), in
// the site's order; empty when the page was never stored.
StoredTitles storedCatalogPage(db::Database& database, const std::string& catalogKey, std::int64_t page);
// Makes `titles` the page's titles, in that order (a title given twice is listed at its first
// place). Writes nothing when the page already lists exactly those.
void setStoredCatalogPage(db::Database& database, const std::string& catalogKey, bool isSerie, std::int64_t page,
                          const StoredTitles& titles);

// The titles of the user's series or film list of `word`, in order; empty when never stored.
StoredTitles storedUserList(db::Database& database, const std::string& word, bool isSerie);
// Makes `titles` the user list's titles, in that order, as setStoredCatalogPage does.
void setStoredUserList(db::Database& database, const std::string& word, bool isSerie, const StoredTitles& titles);
// A mark: takes the title out of every stored user list of its kind and, for a non-empty
// `word`, appends it to that list (a title that is not stored is only taken out).
void moveInStoredUserLists(db::Database& database, const std::shared_ptr<Media>& title, const std::string& word,
                           bool isSerie);
// Sign-out: every stored user list is forgotten (the titles stay).
void forgetStoredUserLists(db::Database& database);

// For a database from before pages and lists were stored apart: builds them from the titles'
// `status` (a catalogue key with `catalogPage`, or a list word), in the order the titles were
// first stored. The next load of each page or list puts it in the site's order.
void fillStoredListsFromStatus(db::Database& database);
