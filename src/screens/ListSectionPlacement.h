#pragma once

// Where the sections of the lists screen attach, as the priorities of their alternative top
// constraints: 999 is the one that holds; 600, 700 and 800 stand by. A section whose
// constraints all stand by attaches to the top of the screen. Each section is placed from the
// lists of the sections above it (true: the list holds titles), when its own list is assigned
// and holds titles.

struct SiguiendoPlacement {
    float top;  // below the pending section
};
struct FavoritasPlacement {
    float top;             // below the following section
    float toPendientes;    // below the pending section
};
struct VistasPlacement {
    float top;             // below the favourites section
    float toSiguiendo;     // below the following section
    float toPendientes;    // below the pending section
};

constexpr SiguiendoPlacement siguiendoPlacement(bool pendientes) { return {pendientes ? 999.f : 600.f}; }

constexpr FavoritasPlacement favoritasPlacement(bool siguiendo, bool pendientes) {
    if (siguiendo) return {999, 600};
    if (pendientes) return {600, 999};
    return {600, 700};
}

constexpr VistasPlacement vistasPlacement(bool favoritas, bool siguiendo, bool pendientes) {
    if (favoritas) return {999, 800, 700};
    if (siguiendo) return {600, 999, 600};
    if (pendientes) return {600, 600, 999};
    return {600, 600, 600};
}
