#pragma once

#include "platform/json/Json.h"
#include "platform/net/http/HttpSession.h"
#include "playback/resolution/AddressPolicy.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// The client's step loop with the descriptor service: post a step, perform the request the
// reply instructs against the video host, post what it answered as the next step, until the
// service gives a result.
namespace resolution {

// failed false with the "result" value, or failed true and nothing.
using DescriptorCompletion = std::function<void(bool failed, std::optional<Json> result)>;
// Receives, on the main queue, the HTTP session made for each instructed request (the screen
// keeps the latest one).
using SessionKeeper = std::function<void(std::shared_ptr<net::HttpSession> session)>;

// Every request of an exchange (a step or an instructed request) must finish within this.
inline constexpr std::chrono::seconds kDescriptorRequestTimeout{30};
// No answer of an exchange is read past this size.
inline constexpr std::size_t kMaxDescriptorAnswerBytes = 16 * 1024 * 1024;
// Redirects an instructed request follows.
inline constexpr int kMaxInstructedRedirects = 16;

// Resolves the video host page `url` of host `host` (a link's `Enlace.host`) through the
// descriptor service of the setting TREVANTO_DESCRIPTOR_URL. May be called from any thread;
// the completion runs exactly once, on the main queue.
//
// Failures (completion(true, nothing)); nothing is shown to the user here:
// - a service address that is not http or https, or a host name a path cannot carry;
// - a step without an answer, with a status other than 200, not finished in time, or larger
//   than kMaxDescriptorAnswerBytes;
// - a reply with neither "result" nor "descriptors", or an instruction missing one of its
//   five members or holding one of another JSON type;
// - more than kMaxDescriptorSteps steps;
// - an instructed request (or one of its redirects), or the result's stream address, to a
//   local or private address while the service is not on one;
// - an instructed request without an answer, with a status other than 200, not finished in
//   time, larger than kMaxDescriptorAnswerBytes, or redirected more than
//   kMaxInstructedRedirects times or to another origin with its body.
// Instructed requests carry the cookies of this exchange only: never the site session's,
// and nothing they set reaches the shared cookie storage.
void requestDescriptor(const std::string& host, const std::string& url, SessionKeeper keepSession,
                       DescriptorCompletion completion);

// The same with the addresses checked by `policy` instead of the policy of the service's own
// address.
void requestDescriptor(const std::string& host, const std::string& url, const AddressPolicy& policy,
                       SessionKeeper keepSession, DescriptorCompletion completion);

}  // namespace resolution
