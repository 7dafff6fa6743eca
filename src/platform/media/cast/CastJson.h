#pragma once

#include <nlohmann/json.hpp>

#include <climits>
#include <cmath>
#include <optional>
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

// The request or media session id under `key`: 0 when it is missing or not a number, nullopt
// when it is a number that is no id (negative, fractional, not finite or past a long). A
// message carrying such a number is not one of ours and is ignored.
inline std::optional<long> identifier(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return 0L;
    auto found = object.find(key);
    if (found == object.end() || !found->is_number()) return 0L;
    if (found->is_number_unsigned()) {
        const auto n = found->get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(LONG_MAX)) return std::nullopt;
        return static_cast<long>(n);
    }
    if (found->is_number_integer()) {
        const auto n = found->get<std::int64_t>();
        if (n < 0) return std::nullopt;
        return static_cast<long>(n);
    }
    constexpr double limit = static_cast<double>(LONG_MAX);  // 2^63 as a double: the first value past a long
    const double d = found->get<double>();
    if (!std::isfinite(d) || d < 0 || d >= limit || d != std::floor(d)) return std::nullopt;
    return static_cast<long>(d);
}

}  // namespace media::castjson
