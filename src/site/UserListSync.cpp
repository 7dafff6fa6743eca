/*
 * Syncs one of the user's series or film lists into MyMedia. The word picks a ListKind, and sync
 * first fills that MyMedia list from the stored list, then loads and parses the site's list page.
 * The session stamp taken before the request gates the answer. The account notes a list as read
 * only after a parse that did not fail, so later syncs in the session report once and leave the
 * list alone.
 */
#include "site/UserListSync.h"

#include "model/ListaUsuario.h"
#include "model/MyMedia.h"
#include "model/StoredLists.h"
#include "platform/db/ObjectDatabase.h"
#include "site/Account.h"
#include "site/ListPages.h"
#include "site/PageDefinition.h"
#include "site/SiteRequest.h"

namespace {

// Ties a list word to its kind, the MyMedia member it fills, the page address and that page's
// parser.
struct ListKind {
    bool isSerie;
    MediaList MyMedia::* list;
    std::string page;
    void (*parse)(const net::HttpResponse&, const std::string&, const site::RequestStamp&, const ListPageCompletion&);
};

// Any word other than Following, Favorites or Seen falls to the pending list.
ListKind seriesKind(const std::string& word) {
    const auto& book = PageDefinition::shared();
    if (word == "Following") return {true, &MyMedia::followingSeries, book.seriesFollowing, parseSeriesListPage};
    if (word == "Favorites") return {true, &MyMedia::favoriteSeries, book.seriesFavorites, parseSeriesListPage};
    if (word == "Seen") return {true, &MyMedia::seenSeries, book.seriesSeen, parseSeriesListPage};
    return {true, &MyMedia::pendingSeries, book.seriesPending, parseSeriesListPage};
}

// Films have no Following list: that word, like any unknown one, ends at the pending list.
ListKind pelisKind(const std::string& word) {
    const auto& book = PageDefinition::shared();
    if (word == "Favorites") return {false, &MyMedia::favoriteMovies, book.moviesFavorites, parsePelisListPage};
    if (word == "Seen") return {false, &MyMedia::seenMovies, book.moviesSeen, parsePelisListPage};
    return {false, &MyMedia::pendingMovies, book.moviesPending, parsePelisListPage};
}

void sync(const ListKind& kind, const std::string& word, const SyncCompletion& completion) {
    // The completion may be empty, so each report goes through this check.
    auto report = [&completion](bool failed, bool more) {
        if (completion) completion(failed, more);
    };
    MyMedia& state = MyMedia::shared();
    auto& account = site::Account::shared();
    const std::string listKey = ListaUsuario::claveDe(word, kind.isSerie);
    // A list already read this session gets one final, non-failed report, and nothing is loaded.
    if (account.listReadThisSession(listKey)) return report(false, false);

    // The stored list holds the site's last page and the marks made since.
    if (auto database = db::Database::open()) {
        // If opening or reading fails, the list in memory is kept, and the first report is still
        // sent.
        try {
            state.*kind.list = storedUserList(*database, word, kind.isSerie);
        } catch (const db::Error&) {
            // The list in memory stays as it is.
        }
    }
    report(false, true);

    auto parse = kind.parse;
    // Taken before the request leaves, so a session that changes while the request is out is
    // caught when the answer lands.
    const site::RequestStamp asked = account.stamp();
    site::getPage(kind.page, [parse, word, listKey, completion, asked](const net::HttpResponse& answer) {
        // The page of a session that has ended (signed out, another account, a new login) is
        // not this account's list: nothing of it is stored or shown.
        if (!site::Account::shared().isCurrent(asked)) {
            if (completion) completion(true, false);
            return;
        }
        parse(answer, word, asked, [&completion, &listKey, &asked](bool failed) {
            // Only a parse that did not fail marks the list read; after a failed one, the next
            // sync asks for the page again.
            if (!failed) site::Account::shared().noteListRead(listKey, asked.session);
            if (completion) completion(failed, false);
        });
    });
}

}  // namespace

void syncSeriesList(const std::string& word, Scrapper&, const SyncCompletion& completion) {
    sync(seriesKind(word), word, completion);
}

void syncPelisList(const std::string& word, Scrapper&, const SyncCompletion& completion) {
    sync(pelisKind(word), word, completion);
}
