#include "screens/SignOut.h"

#include "model/Capitulo.h"
#include "model/Media.h"
#include "model/MyMedia.h"
#include "model/StoredLists.h"
#include "platform/db/ObjectDatabase.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/CookieStorage.h"
#include "site/Scrapper.h"

namespace {

// The list keys a title's status holds while it is in one of the user's lists.
constexpr const char* kListKeys[] = {"Pending", "Following", "Favorites", "Seen"};

void forgetAccountMarks() {
    std::string error;
    auto database = db::Database::open(&error);
    if (!database) {
        console::line("cannot open the database: " + error);
        return;
    }
    const bool written = database->write(
        [&] {
            for (const char* key : kListKeys) database->objects<Media>().filter("status == %@", key).setValue("status", std::string());
            database->objects<Capitulo>().filter("visto == true").setValue("visto", false);
            forgetStoredUserLists(*database);
        },
        &error);
    if (!written) console::line("cannot clear the account's marks: " + error);
}

}  // namespace

void signOut() {
    // Every cookie of the site's domain and the hosts below it, whatever its path or flags, in
    // memory and in the cookie file.
    net::CookieStorage::shared().deleteSiteCookies();
    UserDefaults& defaults = UserDefaults::standard();
    defaults.remove("user");
    defaults.remove("savedCookies");
    defaults.set("logged", false);

    Scrapper::shared().loginToken.clear();
    MyMedia& lists = MyMedia::shared();
    for (auto* list : {&lists.pendingSeries, &lists.favoriteSeries, &lists.followingSeries, &lists.seenSeries,
                       &lists.pendingMovies, &lists.seenMovies, &lists.favoriteMovies}) {
        list->clear();
    }
    lists.listsReadSinceSignIn.clear();
    forgetAccountMarks();
}
