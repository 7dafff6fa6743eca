#pragma once

#include "model/Capitulo.h"
#include "model/Media.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The app state: the user's lists of titles as the site last reported them, the title that
// is open and the episode whose links are in use. Not stored; used on the main thread only
// (the titles and the episode belong to the main thread's database handle).
class MyMedia {
public:
    using MediaList = std::vector<std::shared_ptr<Media>>;

    // The one instance, created on first use.
    static MyMedia& shared();

    MediaList pendingSeries;
    MediaList favoriteSeries;
    MediaList followingSeries;
    MediaList seenSeries;
    MediaList pendingMovies;
    MediaList seenMovies;
    MediaList favoriteMovies;
    MediaList catalogoNovedades;
    MediaList catalogoMasVistas;
    MediaList catalogoTodas;
    MediaList catalogoSeriesNovedades;
    MediaList catalogoSeriesMasVistas;
    MediaList catalogoSeriesTodas;
    std::int64_t catalogoNovedadesPage = 0;
    std::int64_t catalogoMasVistasPage = 0;
    std::int64_t catalogoTodasPage = 0;
    std::int64_t catalogoSeriesNovedadesPage = 0;
    std::int64_t catalogoSeriesMasVistasPage = 0;
    std::int64_t catalogoSeriesTodasPage = 0;
    // May be empty (no episode chosen yet in this process): readers must check.
    std::shared_ptr<Capitulo> capituloActual;
    // May be empty (no title opened yet).
    std::shared_ptr<Media> mediaActual;

    // Empties the seven user lists (the account's; site::Account calls it at sign-out and at a
    // change of account).
    void forgetUserLists();

    // The same fields by name. Lists read as a copy and are written whole; nullopt / false
    // for a name that is not a field of that kind.
    std::optional<MediaList> list(std::string_view name) const;
    bool setList(std::string_view name, MediaList titles);
    std::optional<std::int64_t> page(std::string_view name) const;
    bool setPage(std::string_view name, std::int64_t value);

    MyMedia(const MyMedia&) = delete;
    MyMedia& operator=(const MyMedia&) = delete;

private:
    MyMedia() = default;
    MediaList* listNamed(std::string_view name);
    std::int64_t* pageNamed(std::string_view name);
};
