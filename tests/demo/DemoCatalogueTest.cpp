// The demo world's generated catalogue as the app's next-episode offer needs it.

#include "world/Catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

bool sameKind(const demo::Link& a, const demo::Link& b) { return a.host == b.host && a.languages == b.languages; }

}  // namespace

// A series' episodes are uploaded by the same hand: the episode after one with links (the next
// number of its season, else the first of the next season) lists, when it has links, one of the
// host and languages of the first link of the one before, so "next episode" finds what to play.
TEST(DemoCatalogue, TheNextEpisodeOffersALinkLikeTheFirstLinkOfTheOneBefore) {
    const auto catalogue = demo::Catalogue::generate(2017, 180, 120, QDate(2026, 12, 16));
    int pairs = 0;
    for (const auto& title : catalogue.titles()) {
        std::vector<const demo::Episode*> inOrder;
        for (const auto& season : title.seasons)
            for (const auto& episode : season.episodes) inOrder.push_back(&episode);
        for (std::size_t i = 0; i + 1 < inOrder.size(); ++i) {
            const auto& current = *inOrder[i];
            const auto& next = *inOrder[i + 1];
            if (current.links.empty() || next.links.empty()) continue;
            ++pairs;
            EXPECT_TRUE(std::any_of(next.links.begin(), next.links.end(),
                                    [&](const demo::Link& l) { return sameKind(l, current.links.front()); }))
                << title.title << " " << current.id << " -> " << next.id;
        }
    }
    EXPECT_GT(pairs, 100);
}
