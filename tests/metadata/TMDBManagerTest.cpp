/*
 * Tests artwork look-ups made by TMDBManager::shared() against in-process fakes of Fanart.tv, TMDB
 * and Trakt. Logos come from Fanart lists, posters, stills and profiles come from TMDB image
 * lists, and a Trakt IMDb search finds a TMDB id when only an IMDb id is known. Each look-up is
 * asynchronous: the helpers give the manager a completion that fills a shared result record, and
 * waitUntil pumps until its done flag is set. The keys the fakes expect are the ones TestKeys puts
 * into the settings before the first test.
 */
#include "EventLoop.h"
#include "FakeFanart.h"
#include "FakeTmdb.h"
#include "FakeTrakt.h"
#include "metadata/TMDBManager.h"

#include <gtest/gtest.h>

using testkit::waitUntil;

namespace {

// done marks that the completion ran; url and error hold what it received.
struct Logo {
    bool done = false;
    std::optional<std::string> url;
    std::optional<std::string> error;
};

// The record is owned by a shared_ptr that the callback captures, so a completion that arrives
// after waitUntil gives up still writes into live memory. A failed wait is reported through
// EXPECT_TRUE, and the possibly unfilled copy is returned.
Logo fetchLogo(Trakt::MediaType type, const std::string& id) {
    auto result = std::make_shared<Logo>();
    TMDBManager::shared().getLogo(type, id, [result](std::optional<std::string> url, std::optional<std::string> error) {
        result->url = std::move(url);
        result->error = std::move(error);
        result->done = true;
    });
    EXPECT_TRUE(waitUntil([&] { return result->done; }));
    return *result;
}

struct Image {
    bool done = false;
    std::optional<std::int64_t> tmdbId;
    std::optional<std::string> url;
    std::optional<std::string> error;
};

// The caller's completion is filled in place and the record it writes to is returned. The caller
// keeps the pointer to read the outcome and passes the completion on to the manager. tmdbId is
// kept as well, because the manager reports the id it used, even on failure.
std::shared_ptr<Image> imageSink(TMDBManager::ImageCompletion& completion) {
    auto result = std::make_shared<Image>();
    completion = [result](std::optional<std::int64_t> id, std::optional<std::string> url, std::optional<std::string> error) {
        result->tmdbId = id;
        result->url = std::move(url);
        result->error = std::move(error);
        result->done = true;
    };
    return result;
}

// Entries keep the given order. A null url leaves out the "url" key to model an entry without an
// address. id and likes are fixed because they do not affect the choice.
nlohmann::json logos(std::initializer_list<std::pair<const char*, const char*>> entries) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [lang, url] : entries) {
        nlohmann::json entry = {{"id", "1"}, {"lang", lang}, {"likes", "3"}};
        if (url) entry["url"] = url;
        list.push_back(entry);
    }
    return list;
}

}  // namespace

// Only the first English entry of the HD logo list of the title's kind counts.
TEST(Artwork, LogoIsTheFirstEnglishHdLogo) {
    // The movie also carries an hdtvlogo list and the show an hdmovielogo list, each with an
    // English "wrong.png", so the expected addresses prove the list is picked by the title's kind.
    // Within the chosen list the Spanish entry is skipped and the first English one wins over the
    // second.
    testkit::FakeFanart fanart;
    fanart.setMovie("tt0111161", {{"name", "Film"},
                                  {"hdmovielogo", logos({{"es", "https://a/es.png"}, {"en", "https://a/en1.png"},
                                                         {"en", "https://a/en2.png"}})},
                                  {"hdtvlogo", logos({{"en", "https://a/wrong.png"}})}});
    fanart.setShow("81189", {{"hdtvlogo", logos({{"en", "https://a/show.png"}})},
                             {"hdmovielogo", logos({{"en", "https://a/wrong.png"}})}});
    // tt1 has no English entry, tt2 has an English entry without url ahead of one with a url,
    // tt3's value is not a list, and tt4 has no logo key. Each of the four yields neither an
    // address nor an error.
    fanart.setMovie("tt1", {{"hdmovielogo", logos({{"es", "https://a/es.png"}, {"fr", "https://a/fr.png"}})}});
    fanart.setMovie("tt2", {{"hdmovielogo", logos({{"en", nullptr}, {"en", "https://a/later.png"}})}});
    fanart.setMovie("tt3", {{"hdmovielogo", "not a list"}});
    fanart.setMovie("tt4", {{"name", "no logos"}});

    struct Case {
        Trakt::MediaType type;
        const char* id;
        std::optional<std::string> url;
    } cases[] = {
        {Trakt::MediaType::movies, "tt0111161", "https://a/en1.png"},
        {Trakt::MediaType::shows, "81189", "https://a/show.png"},
        {Trakt::MediaType::movies, "tt1", std::nullopt},  // no English entry: no fallback
        {Trakt::MediaType::movies, "tt2", std::nullopt},  // the first English entry has no address
        {Trakt::MediaType::movies, "tt3", std::nullopt},
        {Trakt::MediaType::movies, "tt4", std::nullopt},
    };
    // Every case expects no error, so a missing or malformed logo is an empty answer rather than a
    // failure.
    for (const auto& c : cases) {
        auto logo = fetchLogo(c.type, c.id);
        EXPECT_EQ(logo.url, c.url) << c.id;
        EXPECT_EQ(logo.error, std::nullopt) << c.id;
    }

    // There is one request per look-up, in call order. Movies go under /v3/movies, shows under
    // /v3/tv, and the Fanart key travels as api_key.
    auto requests = fanart.server.requests();
    ASSERT_EQ(requests.size(), std::size(cases));
    EXPECT_EQ(requests[0].path, "/v3/movies/tt0111161");
    EXPECT_EQ(requests[1].path, "/v3/tv/81189");
    EXPECT_EQ(requests[0].param("api_key"), "fanart-test-key");
}

// The fake holds no titles, so show 999 gets a 404, which surfaces as an error with no address.
TEST(Artwork, LogoFailuresAndOddIds) {
    testkit::FakeFanart fanart;
    auto missing = fetchLogo(Trakt::MediaType::shows, "999");  // the service answers 404
    EXPECT_EQ(missing.url, std::nullopt);
    EXPECT_TRUE(missing.error);

    // A title without details asks with an empty id; an id is always one path segment.
    fetchLogo(Trakt::MediaType::movies, "");
    // Episodes are asked under /v3/tv. The id is percent-encoded ("/" → %2F, " " → %20, "?" →
    // %3F), so it cannot add segments or start the query. An empty id leaves the query straight
    // after "/v3/movies/".
    fetchLogo(Trakt::MediaType::episodes, "1/../x y?");
    auto requests = fanart.server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_TRUE(requests[1].target.starts_with("/v3/movies/?")) << requests[1].target;
    EXPECT_TRUE(requests[2].target.starts_with("/v3/tv/1%2F..%2Fx%20y%3F?")) << requests[2].target;

    // ".." would ask for "/v3" itself: refused before any request.
    auto dots = fetchLogo(Trakt::MediaType::movies, "..");
    // The count stays at 3, showing ".." is rejected inside the manager before anything is sent.
    EXPECT_EQ(dots.url, std::nullopt);
    EXPECT_TRUE(dots.error);
    EXPECT_EQ(fanart.server.requests().size(), 3u);
}

// Each look-up asks its own path and builds the address from the first entry's file path.
TEST(Artwork, ImageLookUpsTakeTheFirstEntry) {
    // Each path serves an image list, and setPersonProfiles serves profiles for person 17419.
    // /tv/7 starts with a poster that has no file_path, and /tv/8 has an empty poster list.
    testkit::FakeTmdb tmdb;
    tmdb.setImages("/movie/603/images", {{"posters", {{{"file_path", "/m.jpg"}}, {{"file_path", "/m2.jpg"}}}}});
    tmdb.setImages("/tv/1396/images", {{"posters", {{{"file_path", "/t.jpg"}}}}});
    tmdb.setImages("/tv/1396/season/2/images", {{"posters", {{{"file_path", "/s.jpg"}}}}});
    tmdb.setImages("/tv/1396/season/2/episode/5/images", {{"stills", {{{"file_path", "/e.jpg"}}}}});
    tmdb.setPersonProfiles(17419, {"/p.jpg"});
    tmdb.setImages("/tv/7/images", {{"posters", {{{"width", 1}}, {{"file_path", "/later.jpg"}}}}});
    tmdb.setImages("/tv/8/images", {{"posters", nlohmann::json::array()}});

    auto& manager = TMDBManager::shared();
    // call starts one look-up with the given completion, and id is the TMDB id the completion must
    // echo. Posters and profiles use w780, season posters w500 and episode stills w1280. Cases 7
    // and 8 expect no address and no error: only the first entry counts, even if it has no path.
    struct Case {
        std::function<void(TMDBManager::ImageCompletion)> call;
        std::int64_t id;
        std::optional<std::string> url;
    } cases[] = {
        {[&](auto c) { manager.getImages(TMDB::MediaType::movies, "tt0133093", 603, c); }, 603,
         tmdb.imageUrl("/t/p/w780") + "/m.jpg"},
        {[&](auto c) { manager.getImages(TMDB::MediaType::shows, std::nullopt, 1396, c); }, 1396,
         tmdb.imageUrl("/t/p/w780") + "/t.jpg"},
        {[&](auto c) { manager.getSeasonImages(std::nullopt, 1396, 2, c); }, 1396, tmdb.imageUrl("/t/p/w500") + "/s.jpg"},
        {[&](auto c) { manager.getEpisodeImages(std::nullopt, 1396, 2, 5, c); }, 1396,
         tmdb.imageUrl("/t/p/w1280") + "/e.jpg"},
        {[&](auto c) { manager.getPersonImages(std::nullopt, 17419, c); }, 17419, tmdb.imageUrl("/t/p/w780") + "/p.jpg"},
        {[&](auto c) { manager.getImages(TMDB::MediaType::shows, std::nullopt, 7, c); }, 7, std::nullopt},
        {[&](auto c) { manager.getImages(TMDB::MediaType::shows, std::nullopt, 8, c); }, 8, std::nullopt},
    };
    // Each case gets a fresh completion and record, so a late answer from one case cannot satisfy
    // the next wait.
    for (const auto& c : cases) {
        TMDBManager::ImageCompletion completion;
        auto result = imageSink(completion);
        c.call(completion);
        ASSERT_TRUE(waitUntil([&] { return result->done; }));
        EXPECT_EQ(result->tmdbId, c.id);
        EXPECT_EQ(result->url, c.url) << c.id;
        EXPECT_EQ(result->error, std::nullopt);
    }
    // The first request is the movie case, and it carries the TMDB key as api_key.
    EXPECT_EQ(tmdb.server.requests()[0].param("api_key"), "tmdb-test-key");

    TMDBManager::ImageCompletion completion;
    auto missing = imageSink(completion);
    // No profiles are set for 5, so the fake answers 404. The completion still echoes the asked
    // id, alongside the error.
    manager.getPersonImages(std::nullopt, 5, completion);  // 404
    ASSERT_TRUE(waitUntil([&] { return missing->done; }));
    EXPECT_EQ(missing->tmdbId, 5);
    EXPECT_EQ(missing->url, std::nullopt);
    EXPECT_TRUE(missing->error);
}

// With neither an IMDb nor a TMDB id there is nothing to ask, so the completion runs inside the
// call. That is why done is checked without waitUntil; it reports no id and no error.
TEST(Artwork, LookUpWithoutIdentifiersCompletesAtOnce) {
    TMDBManager::ImageCompletion completion;
    auto result = imageSink(completion);
    TMDBManager::shared().getSeasonImages(std::nullopt, std::nullopt, 1, completion);
    EXPECT_TRUE(result->done);
    EXPECT_EQ(result->tmdbId, std::nullopt);
    EXPECT_EQ(result->error, std::nullopt);
}

// With only an IMDb id the Trakt search finds the TMDB id first.
TEST(Artwork, LookUpByImdbIdGoesThroughTheSearch) {
    testkit::FakeTmdb tmdb;
    testkit::FakeTrakt trakt;
    tmdb.setImages("/movie/603/images", {{"posters", {{{"file_path", "/m.jpg"}}}}});
    // The search answer for tt0133093 carries ids.tmdb 603, which becomes the id used for images.
    // The answer for tt9 lacks a tmdb id.
    trakt.setImdbMatches("tt0133093", {{{"type", "movie"}, {"score", 1000},
                                        {"movie", {{"title", "M"}, {"ids", {{"imdb", "tt0133093"}, {"tmdb", 603}}}}}}});
    trakt.setImdbMatches("tt9", {{{"type", "movie"}, {"movie", {{"ids", {{"imdb", "tt9"}}}}}}});

    struct Case {
        const char* imdbId;
        std::optional<std::int64_t> tmdbId;
        std::optional<std::string> url;
    } cases[] = {
        {"tt0133093", 603, tmdb.imageUrl("/t/p/w780") + "/m.jpg"},
        {"tt404", std::nullopt, std::nullopt},  // no match at all
        {"tt9", std::nullopt, std::nullopt},    // a match without a TMDB id
    };
    // tt404 has no matches set. Both tt404 and tt9 complete with no id, no address and no error,
    // so an unresolved id is not treated as a failure.
    for (const auto& c : cases) {
        TMDBManager::ImageCompletion completion;
        auto result = imageSink(completion);
        TMDBManager::shared().getImages(TMDB::MediaType::movies, c.imdbId, std::nullopt, completion);
        ASSERT_TRUE(waitUntil([&] { return result->done; }));
        EXPECT_EQ(result->tmdbId, c.tmdbId) << c.imdbId;
        EXPECT_EQ(result->url, c.url) << c.imdbId;
        EXPECT_EQ(result->error, std::nullopt) << c.imdbId;
    }
    EXPECT_EQ(trakt.server.requests()[0].path, "/search/imdb/tt0133093");
    // Only the 603 case reaches TMDB, so an unresolved search stops before any TMDB request.
    EXPECT_EQ(tmdb.server.requests().size(), 1u);

    // A failed search ends the look-up with the search's error.
    trakt.clientId = "another";
    TMDBManager::ImageCompletion completion;
    auto failed = imageSink(completion);
    TMDBManager::shared().getPersonImages("nm1", std::nullopt, completion);
    ASSERT_TRUE(waitUntil([&] { return failed->done; }));
    EXPECT_EQ(failed->tmdbId, std::nullopt);
    EXPECT_TRUE(failed->error);
}
