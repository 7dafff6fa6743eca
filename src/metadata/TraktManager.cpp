/*
 * Implements the Trakt client. Each call builds a GET under the configured Trakt API URL with the
 * service headers, a status check and the API deadline, then parses the JSON answer. The people
 * found are not handed back directly. Each one starts a TMDB portrait look-up that enters a shared
 * dispatch group, and the completion runs on the main queue once every look-up has left the group.
 * A failed transport passes the response's error on, a body that does not parse reports notJson,
 * and an id that cannot be a path segment reports invalidId without sending any request.
 */
#include "metadata/TraktManager.h"

#include "metadata/TMDBManager.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Settings.h"
#include "platform/net/http/UrlEncoding.h"

namespace {

const char* const notJson = "the answer is not JSON";
const char* const invalidId = "the id names no title";

// The results of one answer while its portrait look-ups run; every look-up callback holds it.
struct Results {
    // Shared through a shared_ptr by the request callback, every portrait callback and the notify
    // block, so it lives until the last of them has run.
    std::vector<Actor> actors;
    std::vector<Crew> crew;
    dispatch::Group group;
};

// Looks up the person's portrait and, once the look-up has called back, appends the person (with
// the portrait when one was found) to `list` of the results.
template <class T>
void appendWithPortrait(T person, const std::shared_ptr<Results>& results, std::vector<T> Results::*list) {
    // The group is entered before the look-up starts, so the matching leave in its callback can
    // never come first, whatever thread that callback runs on.
    results->group.enter();
    // The ids are copied out first because the callback's capture moves the person, and the order
    // in which the arguments and the capture are evaluated is not fixed.
    auto imdbId = person.imdbId;
    auto tmdbId = person.tmdbId;
    TMDBManager::shared().getPersonImages(
        imdbId, tmdbId,
        [person = std::move(person), results, list](std::optional<std::int64_t>, std::optional<std::string> image,
                                                    TMDBManager::Error) mutable {
            // A look-up that fails or finds no image still appends the person with largeImage left
            // as it was; the error and the first value are ignored.
            if (image) person.largeImage = std::move(image);
            ((*results).*list).push_back(std::move(person));
            results->group.leave();
        });
}

}  // namespace

TraktManager& TraktManager::shared() {
    // Function-local static: it is built on the first call, and only once even when callers race.
    static TraktManager instance;
    return instance;
}

net::HttpRequest TraktManager::request(std::string path, net::Fields parameters) const {
    auto request = net::HttpRequest::get(settings::traktApiUrl.value() + path, std::move(parameters));
    request.headers = Trakt::Headers();
    request.validateStatus = true;
    request.deadline = net::kApiDeadline;
    return request;
}

void TraktManager::getPeople(Trakt::MediaType type, const std::string& id, PeopleCompletion completion) {
    // pathSegment yields nothing for an id it cannot encode. The failure is posted to the main
    // queue rather than called at once, so the completion never runs inside getPeople.
    auto segment = net::pathSegment(id);
    if (!segment) {
        dispatch::main().async([completion = std::move(completion)] { completion({}, {}, Error(invalidId)); });
        return;
    }
    std::string path = "/";
    path.append(rawValue(type)).append("/").append(*segment).append("/people");
    manager().request(request(path), [completion = std::move(completion)](const net::HttpResponse& response) {
        // A failed response is not parsed at all; a body that does not parse counts as notJson.
        auto json = response.failed() ? std::nullopt : response.json();
        if (!json) {
            completion({}, {}, response.failed() ? response.error : Error(notJson));
            return;
        }
        auto results = std::make_shared<Results>();
        for (const auto& entry : (*json)["cast"].arrayValue()) {
            if (auto actor = JsonMapper::map<Actor>(entry)) {
                appendWithPortrait(std::move(*actor), results, &Results::actors);
            }
        }
        // A missing or non-object "crew" gives an empty map, so the answer then carries cast only.
        // A department name with no known Role gets Role::unknown.
        for (const auto& [department, entries] : (*json)["crew"].dictionary().value_or(std::map<std::string, Json>{})) {
            auto members = JsonMapper::mapArray<Crew>(entries);
            // When the entries of one department fail to map as Crew, that whole department is
            // skipped.
            if (!members) continue;
            // The department decides the role, whatever the entry says.
            Role role = fromRawValue<Role>(std::string_view(department)).value_or(Role::unknown);
            for (auto& member : *members) {
                member.roleType = role;
                appendWithPortrait(std::move(member), results, &Results::crew);
            }
        }
        // This is registered only after every person has been entered. It runs on the main queue
        // once every look-up has left the group, and it moves both lists out.
        results->group.notify(dispatch::main(), [results, completion] {
            completion(std::move(results->actors), std::move(results->crew), std::nullopt);
        });
    });
}

void TraktManager::searchByIMDb(const std::string& imdbId, IdCompletion completion) {
    auto segment = net::pathSegment(imdbId);
    if (!segment) {
        dispatch::main().async([completion = std::move(completion)] { completion(std::nullopt, Error(invalidId)); });
        return;
    }
    std::string path = "/search/imdb/" + *segment;
    manager().request(request(path), [completion = std::move(completion)](const net::HttpResponse& response) {
        auto json = response.failed() ? std::nullopt : response.json();
        if (!json) {
            completion(std::nullopt, response.failed() ? response.error : Error(notJson));
            return;
        }
        // No match, or a match of no known kind, is no identifier and no error.
        auto type = (*json)[0]["type"].string();
        if (!type) {
            completion(std::nullopt, std::nullopt);
            return;
        }
        // The match's type names the key that holds its ids: a first match with "type": "movie" is
        // read at [0]["movie"]["ids"]["tmdb"]. An absent tmdb id reports none with no error.
        completion((*json)[0][*type]["ids"]["tmdb"].integer(), std::nullopt);
    });
}

void TraktManager::searchPerson(const std::string& text, PersonCompletion completion) {
    manager().request(request("/search/person", {{"query", text}}), [completion = std::move(completion)](
                                                                        const net::HttpResponse& response) {
        auto json = response.failed() ? std::nullopt : response.json();
        if (!json) {
            completion(std::nullopt, response.failed() ? response.error : Error(notJson));
            return;
        }
        // A body that is not an array mapping to Crew reports no people and no error.
        auto people = JsonMapper::mapArray<Crew>(*json);
        if (!people) {
            completion(std::nullopt, std::nullopt);
            return;
        }
        auto results = std::make_shared<Results>();
        // Each person is stored in crew after its portrait look-up; actors stays unused here.
        for (auto& person : *people) appendWithPortrait(std::move(person), results, &Results::crew);
        results->group.notify(dispatch::main(), [results, completion] {
            completion(std::move(results->crew), std::nullopt);
        });
    });
}
