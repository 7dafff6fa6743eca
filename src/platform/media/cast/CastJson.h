#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace media::castjson {

// The text under `key`, or "" when it is missing or not text (receivers are outside input).
inline std::string text(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return {};
    auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The number under `key`, or `fallback`.
inline double number(const nlohmann::json& object, const char* key, double fallback = 0) {
    if (!object.is_object()) return fallback;
    auto found = object.find(key);
    return found != object.end() && found->is_number() ? found->get<double>() : fallback;
}

}  // namespace media::castjson
