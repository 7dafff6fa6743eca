#pragma once

#include "metadata/JsonMapper.h"
#include "metadata/RawValue.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// People of a film, show or episode as the Trakt service lists them.

// A crew department; the raw values are the service's department names.
enum class Role { artist, cameraman, designer, director, other, producer, soundEngineer, writer, unknown };

template <>
struct RawValues<Role> {
    static constexpr std::array<RawCase<Role, std::string_view>, 9> cases{{
        {Role::artist, "art"},
        {Role::cameraman, "camera"},
        {Role::designer, "costume & make-up"},
        {Role::director, "directing"},
        {Role::other, "crew"},
        {Role::producer, "production"},
        {Role::soundEngineer, "sound"},
        {Role::writer, "writing"},
        {Role::unknown, "unknown"},
    }};
};

// What every person value has; `initials` and the smaller portraits derive from the stored fields.
struct Person {
    std::string name;
    std::string imdbId;
    std::int64_t tmdbId = 0;
    std::optional<std::string> largeImage;

    // First letters of the first and last word of the name, upper-cased for the user's locale.
    std::string initials() const;
    // `largeImage` with the size word "original" replaced by "w500" / "w300".
    std::optional<std::string> mediumImage() const;
    std::optional<std::string> smallImage() const;
};

// One member of a cast.
struct Actor : Person {
    std::string characterName;

    Actor(std::string name, std::string imdbId, std::int64_t tmdbId, std::optional<std::string> largeImage);

    static std::optional<Actor> fromMap(const JsonMap& map);
    void mapping(JsonMap& map);

    // Actors are the same person when their IMDb ids are equal, whatever else they hold.
    friend bool operator==(const Actor& a, const Actor& b) { return a.imdbId == b.imdbId; }
};

// One member of a crew.
struct Crew : Person {
    std::string job;
    Role roleType = Role::unknown;

    Crew(std::string name, std::string imdbId, std::int64_t tmdbId, std::optional<std::string> largeImage);

    static std::optional<Crew> fromMap(const JsonMap& map);
    void mapping(JsonMap& map);

    friend bool operator==(const Crew& a, const Crew& b) { return a.imdbId == b.imdbId; }
};

template <>
struct std::hash<Actor> {
    size_t operator()(const Actor& actor) const { return std::hash<std::string>()(actor.imdbId); }
};

template <>
struct std::hash<Crew> {
    size_t operator()(const Crew& crew) const { return std::hash<std::string>()(crew.imdbId); }
};
