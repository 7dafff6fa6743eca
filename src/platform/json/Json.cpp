#include "platform/json/Json.h"

#include <cmath>
#include <limits>

std::optional<Json> Json::parse(std::string_view text) {
    auto value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    Json json(std::move(value));
    json.present_ = true;
    return json;
}

Json Json::operator[](std::string_view key) const {
    if (!value_.is_object()) return {};
    auto it = value_.find(key);
    if (it == value_.end()) return {};
    Json member(*it);
    member.present_ = true;
    return member;
}

Json Json::operator[](size_t index) const {
    if (!value_.is_array() || index >= value_.size()) return {};
    Json item(value_[index]);
    item.present_ = true;
    return item;
}

bool Json::hasMember(std::string_view key) const {
    return value_.is_object() && value_.find(key) != value_.end();
}

std::optional<std::string> Json::string() const {
    if (!value_.is_string()) return std::nullopt;
    return value_.get<std::string>();
}

std::optional<std::int64_t> Json::integer() const {
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    if (value_.is_number_unsigned()) {
        auto n = value_.get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(max)) return std::nullopt;
        return static_cast<std::int64_t>(n);
    }
    if (value_.is_number_integer()) return value_.get<std::int64_t>();
    if (value_.is_number_float()) {
        // Whole numbers inside [-2^63, 2^63) only; anything else has no 64-bit value.
        constexpr double limit = 9223372036854775808.0;  // 2^63, exact as a double
        double d = value_.get<double>();
        if (std::isfinite(d) && d == std::floor(d) && d >= -limit && d < limit) return static_cast<std::int64_t>(d);
    }
    return std::nullopt;
}

std::optional<double> Json::number() const {
    if (!value_.is_number()) return std::nullopt;
    return value_.get<double>();
}

std::optional<bool> Json::boolean() const {
    if (!value_.is_boolean()) return std::nullopt;
    return value_.get<bool>();
}

std::optional<std::vector<Json>> Json::array() const {
    if (!value_.is_array()) return std::nullopt;
    std::vector<Json> out;
    out.reserve(value_.size());
    for (const auto& item : value_) {
        Json j(item);
        j.present_ = true;
        out.push_back(std::move(j));
    }
    return out;
}

std::optional<std::map<std::string, Json>> Json::dictionary() const {
    if (!value_.is_object()) return std::nullopt;
    std::map<std::string, Json> out;
    for (auto it = value_.begin(); it != value_.end(); ++it) {
        Json j(it.value());
        j.present_ = true;
        out.emplace(it.key(), std::move(j));
    }
    return out;
}

size_t Json::size() const {
    return (value_.is_array() || value_.is_object()) ? value_.size() : 0;
}
