/*
 * Wraps nlohmann::json values in handles that share ownership of the parsed root, so a child
 * reached by index, key, array() or dictionary() stays valid after its parent handle is gone.
 * parse() first checks the nesting depth, then parses without exceptions; a failure on either step
 * gives nullopt. Accessors never throw: a missing key, an index out of range or the wrong kind
 * gives an empty handle or nullopt.
 */
#include "platform/json/Json.h"

#include <cmath>
#include <limits>

namespace {

// What raw() reads when a handle has no value_, so every accessor sees a null rather than
// dereferencing a null pointer.
const nlohmann::json& missingValue() {
    static const nlohmann::json null;
    return null;
}

// True when no array or object in `text` opens deeper than `limit`. Strings are skipped as
// JSON reads them, so wherever the text is JSON this is the parser's own nesting; past the
// first error the parser stops anyway.
bool nestsWithin(std::string_view text, int limit) {
    // Stray closing brackets at depth 0 are ignored, so the count never goes negative. With limit
    // 1, "[[1]]" reaches depth 2 at its second '[' and fails.
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        switch (c) {
        case '"': inString = true; break;
        case '[':
        case '{':
            if (++depth > limit) return false;
            break;
        case ']':
        case '}':
            if (depth > 0) --depth;
            break;
        default: break;
        }
    }
    return true;
}

}  // namespace

// present_ is not set here; parse() sets it after the tree is accepted.
Json::Json(nlohmann::json value)
    : root_(std::make_shared<const nlohmann::json>(std::move(value))), value_(root_.get()) {}

// root_ keeps the whole tree alive, so `value` stays valid for as long as this handle exists.
Json::Json(std::shared_ptr<const nlohmann::json> root, const nlohmann::json& value)
    : root_(std::move(root)), value_(&value), present_(true) {}

nlohmann::json Json::parseTree(std::string_view text) {
    // Returns a discarded value on deep nesting, just as the non-throwing parse does on malformed
    // text, so callers test only is_discarded().
    if (!nestsWithin(text, kMaxDepth)) return nlohmann::json(nlohmann::json::value_t::discarded);
    return nlohmann::json::parse(text, nullptr, false);
}

std::optional<Json> Json::parse(std::string_view text) {
    auto value = parseTree(text);
    if (value.is_discarded()) return std::nullopt;
    Json json(std::move(value));
    json.present_ = true;
    return json;
}

const nlohmann::json& Json::raw() const { return value_ ? *value_ : missingValue(); }

Json Json::operator[](std::string_view key) const {
    const nlohmann::json& value = raw();
    if (!value.is_object()) return {};
    auto it = value.find(key);
    if (it == value.end()) return {};
    return Json(root_, *it);
}

Json Json::operator[](size_t index) const {
    const nlohmann::json& value = raw();
    if (!value.is_array() || index >= value.size()) return {};
    return Json(root_, value[index]);
}

bool Json::hasMember(std::string_view key) const {
    const nlohmann::json& value = raw();
    return value.is_object() && value.find(key) != value.end();
}

std::optional<std::string> Json::string() const {
    if (!raw().is_string()) return std::nullopt;
    return raw().get<std::string>();
}

// Unsigned 2^63 gives nullopt, float 3.0 gives 3, and 2.5 gives nullopt.
std::optional<std::int64_t> jsonInteger(const nlohmann::json& value) {
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    if (value.is_number_unsigned()) {
        auto n = value.get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(max)) return std::nullopt;
        return static_cast<std::int64_t>(n);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_number_float()) {
        // Whole numbers inside [-2^63, 2^63) only; anything else has no 64-bit value.
        constexpr double limit = 9223372036854775808.0;  // 2^63, exact as a double
        double d = value.get<double>();
        // -2^63 is exactly INT64_MIN and is accepted; 2^63 does not fit, hence the strict bound.
        if (std::isfinite(d) && d == std::floor(d) && d >= -limit && d < limit) return static_cast<std::int64_t>(d);
    }
    return std::nullopt;
}

std::optional<std::int64_t> Json::integer() const { return jsonInteger(raw()); }

std::optional<double> Json::number() const {
    if (!raw().is_number()) return std::nullopt;
    // Integers become doubles here, so values above 2^53 may lose precision.
    return raw().get<double>();
}

std::optional<bool> Json::boolean() const {
    if (!raw().is_boolean()) return std::nullopt;
    return raw().get<bool>();
}

std::optional<std::vector<Json>> Json::array() const {
    const nlohmann::json& value = raw();
    if (!value.is_array()) return std::nullopt;
    std::vector<Json> out;
    out.reserve(value.size());
    for (const auto& item : value) out.push_back(Json(root_, item));
    return out;
}

std::optional<std::map<std::string, Json>> Json::dictionary() const {
    const nlohmann::json& value = raw();
    if (!value.is_object()) return std::nullopt;
    std::map<std::string, Json> out;
    // std::map holds the members sorted by key, not in the order the object holds them.
    for (auto it = value.begin(); it != value.end(); ++it) out.emplace(it.key(), Json(root_, it.value()));
    return out;
}

size_t Json::size() const {
    const nlohmann::json& value = raw();
    // Scalars and missing values count as 0.
    return (value.is_array() || value.is_object()) ? value.size() : 0;
}
