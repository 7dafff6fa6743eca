/*
 * Serves the Trakt fake's GET routes from three answer tables. The constructor copies the client
 * id from the settings and points the API setting at its own server. One catch-all handler checks
 * both headers first, then picks a table: person search by query text, IMDb matches by path
 * segment, and people by the full request path. The setters fill the same tables under mutex_.
 */
#include "FakeTrakt.h"

#include "FakeJsonService.h"
#include "platform/foundation/Settings.h"

namespace testkit {

FakeTrakt::FakeTrakt() : clientId(settings::traktClientId.value()) {
    setSetting(settings::traktApiUrl.environmentName, server.url());
    server.route("GET", "/.*", [this](const httplib::Request& req, httplib::Response& res) {
        // A failed header check gets 403 with no body.
        if (req.get_header_value("trakt-api-key") != clientId ||
            req.get_header_value("trakt-api-version") != "2") {
            res.status = 403;
            return;
        }
        std::lock_guard lock(mutex_);
        // Exact and prefix routes are tried before the people table, so a stored people path can
        // never shadow them.
        if (req.path == "/search/person") {
            auto found = personSearch_.find(req.get_param_value("query"));
            answerJson(res, found == personSearch_.end() ? nlohmann::json::array() : found->second);
        } else if (req.path.starts_with("/search/imdb/")) {
            auto found = imdbMatches_.find(pathSegment(req.path, 3));
            answerJson(res, found == imdbMatches_.end() ? nlohmann::json::array() : found->second);
        } else if (auto found = people_.find(req.path); found != people_.end()) {
            answerJson(res, found->second);
        } else {
            res.status = 404;
        }
    });
}

void FakeTrakt::setPeople(const std::string& type, const std::string& id, nlohmann::json answer) {
    std::lock_guard lock(mutex_);
    // The key is built to equal the request path: ("movies", "x") becomes "/movies/x/people".
    people_["/" + type + "/" + id + "/people"] = std::move(answer);
}

void FakeTrakt::setImdbMatches(const std::string& imdbId, nlohmann::json matches) {
    std::lock_guard lock(mutex_);
    imdbMatches_[imdbId] = std::move(matches);
}

void FakeTrakt::setPersonSearch(const std::string& query, nlohmann::json entries) {
    std::lock_guard lock(mutex_);
    personSearch_[query] = std::move(entries);
}

nlohmann::json FakeTrakt::person(const std::string& name, const std::string& imdbId, long long tmdbId,
                                 const std::string& headshot) {
    // The trakt id is derived from the TMDB id, for example 42 gives 1042.
    nlohmann::json person = {{"name", name}, {"ids", {{"trakt", tmdbId + 1000}, {"imdb", imdbId}, {"tmdb", tmdbId}}}};
    // The "images" key is added only when a headshot is given.
    if (!headshot.empty()) person["images"] = {{"headshot", {{"full", headshot}}}};
    return person;
}

}  // namespace testkit
