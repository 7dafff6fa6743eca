/*
 * Gives the metadata clients a base that owns one HTTP session, reached through manager(). It also
 * gives the order and genre enumerations their raw values through RawValues specialisations, which
 * rawValue and fromRawValue read.
 */
#pragma once

#include "metadata/RawValue.h"
#include "platform/net/http/HttpSession.h"

#include <memory>
#include <string_view>

// Base of the metadata clients: each instance sends its requests through an HTTP session of its
// own, beside the default session in which the site is scraped. It sends and keeps no cookie and,
// like every session of the client, caches no answer.
class NetworkManager {
public:
    enum class Orders { ascending, descending };
    enum class Genres {
        all, action, adventure, animation, comedy, crime, disaster, documentary, drama, family,
        fanFilm, fantasy, filmNoir, history, holiday, horror, indie, music, mystery, road, romance,
        sciFi, shortFilm, sports, sportingEvent, suspense, thriller, war, western
    };

    NetworkManager();
    virtual ~NetworkManager() = default;
    // Copying is ruled out because the session is owned through a unique_ptr, so each instance
    // keeps a session of its own.
    NetworkManager(const NetworkManager&) = delete;
    NetworkManager& operator=(const NetworkManager&) = delete;

    // The method is const yet hands out a mutable session, because constness guards the pointer
    // and not the session it points to.
    net::HttpSession& manager() const { return *manager_; }

private:
    std::unique_ptr<net::HttpSession> manager_;
};

// Ascending maps to 1 and descending to -1, so rawValue(Orders::descending) gives -1 and
// fromRawValue<Orders>(1) gives ascending.
template <>
struct RawValues<NetworkManager::Orders> {
    static constexpr std::array<RawCase<NetworkManager::Orders, int>, 2> cases{{
        {NetworkManager::Orders::ascending, 1},
        {NetworkManager::Orders::descending, -1},
    }};
};

template <>
struct RawValues<NetworkManager::Genres> {
    using G = NetworkManager::Genres;
    // The array length of 29 must match the listed cases, which follow the declaration order of
    // Genres. fromRawValue compares the display words exactly, so "Science Fiction" gives sciFi,
    // while "Sci-Fi" or "science fiction" gives no value.
    static constexpr std::array<RawCase<G, std::string_view>, 29> cases{{
        {G::all, "All"},
        {G::action, "Action"},
        {G::adventure, "Adventure"},
        {G::animation, "Animation"},
        {G::comedy, "Comedy"},
        {G::crime, "Crime"},
        {G::disaster, "Disaster"},
        {G::documentary, "Documentary"},
        {G::drama, "Drama"},
        {G::family, "Family"},
        {G::fanFilm, "Fan Film"},
        {G::fantasy, "Fantasy"},
        {G::filmNoir, "Film Noir"},
        {G::history, "History"},
        {G::holiday, "Holiday"},
        {G::horror, "Horror"},
        {G::indie, "Indie"},
        {G::music, "Music"},
        {G::mystery, "Mystery"},
        {G::road, "Road"},
        {G::romance, "Romance"},
        {G::sciFi, "Science Fiction"},
        {G::shortFilm, "Short"},
        {G::sports, "Sports"},
        {G::sportingEvent, "Sporting Event"},
        {G::suspense, "Suspense"},
        {G::thriller, "Thriller"},
        {G::war, "War"},
        {G::western, "Western"},
    }};
};
