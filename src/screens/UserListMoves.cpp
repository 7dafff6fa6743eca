/*
 * Moves a title between the user's lists, in memory and in the database: the title leaves all
 * seven in-memory lists, then joins the one its status and kind pick, and the same move runs
 * inside one database write. Failures on the stored side are only logged, and the in-memory move
 * stands.
 */
#include "screens/UserListMoves.h"

#include "model/Media.h"
#include "model/MyMedia.h"
#include "model/StoredLists.h"
#include "platform/db/ObjectDatabase.h"
#include "platform/foundation/Log.h"

#include <algorithm>

namespace {

// The stored list word of a status word; empty for none.
std::string listWord(const std::string& status, bool isSerie) {
    // An unknown status, or "following" for a film, gives the empty word, which is still handed to
    // the stored move.
    if (status == "pending") return "Pending";
    if (status == "favorite") return "Favorites";
    if (status == "seen") return "Seen";
    if (status == "following" && isSerie) return "Following";
    return {};
}

void moveInStoredLists(const std::shared_ptr<Media>& title, const std::string& word, bool isSerie) {
    std::string error;
    auto database = db::Database::open(&error);
    if (!database) {
        console::line("the stored lists could not follow a mark: " + error);
        return;
    }
    try {
        if (!database->write([&] { moveInStoredUserLists(*database, title, word, isSerie); }, &error))
            console::line("the stored lists could not follow a mark: " + error);
    } catch (const db::Error& e) {
        console::line(std::string("the stored lists could not follow a mark: ") + e.what());
    }
}

}  // namespace

void moveInUserLists(const std::shared_ptr<Media>& title, const std::string& status, bool isSerie) {
    MyMedia& lists = MyMedia::shared();
    const std::string id = title->id();
    for (auto* list : {&lists.pendingMovies, &lists.favoriteMovies, &lists.seenMovies, &lists.followingSeries,
                       &lists.pendingSeries, &lists.favoriteSeries, &lists.seenSeries}) {
        // Filters a copy and assigns it back, so each list is replaced whole.
        MyMedia::MediaList kept = *list;
        std::erase_if(kept, [&](const std::shared_ptr<Media>& item) { return item && item->id() == id; });
        *list = std::move(kept);
    }
    MyMedia::MediaList* target = nullptr;
    if (status == "pending") target = isSerie ? &lists.pendingSeries : &lists.pendingMovies;
    if (status == "favorite") target = isSerie ? &lists.favoriteSeries : &lists.favoriteMovies;
    if (status == "seen") target = isSerie ? &lists.seenSeries : &lists.seenMovies;
    // Only series can follow; a film marked "following" gets no target, so it leaves every list
    // without joining one.
    if (status == "following" && isSerie) target = &lists.followingSeries;
    if (target) target->push_back(title);
    moveInStoredLists(title, listWord(status, isSerie), isSerie);
}
