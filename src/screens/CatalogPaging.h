#pragma once

// Whether the grid asks for the next catalogue page while it prepares the item at `index` of
// `count` titles: only for one of the last 19 titles, only when no page is already on its way
// and no search is shown (`locked`), and never for a grid of 50 titles or fewer.
constexpr bool wantsNextCatalogPage(int count, int index, bool locked) {
    return count - index <= 19 && !locked && count >= 51;
}
