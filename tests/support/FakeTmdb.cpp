/*
 * Serves the TMDB fake's "/3" API from a table of answers keyed by path. The constructor points
 * the API setting at "<server>/3" and the image setting at the bare server. The single handler
 * first checks the api_key query parameter, then looks the path up under mutex_. Tests fill the
 * table through setImages() or setPersonProfiles().
 */
#include "FakeTmdb.h"

#include "FakeJsonService.h"
#include "platform/foundation/Settings.h"

namespace testkit {

FakeTmdb::FakeTmdb() : apiKey(settings::tmdbApiKey.value()) {
    setSetting(settings::tmdbApiUrl.environmentName, server.url() + "/3");
    setSetting(settings::tmdbImageUrl.environmentName, server.url());
    server.route("GET", "/3/.*", [this](const httplib::Request& req, httplib::Response& res) {
        // The key is checked before the lookup, so a wrong key gets 401 even for unknown paths.
        if (req.get_param_value("api_key") != apiKey) {
            answerJson(res, {{"status_code", 7}, {"status_message", "Invalid API key"}, {"success", false}}, 401);
            return;
        }
        std::lock_guard lock(mutex_);
        // Dropping the leading "/3" leaves keys such as "/person/42/images".
        auto found = answers_.find(req.path.substr(2));
        if (found == answers_.end()) {
            answerJson(res, {{"status_code", 34}, {"status_message", "The resource could not be found."}}, 404);
            return;
        }
        answerJson(res, found->second);
    });
}

void FakeTmdb::setImages(const std::string& path, nlohmann::json answer) {
    std::lock_guard lock(mutex_);
    answers_[path] = std::move(answer);
}

// For example, id 42 with {"/a.jpg"} stores
// {"id":42,"profiles":[{"file_path":"/a.jpg","width":500}]} under "/person/42/images".
void FakeTmdb::setPersonProfiles(long long tmdbId, const std::vector<std::string>& filePaths) {
    nlohmann::json profiles = nlohmann::json::array();
    for (const auto& path : filePaths) profiles.push_back({{"file_path", path}, {"width", 500}});
    setImages("/person/" + std::to_string(tmdbId) + "/images", {{"id", tmdbId}, {"profiles", profiles}});
}

}  // namespace testkit
