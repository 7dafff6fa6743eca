#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace db {

// One scalar field value: text, 64-bit integer or flag.
using Value = std::variant<std::string, std::int64_t, bool>;

// Field values by field name, as the value initialisers take them.
using ValueMap = std::map<std::string, Value, std::less<>>;

// Builds a Value from the usual C++ argument types without the pointer-to-bool trap.
inline Value toValue(const char* text) { return Value(std::string(text)); }
inline Value toValue(std::string_view text) { return Value(std::string(text)); }
inline Value toValue(const std::string& text) { return Value(text); }
inline Value toValue(std::string&& text) { return Value(std::move(text)); }
inline Value toValue(bool flag) { return Value(flag); }
template <class Integer>
    requires(std::is_integral_v<Integer> && !std::is_same_v<Integer, bool>)
inline Value toValue(Integer number) {
    return Value(static_cast<std::int64_t>(number));
}
inline Value toValue(const Value& value) { return value; }

}  // namespace db
