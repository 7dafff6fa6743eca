#pragma once

#include <string>
#include <utility>
#include <vector>

namespace net {

// Ordered (name, value) pairs: request parameters and header fields. Order is kept on the wire.
// Cookies are read from a response's header fields and requests carry them, so the type lives
// with the cookies, below the HTTP client.
using Fields = std::vector<std::pair<std::string, std::string>>;

}  // namespace net
