#pragma once

#include "FakeServer.h"

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace testkit {

// TheTVDB API on 127.0.0.1. POST "/login" answers {"token": token} when the body carries the
// expected "apikey", "userkey" and "username" (401 otherwise); with that bearer token,
// "/series/<id>/images/query?keyType=season" answers the season images set for the series (404
// when none were set) and "/series/<id>/episodes?page=<n>" answers page n of its episodes with
// "links.next" (null on the last page). Other requests without the token get 401.
class FakeTheTVDB {
public:
    static constexpr const char* token = "tvdb-fake-token";

    // Starts the server and points the TheTVDB API and web settings at it. The key pair and user
    // name it accepts are the settings' values at this moment.
    FakeTheTVDB();

    // The "data" entries of a series' season images ({"subKey": .., "fileName": ..}).
    void setSeasonImages(const std::string& seriesId, nlohmann::json entries);
    // The "data" entries of each episode page of a series, page 1 first.
    void setEpisodePages(const std::string& seriesId, std::vector<nlohmann::json> pages);

    std::string url() const { return server.url(); }
    // Where the app's image addresses start: the web host followed by "/banners/".
    std::string bannersUrl() const { return server.url() + "/banners/"; }

    FakeServer server;
    std::string apiKey;
    std::string userKey;
    std::string userName;

private:
    bool authorized(const httplib::Request& req, httplib::Response& res) const;

    mutable std::mutex mutex_;
    std::map<std::string, nlohmann::json> seasonImages_;
    std::map<std::string, std::vector<nlohmann::json>> episodePages_;
};

}  // namespace testkit
