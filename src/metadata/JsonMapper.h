#pragma once

#include "platform/json/Json.h"

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One side of a two-way mapping between a value and a JSON object. Reading looks values up at
// "."-separated key paths ("person.ids.tmdb" is member "tmdb" of "ids" inside "person"); a read
// fails (no value) when the value is absent or of another type. Writing stores values at key
// paths, creating the objects on the way; absent optional values are not written.
class JsonMap {
public:
    enum class Direction { fromJSON, toJSON };

    // Reads from `source`.
    explicit JsonMap(Json source) : direction_(Direction::fromJSON), source_(std::move(source)) {}
    // Writes into an empty object.
    JsonMap() : direction_(Direction::toJSON), target_(nlohmann::json::object()) {}

    Direction direction() const { return direction_; }

    Json value(std::string_view keyPath) const;
    std::optional<std::string> text(std::string_view keyPath) const { return value(keyPath).string(); }
    std::optional<std::int64_t> integer(std::string_view keyPath) const { return value(keyPath).integer(); }

    void write(std::string_view keyPath, nlohmann::json value);
    template <class T>
    void write(std::string_view keyPath, const std::optional<T>& value) {
        if (value) write(keyPath, nlohmann::json(*value));
    }

    // What was written.
    const nlohmann::json& json() const { return target_; }

private:
    Direction direction_;
    Json source_;
    nlohmann::json target_;
};

// A type the mapper can create from a JSON object (`fromMap`, no value when a required field
// cannot be read) and map both ways (`mapping`: when reading, the whole value is replaced by a
// new one created from the same object, and kept when creation fails).
template <class T>
concept Mappable = requires(const JsonMap& source, JsonMap& map, T& value) {
    { T::fromMap(source) } -> std::same_as<std::optional<T>>;
    value.mapping(map);
};

namespace JsonMapper {

// A value from one JSON object; no value when it is no object or creation fails.
template <Mappable T>
std::optional<T> map(const Json& object) {
    if (!object.raw().is_object()) return std::nullopt;
    return T::fromMap(JsonMap(object));
}

// Values from a JSON array of objects, in order; an entry whose creation fails gives no element.
// No list when the value is not an array or holds anything but objects.
template <Mappable T>
std::optional<std::vector<T>> mapArray(const Json& array) {
    auto items = array.array();
    if (!items) return std::nullopt;
    for (const auto& item : *items) {
        if (!item.raw().is_object()) return std::nullopt;
    }
    std::vector<T> out;
    for (const auto& item : *items) {
        if (auto value = T::fromMap(JsonMap(item))) out.push_back(std::move(*value));
    }
    return out;
}

// The JSON object of a value.
template <Mappable T>
nlohmann::json toJSON(T value) {
    JsonMap map;
    value.mapping(map);
    return map.json();
}

}  // namespace JsonMapper
