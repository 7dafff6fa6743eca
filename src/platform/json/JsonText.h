#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

// Writing JSON that may hold bytes from outside. JSON holds Unicode text only, and nlohmann's
// dump() throws on a string that is not UTF-8; these never throw on content.

// The text of `value`, or nullopt when a string in it (a key or a value) is not UTF-8.
std::optional<std::string> jsonText(const nlohmann::json& value);

// The text of `value` for the console: bytes that are not UTF-8 show as U+FFFD.
std::string jsonConsoleText(const nlohmann::json& value);

// Bytes a peer sent that must go back exactly as they came (validators, header values, file
// names): UTF-8 text stays a JSON string; any other bytes become {"base64": "..."}, which
// every JSON writer accepts.
nlohmann::json bytesToJson(std::string_view bytes);

// The bytes bytesToJson() kept (a plain string is taken as it is), or nullopt for any other
// value.
std::optional<std::string> bytesFromJson(const nlohmann::json& value);
