/*
 * Exercises the shared TraktManager's people, IMDb-match and person-search calls against fake
 * Trakt and TMDb servers. Each test stages canned JSON on the fakes and fires an asynchronous
 * call. It then waits with waitUntil until the callback sets a done flag, and checks the parsed
 * lists, the error and the requests the fakes recorded. The staged JSON mixes malformed entries in
 * with good ones, to pin down that bad entries are skipped rather than failing the whole call.
 * fetchPeople sorts its results, so the assertions do not depend on the order in which portrait
 * look-ups finish.
 */
#include "EventLoop.h"
#include "FakeTmdb.h"
#include "FakeTrakt.h"
#include "metadata/TraktManager.h"

#include <gtest/gtest.h>

#include <algorithm>

using testkit::FakeTrakt;
using testkit::waitUntil;

namespace {

// Holds the arguments of one getPeople callback. done is written last, so a waiter that sees it
// set also sees the lists and error filled.
struct People {
    bool done = false;
    std::vector<Actor> actors;
    std::vector<Crew> crew;
    std::optional<std::string> error;
};

People fetchPeople(Trakt::MediaType type, const std::string& id) {
    // The result lives in a shared_ptr captured by value, so a callback that runs after the wait
    // has given up still writes into live memory.
    auto result = std::make_shared<People>();
    TraktManager::shared().getPeople(type, id, [result](std::vector<Actor> actors, std::vector<Crew> crew,
                                                        std::optional<std::string> error) {
        result->actors = std::move(actors);
        result->crew = std::move(crew);
        result->error = std::move(error);
        result->done = true;
    });
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning
    // void. On a timeout the caller gets whatever was filled so far.
    EXPECT_TRUE(waitUntil([&] { return result->done; }));
    // The lists follow the order in which the portraits came in; sort for comparing.
    std::ranges::sort(result->actors, {}, &Actor::name);
    // Ties on name are broken by roleType, so a person listed in several departments (Dave Porter
    // three times, Vince Gilligan twice) always comes out in the same order. The Expected table
    // below is written in this order.
    std::ranges::sort(result->crew, [](const Crew& a, const Crew& b) {
        return std::tie(a.name, a.roleType) < std::tie(b.name, b.roleType);
    });
    return *result;
}

// Builds one cast entry in the service's shape: the character name next to the nested person
// object.
nlohmann::json castEntry(const char* character, nlohmann::json person) {
    return {{"character", character}, {"person", std::move(person)}};
}

nlohmann::json crewEntry(const char* job, nlohmann::json person) { return {{"job", job}, {"person", std::move(person)}}; }

}  // namespace

// Cast and crew with portraits from The Movie Database where it has one, else the service's own.
TEST(TraktPeople, CastAndCrewWithPortraits) {
    FakeTrakt trakt;
    testkit::FakeTmdb tmdb;
    // The third argument comes back as the actor's tmdbId (17419 is checked below), and portraits
    // are looked up by it. The optional fourth argument is the service's own headshot.
    auto bryan = FakeTrakt::person("Bryan Cranston", "nm0186505", 17419, "https://t/original/bryan.jpg");
    auto aaron = FakeTrakt::person("Aaron Paul", "nm0666739", 84497, "https://t/original/aaron.jpg");
    auto anna = FakeTrakt::person("Anna Gunn", "nm0348152", 134531);
    auto vince = FakeTrakt::person("Vince Gilligan", "nm0319213", 66633);
    auto kathleen = FakeTrakt::person("Kathleen Detoro", "nm0221592", 1000);
    auto dave = FakeTrakt::person("Dave Porter", "nm1", 2000);
    // Bryan has two TMDb profiles, and the first one, "/bryan.jpg" at size w780, is expected to
    // win.
    tmdb.setPersonProfiles(17419, {"/bryan.jpg", "/bryan2.jpg"});
    tmdb.setPersonProfiles(66633, {"/vince.jpg"});
    // Anna's look-up answers with an empty profile list, and she has no headshot of her own, so
    // her largeImage stays empty.
    tmdb.setImages("/person/134531/images", {{"profiles", nlohmann::json::array()}});
    // Aaron Paul's look-up fails (404): he keeps the service's headshot.

    trakt.setPeople("shows", "breaking-bad",
                    {{"cast",
                      {castEntry("Walter White", bryan), castEntry("Jesse Pinkman", aaron), castEntry("Skyler", anna),
                       {{"person", vince}},  // no character: left out
                       "not an object"}},
                     {"crew",
                      {{"directing", {crewEntry("Director", vince)}},
                       {"writing", {crewEntry("Writer", vince), {{"roleType", "art"}, {"person", dave}}}},
                       {"costume & make-up", {crewEntry("Costume Designer", kathleen)}},
                       {"crew", {crewEntry("Driver", dave)}},
                       {"visual effects", {crewEntry("VFX", dave)}},
                       {"sound", "not a list"}}}});

    // Of the five cast entries, the one without a character and the bare string are dropped, which
    // leaves three actors.
    auto people = fetchPeople(Trakt::MediaType::shows, "breaking-bad");
    EXPECT_EQ(people.error, std::nullopt);

    // After sorting by name the order is Aaron, Anna, Bryan, so index 2 is Walter White's actor.
    ASSERT_EQ(people.actors.size(), 3u);
    EXPECT_EQ(people.actors[0].name, "Aaron Paul");
    EXPECT_EQ(people.actors[0].largeImage, "https://t/original/aaron.jpg");
    EXPECT_EQ(people.actors[1].name, "Anna Gunn");
    EXPECT_EQ(people.actors[1].largeImage, std::nullopt);
    EXPECT_EQ(people.actors[2].characterName, "Walter White");
    EXPECT_EQ(people.actors[2].largeImage, tmdb.imageUrl("/t/p/w780") + "/bryan.jpg");
    EXPECT_EQ(people.actors[2].tmdbId, 17419);

    // The department key decides the role: directing gives director, writing gives writer, costume
    // & make-up gives designer, crew gives other, and visual effects gives unknown. The "sound"
    // department is not a list and adds nothing.
    struct Expected {
        const char* name;
        const char* job;
        Role role;
    } expected[] = {
        {"Dave Porter", "Driver", Role::other},
        {"Dave Porter", "", Role::writer},  // the department wins over the entry's "roleType"
        {"Dave Porter", "VFX", Role::unknown},
        {"Kathleen Detoro", "Costume Designer", Role::designer},
        {"Vince Gilligan", "Director", Role::director},
        {"Vince Gilligan", "Writer", Role::writer},  // one entry per department
    };
    ASSERT_EQ(people.crew.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(people.crew[i].name, expected[i].name) << i;
        EXPECT_EQ(people.crew[i].job, expected[i].job) << i;
        EXPECT_EQ(people.crew[i].roleType, expected[i].role) << i;
    }
    // Index 4 is Vince Gilligan as director. His TMDb portrait reaches his crew entries even
    // though he has no cast entry.
    EXPECT_EQ(people.crew[4].largeImage, tmdb.imageUrl("/t/p/w780") + "/vince.jpg");

    auto request = trakt.server.requests().at(0);
    EXPECT_EQ(request.path, "/shows/breaking-bad/people");
    EXPECT_EQ(request.header("trakt-api-key"), "trakt-test-client-id");
    EXPECT_EQ(request.header("trakt-api-version"), "2");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    // Three actors plus six crew entries make nine look-ups. Dave (three entries) and Vince (two)
    // are looked up once per entry.
    EXPECT_EQ(tmdb.server.requests().size(), 9u);   // one look-up per person found, repeats included
}

TEST(TraktPeople, EmptyAnswersAndFailures) {
    FakeTrakt trakt;
    // One answer has no cast or crew keys at all, and the other has crew as an object instead of a
    // list. Both give empty lists and no error.
    trakt.setPeople("episodes", "42", nlohmann::json::object());
    trakt.setPeople("movies", "empty", {{"cast", nlohmann::json::array()}, {"crew", nlohmann::json::object()}});

    for (auto [type, id] : {std::pair{Trakt::MediaType::episodes, "42"}, std::pair{Trakt::MediaType::movies, "empty"}}) {
        auto people = fetchPeople(type, id);
        EXPECT_TRUE(people.actors.empty());
        EXPECT_TRUE(people.crew.empty());
        EXPECT_EQ(people.error, std::nullopt);
    }
    EXPECT_EQ(trakt.server.requests()[0].path, "/episodes/42/people");

    // The fake answers 404 for an id it was not given; this shows up as an error with no people.
    auto missing = fetchPeople(Trakt::MediaType::movies, "nothing");  // 404
    EXPECT_TRUE(missing.actors.empty());
    EXPECT_TRUE(missing.error);

    // An id is always one path segment.
    fetchPeople(Trakt::MediaType::people, "a/b c");
    // target is the raw request line, so this checks the encoding: "/" becomes %2F and the space
    // becomes %20.
    EXPECT_EQ(trakt.server.requests().back().target, "/people/a%2Fb%20c/people");
}

TEST(TraktPeople, SearchByImdbId) {
    FakeTrakt trakt;
    // Besides the show match with tmdb 1396 there is a movie match, and the expected answer is the
    // show's 1396.
    trakt.setImdbMatches("tt0903747", {{{"type", "show"}, {"show", {{"ids", {{"tmdb", 1396}}}}}},
                                       {{"type", "movie"}, {"movie", {{"ids", {{"tmdb", 5}}}}}}});
    // Here the match has no "type" key; in tt2 the tmdb id is text instead of a number; in tt3 the
    // answer is an object, not a list. Each of these, and the unstaged tt404, gives no id and no
    // error.
    trakt.setImdbMatches("tt1", {{{"score", 1}, {"show", {{"ids", {{"tmdb", 1}}}}}}});  // no "type"
    trakt.setImdbMatches("tt2", {{{"type", "show"}, {"show", {{"ids", {{"tmdb", "1396"}}}}}}});
    trakt.setImdbMatches("tt3", {{"type", "show"}});  // not an array

    struct Case {
        const char* imdbId;
        std::optional<std::int64_t> tmdbId;
    } cases[] = {{"tt0903747", 1396}, {"tt404", std::nullopt}, {"tt1", std::nullopt}, {"tt2", std::nullopt},
                 {"tt3", std::nullopt}};
    for (const auto& c : cases) {
        bool done = false;
        // Both start at non-default values, so the checks below prove the callback really wrote
        // nullopt.
        std::optional<std::int64_t> found = -1;
        std::optional<std::string> error = "unset";
        TraktManager::shared().searchByIMDb(c.imdbId, [&](std::optional<std::int64_t> id, std::optional<std::string> e) {
            found = id;
            error = std::move(e);
            done = true;
        });
        ASSERT_TRUE(waitUntil([&] { return done; }));
        EXPECT_EQ(found, c.tmdbId) << c.imdbId;
        EXPECT_EQ(error, std::nullopt) << c.imdbId;
    }
}

TEST(TraktPeople, PersonSearch) {
    FakeTrakt trakt;
    testkit::FakeTmdb tmdb;
    tmdb.setPersonProfiles(17419, {"/bryan.jpg"});
    // The second hit has a person with no ids, and only Bryan is expected back.
    trakt.setPersonSearch("bryan cranston",
                          {{{"type", "person"}, {"score", 100},
                            {"person", FakeTrakt::person("Bryan Cranston", "nm0186505", 17419)}},
                           {{"type", "person"}, {"person", {{"name", "No ids"}}}}});
    trakt.setPersonSearch("object", {{"type", "person"}});

    // Follows the same shared-result pattern as fetchPeople, with a pair of done flag and optional
    // list.
    auto search = [](const std::string& text) {
        auto result = std::make_shared<std::pair<bool, std::optional<std::vector<Crew>>>>();
        TraktManager::shared().searchPerson(text, [result](std::optional<std::vector<Crew>> people,
                                                            std::optional<std::string> e) {
            EXPECT_EQ(e, std::nullopt);
            result->second = std::move(people);
            result->first = true;
        });
        EXPECT_TRUE(waitUntil([&] { return result->first; }));
        return result->second;
    };

    auto people = search("bryan cranston");
    ASSERT_TRUE(people);
    ASSERT_EQ(people->size(), 1u);
    EXPECT_EQ((*people)[0].name, "Bryan Cranston");
    // Built from the first letters of "Bryan" and "Cranston".
    EXPECT_EQ((*people)[0].initials(), "BC");
    EXPECT_EQ((*people)[0].job, "");
    EXPECT_EQ((*people)[0].roleType, Role::unknown);
    EXPECT_EQ((*people)[0].largeImage, tmdb.imageUrl("/t/p/w780") + "/bryan.jpg");
    auto request = trakt.server.requests().at(0);
    EXPECT_EQ(request.path, "/search/person");
    EXPECT_EQ(request.param("query"), "bryan cranston");
    EXPECT_EQ(request.target, "/search/person?query=bryan%20cranston");

    // An unstaged query yields an empty list. The next line's non-array answer instead yields no
    // list at all.
    EXPECT_EQ(search("nobody"), std::vector<Crew>{});
    EXPECT_EQ(search("object"), std::nullopt);  // not an array: no list, no error
}
