#include "metadata/NetworkManager.h"
#include "metadata/ServiceConstants.h"

#include <gtest/gtest.h>

// The services name the same kinds with different words; a word of the other service is no kind.
TEST(ServiceConstants, RawValuesAreExact) {
    EXPECT_EQ(fromRawValue<Trakt::MediaType>(std::string_view("shows")), Trakt::MediaType::shows);
    EXPECT_EQ(fromRawValue<Trakt::MediaType>(std::string_view("movie")), std::nullopt);
    EXPECT_EQ(fromRawValue<TMDB::MediaType>(std::string_view("movies")), std::nullopt);
    EXPECT_EQ(rawValue(TMDB::MediaType::shows), "tv");
    EXPECT_EQ(rawValue(Trakt::WatchedStatus::finished), "stop");

    EXPECT_EQ(rawValue(NetworkManager::Orders::ascending), 1);
    for (int raw : {0, 2, -2}) EXPECT_EQ(fromRawValue<NetworkManager::Orders>(raw), std::nullopt) << raw;
    EXPECT_EQ(fromRawValue<NetworkManager::Orders>(-1), NetworkManager::Orders::descending);

    using G = NetworkManager::Genres;
    EXPECT_EQ(fromRawValue<G>(std::string_view("Science Fiction")), G::sciFi);
    EXPECT_EQ(fromRawValue<G>(std::string_view("science fiction")), std::nullopt);
    EXPECT_EQ(fromRawValue<G>(std::string_view("Sci-Fi")), std::nullopt);
    EXPECT_EQ(RawValues<G>::cases.size(), 29u);
    EXPECT_EQ(RawValues<G>::cases.back().value, G::western);
}

// The keys come from the settings (the test program sets its own before the first test).
TEST(ServiceConstants, KeySetsComeFromSettings) {
    net::Fields headers{{"Content-Type", "application/json"},
                        {"trakt-api-version", "2"},
                        {"trakt-api-key", "trakt-test-client-id"}};
    EXPECT_EQ(Trakt::Headers(), headers);
    EXPECT_EQ(TMDB::defaultParameters(), (net::Fields{{"api_key", "tmdb-test-key"}}));
    EXPECT_EQ(Fanart::defaultParameters(), (net::Fields{{"api_key", "fanart-test-key"}}));
}
