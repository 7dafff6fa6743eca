#pragma once

#include "FakeServer.h"

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <string>

namespace testkit {

// The Movie Database API on 127.0.0.1 under "/3": GET of an images path answers what was set for
// it, 404 for any other path, and 401 when "api_key" is not the expected key. The image server
// setting points at the same host (nothing is served there; tests only compare addresses).
class FakeTmdb {
public:
    // Starts the server and points the API and image settings at it; the key it accepts is the
    // setting's value at this moment.
    FakeTmdb();

    // Answer for a path after "/3", such as "/person/42/images".
    void setImages(const std::string& path, nlohmann::json answer);
    // A person's profile pictures, in order: {"profiles": [{"file_path": ..}, ..]}.
    void setPersonProfiles(long long tmdbId, const std::vector<std::string>& filePaths);

    std::string url() const { return server.url(); }
    // The start of every image address the app builds for a size path such as "/t/p/w780".
    std::string imageUrl(const std::string& sizePath) const { return server.url() + sizePath; }

    FakeServer server;
    std::string apiKey;

private:
    mutable std::mutex mutex_;
    std::map<std::string, nlohmann::json> answers_;  // by path after "/3"
};

}  // namespace testkit
