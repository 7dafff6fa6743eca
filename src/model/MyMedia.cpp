/*
 * Holds the process-wide app state and gives access to its list and page fields by name. listNamed
 * and pageNamed look a name up in a fixed table of member pointers. list, setList, page and
 * setPage wrap those lookups and return nullopt or false for a name that matches no field of that
 * kind.
 */
#include "model/MyMedia.h"

#include <utility>

MyMedia& MyMedia::shared() {
    // A function-local static is built on the first call, and the language makes that first build
    // thread-safe. The private constructor keeps this the only instance.
    static MyMedia instance;
    return instance;
}

void MyMedia::forgetUserLists() {
    // Only the seven user lists are cleared. The six catalogue lists, their page numbers,
    // capituloActual and mediaActual stay as they are.
    for (auto* list : {&pendingSeries, &favoriteSeries, &followingSeries, &seenSeries, &pendingMovies, &seenMovies,
                       &favoriteMovies})
        list->clear();
}

MyMedia::MediaList* MyMedia::listNamed(std::string_view name) {
    // Each name is the member's own identifier, so a page name such as "catalogoNovedadesPage" is
    // not found here. The lookup is a linear scan of thirteen entries.
    const std::pair<std::string_view, MediaList MyMedia::*> lists[] = {
        {"pendingSeries", &MyMedia::pendingSeries},
        {"favoriteSeries", &MyMedia::favoriteSeries},
        {"followingSeries", &MyMedia::followingSeries},
        {"seenSeries", &MyMedia::seenSeries},
        {"pendingMovies", &MyMedia::pendingMovies},
        {"seenMovies", &MyMedia::seenMovies},
        {"favoriteMovies", &MyMedia::favoriteMovies},
        {"catalogoNovedades", &MyMedia::catalogoNovedades},
        {"catalogoMasVistas", &MyMedia::catalogoMasVistas},
        {"catalogoTodas", &MyMedia::catalogoTodas},
        {"catalogoSeriesNovedades", &MyMedia::catalogoSeriesNovedades},
        {"catalogoSeriesMasVistas", &MyMedia::catalogoSeriesMasVistas},
        {"catalogoSeriesTodas", &MyMedia::catalogoSeriesTodas},
    };
    for (const auto& [listName, member] : lists)
        if (listName == name) return &(this->*member);
    return nullptr;
}

std::int64_t* MyMedia::pageNamed(std::string_view name) {
    const std::pair<std::string_view, std::int64_t MyMedia::*> pages[] = {
        {"catalogoNovedadesPage", &MyMedia::catalogoNovedadesPage},
        {"catalogoMasVistasPage", &MyMedia::catalogoMasVistasPage},
        {"catalogoTodasPage", &MyMedia::catalogoTodasPage},
        {"catalogoSeriesNovedadesPage", &MyMedia::catalogoSeriesNovedadesPage},
        {"catalogoSeriesMasVistasPage", &MyMedia::catalogoSeriesMasVistasPage},
        {"catalogoSeriesTodasPage", &MyMedia::catalogoSeriesTodasPage},
    };
    for (const auto& [pageName, member] : pages)
        if (pageName == name) return &(this->*member);
    return nullptr;
}

std::optional<MyMedia::MediaList> MyMedia::list(std::string_view name) const {
    // The const_cast only reuses the non-const lookup. The found list is copied into the optional,
    // so changing the result leaves the state untouched.
    if (auto found = const_cast<MyMedia*>(this)->listNamed(name)) return *found;
    return std::nullopt;
}

bool MyMedia::setList(std::string_view name, MediaList titles) {
    auto found = listNamed(name);
    // For an unknown name the passed titles are discarded and no field changes.
    if (!found) return false;
    *found = std::move(titles);
    return true;
}

std::optional<std::int64_t> MyMedia::page(std::string_view name) const {
    // The value is copied out, so a caller cannot change the stored page through the result.
    if (auto found = const_cast<MyMedia*>(this)->pageNamed(name)) return *found;
    return std::nullopt;
}

bool MyMedia::setPage(std::string_view name, std::int64_t value) {
    auto found = pageNamed(name);
    if (!found) return false;
    *found = value;
    return true;
}
