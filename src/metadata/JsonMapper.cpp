/*
 * Resolves and writes "."-separated key paths for JsonMap. splitKeyPath cuts the path into keys.
 * value walks the source member by member. write creates the nested objects in the target before
 * it stores the last key.
 */
#include "metadata/JsonMapper.h"

namespace {

// The pieces of a key path between the "." delimiters.
std::vector<std::string_view> splitKeyPath(std::string_view keyPath) {
    std::vector<std::string_view> keys;
    size_t start = 0;
    while (true) {
        size_t dot = keyPath.find('.', start);
        // Empty pieces are kept, so "a..b" gives "a", "", "b", and an empty path gives one empty
        // key.
        keys.push_back(keyPath.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) return keys;
        start = dot + 1;
    }
}

}  // namespace

Json JsonMap::value(std::string_view keyPath) const {
    Json current = source_;
    for (auto key : splitKeyPath(keyPath)) current = current[key];
    return current;
}

void JsonMap::write(std::string_view keyPath, nlohmann::json value) {
    nlohmann::json* current = &target_;
    auto keys = splitKeyPath(keyPath);
    for (size_t i = 0; i + 1 < keys.size(); ++i) {
        nlohmann::json& next = (*current)[std::string(keys[i])];
        // A member that already holds a non-object value is replaced by an empty object, and its
        // old value is lost.
        if (!next.is_object()) next = nlohmann::json::object();
        current = &next;
    }
    (*current)[std::string(keys.back())] = std::move(value);
}
