#pragma once

#include "platform/json/Json.h"

#include <map>
#include <optional>
#include <string>

// What a final result of the descriptor service gives its readers: the stream's address and
// the HTTP headers the stream needs.
namespace resolution {

using HeaderMap = std::map<std::string, std::string>;

// The result's "url" as text; the empty text when it is missing or not a string.
std::string streamAddress(const Json& result);

// The result's "aditionalHeaders", name to text (a value that is not a string gives the empty
// text); empty when the member is missing or not an object.
HeaderMap streamHeaders(const Json& result);

}  // namespace resolution
