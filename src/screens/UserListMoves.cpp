#include "screens/UserListMoves.h"

#include "model/Media.h"
#include "model/MyMedia.h"

#include <algorithm>

void moveInUserLists(const std::shared_ptr<Media>& title, const std::string& status, bool isSerie) {
    MyMedia& lists = MyMedia::shared();
    const std::string id = title->id();
    for (auto* list : {&lists.pendingMovies, &lists.favoriteMovies, &lists.seenMovies, &lists.followingSeries,
                       &lists.pendingSeries, &lists.favoriteSeries, &lists.seenSeries}) {
        MyMedia::MediaList kept = *list;
        std::erase_if(kept, [&](const std::shared_ptr<Media>& item) { return item && item->id() == id; });
        *list = std::move(kept);
    }
    MyMedia::MediaList* target = nullptr;
    if (status == "pending") target = isSerie ? &lists.pendingSeries : &lists.pendingMovies;
    if (status == "favorite") target = isSerie ? &lists.favoriteSeries : &lists.favoriteMovies;
    if (status == "seen") target = isSerie ? &lists.seenSeries : &lists.seenMovies;
    if (status == "following" && isSerie) target = &lists.followingSeries;
    if (target) target->push_back(title);
}
