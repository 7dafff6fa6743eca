#pragma once

#include <string>
#include <string_view>

namespace net {

struct HttpResponse;

// Which way a request without a whole response failed. The client says it in the answer's
// error text, which starts "cannot connect: " (unreachable: a refused connection, no route, an
// unknown host, a TLS handshake or certificate failure) or "timed out: " (the idle limit or the
// deadline), then names the origin (scheme, host and port, never a path or query, which may
// carry tokens) of the hop that failed and, in brackets, the detail:
// "cannot connect: http://host:8080 (Failed to connect ...)". Any other failure text is broken.
enum class TransferFailure { none, unreachable, timedOut, broken };

inline constexpr std::string_view kUnreachableText = "cannot connect: ";
inline constexpr std::string_view kTimedOutText = "timed out: ";

// The failure text of a hop to `address` that failed the way `kind` says.
std::string transferFailureText(TransferFailure kind, const std::string& address, const std::string& detail);

// How `answer` failed: none with a response, else as its error text says.
TransferFailure transferFailure(const HttpResponse& answer);

// The origin of the hop that failed, as the error text names it; empty when it names none.
std::string failedAddress(const HttpResponse& answer);

}  // namespace net
