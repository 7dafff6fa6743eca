/*
 * Checks the MyMedia singleton: one shared instance, named lists that start empty, an unknown name
 * giving no list, and setList storing its own copy. It also checks that mediaActual, fetched from
 * the database, is the live stored object.
 */
#include "DatabaseTest.h"

#include "model/MyMedia.h"

TEST(MyMediaState, StartsEmptyAndKeepsWrittenListsAsCopies) {
    auto& state = MyMedia::shared();
    EXPECT_EQ(&state, &MyMedia::shared());
    for (auto name : {"pendingSeries", "favoriteSeries", "followingSeries", "seenSeries", "pendingMovies",
                      "seenMovies", "favoriteMovies", "catalogoNovedades", "catalogoSeriesTodas"}) {
        ASSERT_TRUE(state.list(name).has_value()) << name;
        EXPECT_TRUE(state.list(name)->empty()) << name;
    }
    EXPECT_EQ(state.page("catalogoSeriesMasVistasPage"), 0);
    EXPECT_EQ(state.capituloActual, nullptr);
    EXPECT_EQ(state.mediaActual, nullptr);
    // A name outside the known set gives no list rather than an empty one.
    EXPECT_FALSE(state.list("followingMovies").has_value());

    MyMedia::MediaList written{std::make_shared<Media>()};
    EXPECT_TRUE(state.setList("seenMovies", written));
    // Growing the caller's vector after setList leaves the stored list at one entry.
    written.push_back(std::make_shared<Media>());
    EXPECT_EQ(state.seenMovies.size(), 1u);
    EXPECT_EQ(state.list("seenMovies")->size(), 1u);
    // The singleton outlives this test, so its state is cleared for the tests that follow.
    state.seenMovies.clear();
}

TEST_F(DatabaseTest, CurrentTitleIsALiveStoredObject) {
    auto media = Media::initFromScrape("m1", "Uno", "", "", "", "");
    write([&] { database->add(media); });
    MyMedia::shared().mediaActual = database->object<Media>("m1");
    // The edit goes through the original object, yet mediaActual sees it, because the database
    // hands back that same stored object.
    write([&] { media->setTitle("Uno bis"); });
    EXPECT_EQ(MyMedia::shared().mediaActual->title(), "Uno bis");
    MyMedia::shared().mediaActual.reset();
}
