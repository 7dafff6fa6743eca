/*
 * Serves Fanart answers from a map keyed by request path. The constructor reads the accepted key
 * from the key setting, points the URL setting at the server and routes GET /v3/.... setMovie and
 * setShow fill the map under the same mutex that the handler takes.
 */
#include "FakeFanart.h"

#include "FakeJsonService.h"
#include "platform/foundation/Settings.h"

namespace testkit {

FakeFanart::FakeFanart() : apiKey(settings::fanartApiKey.value()) {
    setSetting(settings::fanartApiUrl.environmentName, server.url());
    server.route("GET", "/v3/.*", [this](const httplib::Request& req, httplib::Response& res) {
        // The key is checked before the lookup, so a wrong key gets 401 even on a path that has an
        // answer.
        if (req.get_param_value("api_key") != apiKey) {
            answerJson(res, {{"status", "error"}, {"error message", "Not authorised"}}, 401);
            return;
        }
        std::lock_guard lock(mutex_);
        auto found = answers_.find(req.path);
        if (found == answers_.end()) {
            answerJson(res, {{"status", "error"}, {"error message", "Not found"}}, 404);
            return;
        }
        answerJson(res, found->second);
    });
}

void FakeFanart::setMovie(const std::string& imdbId, nlohmann::json answer) {
    std::lock_guard lock(mutex_);
    answers_["/v3/movies/" + imdbId] = std::move(answer);
}

void FakeFanart::setShow(const std::string& thetvdbId, nlohmann::json answer) {
    std::lock_guard lock(mutex_);
    answers_["/v3/tv/" + thetvdbId] = std::move(answer);
}

}  // namespace testkit
