#pragma once

#include "FakeServer.h"

#include <nlohmann/json.hpp>

#include <string>

namespace testkit {

// Helpers shared by the fake JSON web services (TheTVDB, Fanart, The Movie Database, Trakt).

// Writes `body` as an application/json answer with `status`.
void answerJson(httplib::Response& res, const nlohmann::json& body, int status = 200);

// `text` with every regular-expression special character escaped, for use in a route pattern.
std::string regexEscape(const std::string& text);

// The `index`th "/"-separated segment of a request path ("/series/42/episodes", 2 -> "42"); the
// segment before the first "/" is index 0. Empty when the path is shorter.
std::string pathSegment(const std::string& path, size_t index);

// Sets an environment variable (a service setting) for the rest of the test program.
void setSetting(const char* environmentName, const std::string& value);

}  // namespace testkit
