// The demo world's catalogue at the size of `--titles N`: 2 of every 5 titles series, every
// name of a kind once (the words give a few thousand names, so a large catalogue numbers the
// rest), and the demo account's lists growing with it.
#include "world/AccountState.h"
#include "world/Catalogue.h"

#include <QDate>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(DemoCatalogueSize, TitlesKeepTheirKindsAndNamesAndTheListsGrowWithTheCatalogue) {
    const QDate today(2026, 12, 16);
    struct Case {
        int films, series;
        std::size_t following, pendingFilms;  // the demo account's lists
    };
    // 3,000 films take more names than the words make for one kind.
    const Case cases[] = {{180, 120, 6, 5}, {3000, 2000, 6 * 16, 5 * 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.films + c.series);
        const auto catalogue = demo::Catalogue::generate(2017, c.films, c.series, today);
        std::set<std::string> names;
        int series = 0;
        for (const auto& title : catalogue.titles()) {
            series += title.isSerie ? 1 : 0;
            EXPECT_TRUE(names.insert((title.isSerie ? "s:" : "p:") + title.title).second) << title.title;
            EXPECT_EQ(catalogue.title(title.id), &title);
        }
        EXPECT_EQ(series, c.series);
        EXPECT_EQ(static_cast<int>(catalogue.titles().size()), c.films + c.series);
        // The catalogue's sections page through every title of a kind.
        std::size_t paged = 0;
        for (int page = 0;; ++page) {
            const auto titles = catalogue.section(true, "all", page);
            if (titles.empty()) break;
            paged += titles.size();
        }
        EXPECT_EQ(paged, static_cast<std::size_t>(c.series));

        const demo::AccountState account(catalogue);
        EXPECT_EQ(account.titlesIn(true, "following").size(), c.following);
        EXPECT_EQ(account.titlesIn(false, "pending").size(), c.pendingFilms);
    }
}

}  // namespace
