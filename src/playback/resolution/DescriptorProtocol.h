#pragma once

#include "platform/json/Json.h"
#include "platform/net/http/HttpRequest.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

// The step protocol of the link-resolution ("descriptor") service, as the client speaks it.
// Every step is a POST of {"url", "step", "data"} (three JSON strings) to
// "<service>/descriptor/<host>"; the reply carries either "result" (the end: the stream's
// "url" and its "aditionalHeaders") or "descriptors" (one request the client performs against
// the video host before it posts the next step). The wire keys are the service's own,
// misspellings included.
namespace resolution {

// The longest exchange the client follows; a service that keeps instructing past it fails.
inline constexpr int kMaxDescriptorSteps = 50;

// One request the service asks the client to perform.
struct DescriptorInstruction {
    std::string httpURL;
    net::HttpMethod method = net::HttpMethod::Get;
    net::Fields headers;     // "httpAditionalHeaders", in the reply's member order
    net::Fields parameters;  // "httpParams"
    bool jsonEncoding = false;  // "encoding" exactly "JSON"
    std::string userAgent;      // the "User-Agent" header's value; empty when there is none
    // "responseData"."contentWithRegex": absent when the answer is passed on whole; the empty
    // pattern when the member is not a string.
    std::optional<std::string> contentWithRegex;
};

// What one reply of the service says.
struct DescriptorReply {
    enum class Kind { Result, Instruction, Failure };
    Kind kind = Kind::Failure;
    Json result;                        // Kind::Result: the "result" value, whatever it is
    DescriptorInstruction instruction;  // Kind::Instruction
    std::string failure;                // Kind::Failure: why (for the console; never secrets)
};

// Reads a reply body that parsed as JSON (nullopt counts as an empty value). "result" wins
// over "descriptors"; an instruction missing "httpURL", "httpMethod", "httpAditionalHeaders",
// "httpParams" or "encoding", or holding one of another JSON type, is a failure.
DescriptorReply readDescriptorReply(const std::optional<Json>& body);

// "GET", "POST", "DELETE", "PUT", "OPTIONS", "HEAD", "PATCH" exactly; anything else is GET.
net::HttpMethod methodNamed(const std::string& name);

// The body of step `step` (1 for the first).
nlohmann::json stepBody(const std::string& url, int step, const std::string& data);

// "<service>/descriptor/<host>" with the host name percent-encoded as one path segment.
// Nothing when the service address is not http or https, or the host name is empty, "." or
// "..", which a path cannot carry as a segment.
std::optional<std::string> descriptorEndpoint(const std::string& serviceAddress, const std::string& host);

// The "data" of the next step: the part of the answer that the instruction's pattern matches
// from the answer's first character (group 0; the empty text when nothing matches there, the
// pattern does not compile or the match runs out of time), or the whole answer when the
// instruction has no pattern.
std::string cutAnswer(const std::string& content, const DescriptorInstruction& instruction);

}  // namespace resolution
