/*
 * Tests the person types Actor and Crew: initials drawn from a name, smaller portrait addresses
 * drawn from the large one, identity by IMDb id alone, exact role words, and mapping to and from
 * JSON through JsonMapper for single objects and arrays. Each test either builds values directly
 * or parses literal JSON with the local parse helper, then compares the results with fixed
 * expectations.
 */
#include "metadata/People.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace {

// The result of Json::parse is dereferenced without a check, so every literal passed here must be
// valid JSON; a malformed literal breaks the test instead of exercising the mapping.
Json parse(const char* text) { return *Json::parse(text); }

}  // namespace

// Blank names give no initials, and a single word gives its letter twice ("cher" → "CC"). Extra
// spaces are ignored and middle words are skipped ("gael garcía bernal" → "GB"). Non-ASCII letters
// are upper-cased too.
TEST(People, InitialsTakeFirstAndLastWord) {
    struct Case {
        const char* name;
        const char* initials;
    } cases[] = {
        {"", ""},
        {"   ", ""},
        {"cher", "CC"},
        {"  ana  maría  ", "AM"},
        {"gael garcía bernal", "GB"},
        {"élodie yung", "ÉY"},
        {"e\xCC\x81mile zola", "E\xCC\x81Z"},  // a base letter with a combining accent stays whole
    };
    for (const auto& c : cases) {
        // Only the name bears on initials, so the ids and image are fixed; the quoted name goes
        // with a failure so the failing case is visible.
        Actor actor(c.name, "nm1", 1, std::nullopt);
        EXPECT_EQ(actor.initials(), c.initials) << '"' << c.name << '"';
    }
}

// "original" is replaced in both the directory and the file name, as the w500 and w300 addresses
// show.
TEST(People, SmallerPortraitsReplaceTheSizeWord) {
    Crew crew("x", "nm1", 1, "https://img/original/original.jpg");
    EXPECT_EQ(crew.mediumImage(), "https://img/w500/w500.jpg");
    EXPECT_EQ(crew.smallImage(), "https://img/w300/w300.jpg");
    // An address without "original" passes through unchanged, so mediumImage equals the large one
    // here.
    crew.largeImage = "https://img/w780/a.jpg";
    EXPECT_EQ(crew.mediumImage(), crew.largeImage);
    // With no large image, both derived addresses are absent, not empty strings.
    crew.largeImage.reset();
    EXPECT_EQ(crew.mediumImage(), std::nullopt);
    EXPECT_EQ(crew.smallImage(), std::nullopt);
}

// Equality and hashing look only at imdbId. A different name, TMDB id and image still compare
// equal, hash alike and collapse to one set element, while the same name under another IMDb id
// differs.
TEST(People, SamePersonIsTheSameImdbId) {
    Actor a("Uno", "nm7", 1, std::nullopt);
    Actor b("Otro", "nm7", 2, "x");
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<Actor>()(a), std::hash<Actor>()(b));
    EXPECT_EQ((std::unordered_set<Actor>{a, b}.size()), 1u);
    EXPECT_NE(Crew("Uno", "nm7", 1, std::nullopt), Crew("Uno", "nm8", 1, std::nullopt));
}

// fromRawValue matches the exact department word, case included: "Directing" fails and "visual
// effects" has no role. rawValue maps back, so soundEngineer gives "sound".
TEST(People, RolesMatchDepartmentNamesExactly) {
    EXPECT_EQ(fromRawValue<Role>(std::string_view("costume & make-up")), Role::designer);
    EXPECT_EQ(fromRawValue<Role>(std::string_view("crew")), Role::other);
    EXPECT_EQ(fromRawValue<Role>(std::string_view("Directing")), std::nullopt);
    EXPECT_EQ(fromRawValue<Role>(std::string_view("visual effects")), std::nullopt);
    EXPECT_EQ(rawValue(Role::soundEngineer), "sound");
}

// character fills characterName. name, the ids and the headshot's "full" address come from the
// nested person object.
TEST(People, ActorNeedsEveryRequiredKey) {
    auto actor = JsonMapper::map<Actor>(parse(R"({"character": "Walter",
        "person": {"name": "Bryan", "ids": {"imdb": "nm0186505", "tmdb": 17419},
                   "images": {"headshot": {"full": "https://h/original/b.jpg"}}}})"));
    ASSERT_TRUE(actor);
    EXPECT_EQ(actor->name, "Bryan");
    EXPECT_EQ(actor->characterName, "Walter");
    EXPECT_EQ(actor->imdbId, "nm0186505");
    EXPECT_EQ(actor->tmdbId, 17419);
    EXPECT_EQ(actor->largeImage, "https://h/original/b.jpg");

    // Each entry drops or mistypes one required key, and map must refuse all of them rather than
    // return a partly filled Actor. A top-level array is refused as well.
    const char* incomplete[] = {
        R"({"person": {"name": "B", "ids": {"imdb": "nm1", "tmdb": 1}}})",                    // no character
        R"({"character": "W", "person": {"ids": {"imdb": "nm1", "tmdb": 1}}})",               // no name
        R"({"character": "W", "person": {"name": "B", "ids": {"imdb": "nm1"}}})",             // no tmdb
        R"({"character": "W", "person": {"name": "B", "ids": {"imdb": 5, "tmdb": 1}}})",      // imdb not text
        R"({"character": "W", "person": {"name": "B", "ids": {"imdb": "nm1", "tmdb": "1"}}})", // tmdb not integer
        R"(["not", "an", "object"])",
    };
    for (const char* text : incomplete) EXPECT_FALSE(JsonMapper::map<Actor>(parse(text))) << text;
}

// For Crew, job and roleType are optional: when absent they become "" and Role::unknown. No
// headshot leaves largeImage empty.
TEST(People, CrewDefaultsJobAndRole) {
    auto crew = JsonMapper::map<Crew>(parse(R"({"person": {"name": "V", "ids": {"imdb": "nm2", "tmdb": 2}}})"));
    ASSERT_TRUE(crew);
    EXPECT_EQ(crew->job, "");
    EXPECT_EQ(crew->roleType, Role::unknown);
    EXPECT_EQ(crew->largeImage, std::nullopt);

    crew = JsonMapper::map<Crew>(
        parse(R"({"job": "Director", "roleType": "directing", "person": {"name": "V", "ids": {"imdb": "nm2", "tmdb": 2}}})"));
    ASSERT_TRUE(crew);
    EXPECT_EQ(crew->job, "Director");
    EXPECT_EQ(crew->roleType, Role::director);
}

// mapArray drops elements that fail (B has no ids, so C moves to index 1). Input that is not an
// array, or any element that is not an object, empties the whole result. "[]" gives an empty list.
TEST(People, ArrayMappingSkipsFailedEntriesButNeedsObjects) {
    auto list = JsonMapper::mapArray<Crew>(parse(R"([
        {"person": {"name": "A", "ids": {"imdb": "nm1", "tmdb": 1}}},
        {"person": {"name": "B"}},
        {"person": {"name": "C", "ids": {"imdb": "nm3", "tmdb": 3}}}])"));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[1].name, "C");

    EXPECT_EQ(JsonMapper::mapArray<Crew>(parse("[]"))->size(), 0u);
    EXPECT_FALSE(JsonMapper::mapArray<Crew>(parse(R"({"person": {}})")));
    EXPECT_FALSE(JsonMapper::mapArray<Crew>(parse(R"([{"person": {"name": "A", "ids": {"imdb": "nm1", "tmdb": 1}}}, 3])")));
}

// Writing uses the raw role word and the nested person/ids layout, and reading that JSON back
// restores name, job and role.
TEST(People, MappingBothWays) {
    Crew crew("Vince", "nm2", 2, std::nullopt);
    crew.job = "Creator";
    crew.roleType = Role::writer;
    auto json = JsonMapper::toJSON(crew);
    EXPECT_EQ(json["roleType"], "writing");
    EXPECT_EQ(json["person"]["ids"]["tmdb"], 2);
    EXPECT_FALSE(json["person"].contains("images"));  // absent values are not written

    auto back = JsonMapper::map<Crew>(Json(json));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, "Vince");
    EXPECT_EQ(back->job, "Creator");
    EXPECT_EQ(back->roleType, Role::writer);

    // Reading into an existing value replaces it only when a whole value can be created.
    JsonMap failing(parse(R"({"job": "Other"})"));
    // {"job": "Other"} has no person, so no whole Crew can be built and job keeps "Creator".
    crew.mapping(failing);
    EXPECT_EQ(crew.job, "Creator");
}
