#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A read-only view of a JSON value with optional typed accessors. Looking up a missing
// member or index gives a null value instead of failing, so chains like
// json["data"][0]["id"].string() are safe on any input.
//
// A Json shares the parsed document it looks into: members, items, array() and dictionary()
// are views of the same tree, never copies of it, and copying a Json copies a pointer.
class Json {
public:
    // The deepest nesting of arrays and objects parse() accepts. Text from outside that nests
    // deeper is taken as malformed before any tree is built, so it can neither exhaust the
    // stack of code that walks the tree nor make the parser grow a huge one.
    static constexpr int kMaxDepth = 512;

    Json() = default;
    explicit Json(nlohmann::json value);

    // Parses text; top-level fragments (a bare number, string, true/false/null) are accepted.
    // Gives nullopt when the text is not JSON or nests deeper than kMaxDepth.
    static std::optional<Json> parse(std::string_view text);
    // The same for code that works on the tree itself; a discarded value when parse() would
    // give nullopt.
    static nlohmann::json parseTree(std::string_view text);

    Json operator[](std::string_view key) const;
    Json operator[](size_t index) const;
    Json operator[](int index) const { return (*this)[static_cast<size_t>(index < 0 ? SIZE_MAX : index)]; }
    Json operator[](const char* key) const { return (*this)[std::string_view(key)]; }

    bool exists() const { return !raw().is_null() || present_; }
    bool isNull() const { return raw().is_null(); }
    bool hasMember(std::string_view key) const;

    // Typed accessors: nullopt when the value has another type.
    std::optional<std::string> string() const;
    std::optional<std::int64_t> integer() const;     // integer numbers and whole floats that fit 64 bits
    std::optional<double> number() const;
    std::optional<bool> boolean() const;
    std::optional<std::vector<Json>> array() const;
    std::optional<std::map<std::string, Json>> dictionary() const;

    // The same with a default instead of nullopt.
    std::string stringValue(std::string fallback = {}) const { return string().value_or(std::move(fallback)); }
    std::int64_t integerValue(std::int64_t fallback = 0) const { return integer().value_or(fallback); }
    bool boolValue(bool fallback = false) const { return boolean().value_or(fallback); }
    std::vector<Json> arrayValue() const { return array().value_or(std::vector<Json>{}); }

    size_t size() const;
    const nlohmann::json& raw() const;

private:
    // A view of `value`, a node inside the tree `root` owns.
    Json(std::shared_ptr<const nlohmann::json> root, const nlohmann::json& value);

    std::shared_ptr<const nlohmann::json> root_;  // the whole document; null for the missing value
    const nlohmann::json* value_ = nullptr;       // this value inside it
    bool present_ = false;  // an explicit null member exists, even though its value is null
};

// The 64-bit integer a JSON number stands for: integer numbers and whole floats inside
// [-2^63, 2^63); nullopt for anything else (another type, a fraction, a number out of range).
std::optional<std::int64_t> jsonInteger(const nlohmann::json& value);
