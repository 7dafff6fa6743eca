#pragma once

#include "metadata/NetworkManager.h"
#include "metadata/People.h"
#include "metadata/ServiceConstants.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Hears of an authentication with the Trakt service; both messages are optional.
class TraktManagerDelegate {
public:
    virtual ~TraktManagerDelegate() = default;
    virtual void authenticationDidSucceed() {}
    virtual void authenticationDidFailWith(const std::string& /*error*/) {}
};

// Client of the Trakt API for people: the cast and crew of a film, show or episode, the TMDB id of
// an IMDb id and a person search. Every person found gets its portrait looked up on The Movie
// Database first. Completions run on the main queue.
class TraktManager : public NetworkManager {
public:
    using Error = std::optional<std::string>;
    using PeopleCompletion = std::function<void(std::vector<Actor> actors, std::vector<Crew> crew, Error error)>;
    using IdCompletion = std::function<void(std::optional<std::int64_t> tmdbId, Error error)>;
    // The people found are crew entries; job and role are empty/unknown unless an entry carries them.
    using PersonCompletion = std::function<void(std::optional<std::vector<Crew>> people, Error error)>;

    static TraktManager& shared();

    // Cast and crew of an item, in the order in which their portrait look-ups answered.
    virtual void getPeople(Trakt::MediaType type, const std::string& id, PeopleCompletion completion);
    // The TMDB id of the first match of an IMDb id; (none, none) when nothing matches.
    virtual void searchByIMDb(const std::string& imdbId, IdCompletion completion);
    // Persons whose name matches the text.
    virtual void searchPerson(const std::string& text, PersonCompletion completion);

    std::optional<std::string> state;
    std::weak_ptr<TraktManagerDelegate> delegate;

private:
    net::HttpRequest request(std::string path, net::Fields parameters = {}) const;
};
