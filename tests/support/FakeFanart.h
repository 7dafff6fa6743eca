#pragma once

#include "FakeServer.h"

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <string>

namespace testkit {

// The Fanart artwork API on 127.0.0.1: GET "/v3/movies/<id>" and "/v3/tv/<id>" answer what was
// set for that id, 404 for any other id, and 401 when "api_key" is not the expected key.
class FakeFanart {
public:
    // Starts the server and points the Fanart API setting at it; the key it accepts is the
    // setting's value at this moment.
    FakeFanart();

    void setMovie(const std::string& imdbId, nlohmann::json answer);
    void setShow(const std::string& thetvdbId, nlohmann::json answer);

    std::string url() const { return server.url(); }

    FakeServer server;
    std::string apiKey;

private:
    mutable std::mutex mutex_;
    std::map<std::string, nlohmann::json> answers_;  // by request path
};

}  // namespace testkit
