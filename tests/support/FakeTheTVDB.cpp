/*
 * Builds the TheTVDB fake's routes and stores the answers tests set for them. The constructor
 * copies the expected credentials from the settings, points the settings at its own server and
 * installs the login and two data routes. The data routes first check the bearer token through
 * authorized(). Handlers run on server threads, so they share the maps with the setters only under
 * mutex_.
 */
#include "FakeTheTVDB.h"

#include "FakeJsonService.h"
#include "platform/foundation/Settings.h"

namespace testkit {

// The credentials are copied here, so changing the settings later does not change what login
// accepts.
FakeTheTVDB::FakeTheTVDB()
    : apiKey(settings::thetvdbApiKey.value()),
      userKey(settings::thetvdbUserKey.value()),
      userName(settings::thetvdbUserName.value()) {
    setSetting(settings::thetvdbApiUrl.environmentName, server.url());
    setSetting(settings::thetvdbWebUrl.environmentName, server.url());

    server.route("POST", "/login", [this](const httplib::Request& req, httplib::Response& res) {
        // Parsing does not throw, so malformed JSON is discarded, fails is_object() and gets 401;
        // missing fields default to "" and fail unless the expected value is also empty.
        auto body = nlohmann::json::parse(req.body, nullptr, false);
        bool accepted = body.is_object() && body.value("apikey", "") == apiKey &&
                        body.value("userkey", "") == userKey && body.value("username", "") == userName;
        if (accepted) {
            answerJson(res, {{"token", token}});
        } else {
            answerJson(res, {{"Error", "Not Authorized"}}, 401);
        }
    });

    server.route("GET", "/series/([^/]*)/images/query", [this](const httplib::Request& req, httplib::Response& res) {
        // authorized() has already written the 401 answer into res, so the handler only returns.
        if (!authorized(req, res)) return;
        std::lock_guard lock(mutex_);
        auto found = seasonImages_.find(pathSegment(req.path, 2));
        // A keyType other than "season" gets the same 404 as a series that has no images set.
        if (req.get_param_value("keyType") != "season" || found == seasonImages_.end()) {
            answerJson(res, {{"Error", "Resource not found"}}, 404);
            return;
        }
        answerJson(res, {{"data", found->second}});
    });

    server.route("GET", "/series/([^/]*)/episodes", [this](const httplib::Request& req, httplib::Response& res) {
        if (!authorized(req, res)) return;
        std::lock_guard lock(mutex_);
        auto found = episodePages_.find(pathSegment(req.path, 2));
        // atoi turns a non-numeric page into 0, which the range check rejects with 404.
        int page = req.has_param("page") ? std::atoi(req.get_param_value("page").c_str()) : 1;
        if (found == episodePages_.end() || page < 1 || page > static_cast<int>(found->second.size())) {
            answerJson(res, {{"Error", "No results for your query"}}, 404);
            return;
        }
        int last = static_cast<int>(found->second.size());
        // With three pages and page=3 set, links are first 1, last 3, next null and prev 2; page=1
        // gives next 2 and prev null.
        nlohmann::json links = {{"first", 1},
                                {"last", last},
                                {"next", page < last ? nlohmann::json(page + 1) : nlohmann::json()},
                                {"prev", page > 1 ? nlohmann::json(page - 1) : nlohmann::json()}};
        // Pages are 1-based in the query and 0-based in the stored vector.
        answerJson(res, {{"links", links}, {"data", found->second[page - 1]}});
    });
}

// Setting images again for the same series replaces the earlier entries.
void FakeTheTVDB::setSeasonImages(const std::string& seriesId, nlohmann::json entries) {
    std::lock_guard lock(mutex_);
    seasonImages_[seriesId] = std::move(entries);
}

void FakeTheTVDB::setEpisodePages(const std::string& seriesId, std::vector<nlohmann::json> pages) {
    std::lock_guard lock(mutex_);
    episodePages_[seriesId] = std::move(pages);
}

// The header must be exactly "Bearer " followed by the fixed token; otherwise this writes the 401
// answer itself.
bool FakeTheTVDB::authorized(const httplib::Request& req, httplib::Response& res) const {
    if (req.get_header_value("Authorization") == std::string("Bearer ") + token) return true;
    answerJson(res, {{"Error", "Not authorized"}}, 401);
    return false;
}

}  // namespace testkit
