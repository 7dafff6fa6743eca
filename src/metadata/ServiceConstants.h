#pragma once

#include "metadata/RawValue.h"
#include "platform/net/http/HttpRequest.h"

#include <string>
#include <string_view>

// Constants of the public metadata services that the metadata clients build requests from. The
// keys come from the settings (settings::traktClientId, tmdbApiKey, fanartApiKey); each set is
// built once, on first use, and never written to the console.

// The query parameter set {"api_key": key} of the services that take their key that way.
net::Fields apiKeyParameters(std::string key);

namespace Trakt {

// Header fields of every Trakt request: JSON, API version 2 and the app's client id.
const net::Fields& Headers();

// Kinds of item, as the service's path words.
enum class MediaType { movies, shows, episodes, people };
enum class WatchedStatus { watching, paused, finished };

}  // namespace Trakt

namespace TMDB {

// Query parameters of every request to The Movie Database API.
const net::Fields& defaultParameters();

// Kinds of title, as that API's path words.
enum class MediaType { movies, shows };

}  // namespace TMDB

namespace Fanart {

// Query parameters of every request to the Fanart artwork API.
const net::Fields& defaultParameters();

}  // namespace Fanart

template <>
struct RawValues<Trakt::MediaType> {
    static constexpr std::array<RawCase<Trakt::MediaType, std::string_view>, 4> cases{{
        {Trakt::MediaType::movies, "movies"},
        {Trakt::MediaType::shows, "shows"},
        {Trakt::MediaType::episodes, "episodes"},
        {Trakt::MediaType::people, "people"},
    }};
};

template <>
struct RawValues<Trakt::WatchedStatus> {
    static constexpr std::array<RawCase<Trakt::WatchedStatus, std::string_view>, 3> cases{{
        {Trakt::WatchedStatus::watching, "start"},
        {Trakt::WatchedStatus::paused, "pause"},
        {Trakt::WatchedStatus::finished, "stop"},
    }};
};

template <>
struct RawValues<TMDB::MediaType> {
    static constexpr std::array<RawCase<TMDB::MediaType, std::string_view>, 2> cases{{
        {TMDB::MediaType::movies, "movie"},
        {TMDB::MediaType::shows, "tv"},
    }};
};
