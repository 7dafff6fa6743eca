#pragma once

#include "model/Media.h"
#include "platform/db/ObjectDatabase.h"
#include "site/ListPages.h"

#include <optional>
#include <string>
#include <vector>

// A user's list as it was stored: its titles in the order they were first stored, and in
// the order of the page (a title listed twice is there twice, as the same object).
struct StoredUserList {
    MediaList inStoreOrder;
    MediaList inPageOrder;
};

// Stores the items of a list page as the user's series or film list of `word`, in one write
// transaction of `database`: every item is stored with the word as its status (a stored
// title gets the page's texts and keeps its id, catalogue page and details; a new one is
// added), the stored titles of that kind which carried the word and are not on the page
// lose it, and the stored user list (StoredLists.h) becomes the page's titles in page order. The list is replaced whole or not at all: nullopt when the write failed. Each
// item needs its id.
std::optional<StoredUserList> storeUserList(db::Database& database, const std::vector<ListItem>& items,
                                            const std::string& word, bool isSerie);
