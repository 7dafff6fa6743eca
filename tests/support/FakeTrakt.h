#pragma once

#include "FakeServer.h"

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <string>

namespace testkit {

// The Trakt API on 127.0.0.1. Every request must carry "trakt-api-version: 2" and the expected
// "trakt-api-key" (403 otherwise). GET "/<type>/<id>/people" answers what was set (404 when
// nothing was), "/search/imdb/<id>" the matches set for that id and "/search/person?query=<text>"
// the entries set for that text (both an empty array when nothing was set).
class FakeTrakt {
public:
    // Starts the server and points the Trakt API setting at it; the client id it accepts is the
    // setting's value at this moment.
    FakeTrakt();

    void setPeople(const std::string& type, const std::string& id, nlohmann::json answer);
    void setImdbMatches(const std::string& imdbId, nlohmann::json matches);
    void setPersonSearch(const std::string& query, nlohmann::json entries);

    std::string url() const { return server.url(); }

    // A "person" object as the service writes it.
    static nlohmann::json person(const std::string& name, const std::string& imdbId, long long tmdbId,
                                 const std::string& headshot = {});

    FakeServer server;
    std::string clientId;

private:
    mutable std::mutex mutex_;
    std::map<std::string, nlohmann::json> people_;        // by request path
    std::map<std::string, nlohmann::json> imdbMatches_;  // by IMDb id
    std::map<std::string, nlohmann::json> personSearch_;  // by query text
};

}  // namespace testkit
