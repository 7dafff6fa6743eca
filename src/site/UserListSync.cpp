#include "site/UserListSync.h"

#include "model/MyMedia.h"
#include "platform/db/ObjectDatabase.h"
#include "site/ListPages.h"
#include "site/PageDefinition.h"
#include "site/SiteRequest.h"

namespace {

struct ListKind {
    const char* predicate;
    MediaList MyMedia::* list;
    std::string page;
    void (*parse)(const net::HttpResponse&, const std::string&, const ListPageCompletion&);
};

ListKind seriesKind(const std::string& word) {
    const auto& book = PageDefinition::shared();
    const char* predicate = "status == %@ and isSerie == true";
    if (word == "Following") return {predicate, &MyMedia::followingSeries, book.seriesFollowing, parseSeriesListPage};
    if (word == "Favorites") return {predicate, &MyMedia::favoriteSeries, book.seriesFavorites, parseSeriesListPage};
    if (word == "Seen") return {predicate, &MyMedia::seenSeries, book.seriesSeen, parseSeriesListPage};
    return {predicate, &MyMedia::pendingSeries, book.seriesPending, parseSeriesListPage};
}

ListKind pelisKind(const std::string& word) {
    const auto& book = PageDefinition::shared();
    const char* predicate = "status == %@ and isSerie == false";
    if (word == "Favorites") return {predicate, &MyMedia::favoriteMovies, book.moviesFavorites, parsePelisListPage};
    if (word == "Seen") return {predicate, &MyMedia::seenMovies, book.moviesSeen, parsePelisListPage};
    return {predicate, &MyMedia::pendingMovies, book.moviesPending, parsePelisListPage};
}

void sync(const ListKind& kind, const std::string& word, const SyncCompletion& completion) {
    auto report = [&completion](bool failed, bool more) {
        if (completion) completion(failed, more);
    };
    MediaList& list = MyMedia::shared().*kind.list;
    if (!list.empty()) return report(false, false);

    MediaList stored;
    if (auto database = db::Database::open()) {
        try {
            stored = database->objects<Media>().filter(kind.predicate, word).toVector();
        } catch (const db::Error&) {
            stored.clear();
        }
    }
    list = stored;
    report(false, true);

    auto parse = kind.parse;
    site::getPage(kind.page, [parse, word, completion](const net::HttpResponse& answer) {
        parse(answer, word, [&completion](bool failed) {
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
