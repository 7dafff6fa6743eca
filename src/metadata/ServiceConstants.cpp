/*
 * Builds the service header and parameter sets from the settings. Each set is a function-local
 * static built on the first call, so later changes to the settings do not reach it.
 */
#include "metadata/ServiceConstants.h"

#include "platform/foundation/Settings.h"

net::Fields apiKeyParameters(std::string key) { return {{"api_key", std::move(key)}}; }

namespace Trakt {

// A function-local static is initialised once, even when two threads make the first call at the
// same time.
const net::Fields& Headers() {
    static const net::Fields headers{
        {"Content-Type", "application/json"},
        {"trakt-api-version", "2"},
        {"trakt-api-key", settings::traktClientId.value()},
    };
    return headers;
}

}  // namespace Trakt

namespace TMDB {

const net::Fields& defaultParameters() {
    static const net::Fields parameters = apiKeyParameters(settings::tmdbApiKey.value());
    return parameters;
}

}  // namespace TMDB

namespace Fanart {

const net::Fields& defaultParameters() {
    static const net::Fields parameters = apiKeyParameters(settings::fanartApiKey.value());
    return parameters;
}

}  // namespace Fanart
