/*
 * Parses and builds the messages of the descriptor step protocol. readDescriptorReply turns a
 * parsed reply into a result, a failure or one instruction, and stepBody builds each step's post
 * body. descriptorEndpoint builds the address steps go to, and cutAnswer reduces an instructed
 * answer to the data of the next step. None of these keep state; the exchange calls them in its
 * step loop.
 */
#include "playback/resolution/DescriptorProtocol.h"

#include "platform/net/http/UrlEncoding.h"
#include "support/regex/Regex.h"

namespace resolution {
namespace {

// Name to text for each member of a JSON object; a value that is not a string is sent empty.
net::Fields textFields(const nlohmann::json& object) {
    // For example, {"a": "x", "n": 5} gives ("a", "x") and ("n", ""), in the object's iteration
    // order.
    net::Fields fields;
    for (auto it = object.begin(); it != object.end(); ++it) {
        fields.emplace_back(it.key(), it.value().is_string() ? it.value().get<std::string>() : std::string());
    }
    return fields;
}

DescriptorReply failure(std::string why) {
    // The kind stays at its default, Failure.
    DescriptorReply reply;
    reply.failure = std::move(why);
    return reply;
}

}  // namespace

net::HttpMethod methodNamed(const std::string& name) {
    // Names match case-sensitively, so "post" becomes GET.
    if (name == "POST") return net::HttpMethod::Post;
    if (name == "DELETE") return net::HttpMethod::Delete;
    if (name == "PUT") return net::HttpMethod::Put;
    if (name == "OPTIONS") return net::HttpMethod::Options;
    if (name == "HEAD") return net::HttpMethod::Head;
    if (name == "PATCH") return net::HttpMethod::Patch;
    return net::HttpMethod::Get;
}

DescriptorReply readDescriptorReply(const std::optional<Json>& body) {
    // A missing body becomes an empty Json, which then fails the object check.
    const Json document = body.value_or(Json());
    const nlohmann::json& value = document.raw();
    if (!value.is_object()) return failure("reply is not an object");
    // "result" is checked first, so a reply holding both members ends the exchange.
    if (value.contains("result")) {
        DescriptorReply reply;
        reply.kind = DescriptorReply::Kind::Result;
        reply.result = document["result"];
        return reply;
    }
    auto found = value.find("descriptors");
    if (found == value.end()) return failure("reply has neither result nor descriptors");
    const nlohmann::json& descriptor = *found;
    if (!descriptor.is_object()) return failure("descriptors is not an object");

    // Returns the member only when it exists and is a string (wantString) or an object
    // (otherwise); a wrong type counts as missing.
    auto member = [&](const char* key, bool wantString) -> const nlohmann::json* {
        auto it = descriptor.find(key);
        if (it == descriptor.end()) return nullptr;
        if (wantString ? !it->is_string() : !it->is_object()) return nullptr;
        return &*it;
    };
    const nlohmann::json* url = member("httpURL", true);
    if (!url) return failure("httpURL missing or not a string");
    const nlohmann::json* method = member("httpMethod", true);
    if (!method) return failure("httpMethod missing or not a string");
    const nlohmann::json* headers = member("httpAditionalHeaders", false);
    if (!headers) return failure("httpAditionalHeaders missing or not an object");
    const nlohmann::json* params = member("httpParams", false);
    if (!params) return failure("httpParams missing or not an object");
    const nlohmann::json* encoding = member("encoding", true);
    if (!encoding) return failure("encoding missing or not a string");

    DescriptorReply reply;
    reply.kind = DescriptorReply::Kind::Instruction;
    DescriptorInstruction& instruction = reply.instruction;
    instruction.httpURL = url->get<std::string>();
    instruction.method = methodNamed(method->get<std::string>());
    instruction.parameters = textFields(*params);
    instruction.headers = textFields(*headers);
    // Only the exact name "User-Agent" sets the agent; a "user-agent" key stays a plain header.
    for (const auto& [name, text] : instruction.headers) {
        if (name == "User-Agent") instruction.userAgent = text;
    }
    instruction.jsonEncoding = encoding->get<std::string>() == "JSON";
    // responseData is optional: a non-object responseData, or one without contentWithRegex, leaves
    // no pattern, and a non-string pattern becomes the empty pattern.
    if (auto data = descriptor.find("responseData"); data != descriptor.end() && data->is_object()) {
        if (auto pattern = data->find("contentWithRegex"); pattern != data->end()) {
            instruction.contentWithRegex = pattern->is_string() ? pattern->get<std::string>() : std::string();
        }
    }
    return reply;
}

nlohmann::json stepBody(const std::string& url, int step, const std::string& data) {
    // The step number goes as text, for example step 2 as "2".
    return nlohmann::json{{"url", url}, {"step", std::to_string(step)}, {"data", data}};
}

std::optional<std::string> descriptorEndpoint(const std::string& serviceAddress, const std::string& host) {
    if (host.empty() || host == "." || host == "..") return std::nullopt;
    auto service = net::parseUrl(serviceAddress);
    if (!service || (service->scheme() != QLatin1String("http") && service->scheme() != QLatin1String("https"))) {
        return std::nullopt;
    }
    std::string base = serviceAddress;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/descriptor/" + net::percentEncode(host);
}

std::string cutAnswer(const std::string& content, const DescriptorInstruction& instruction) {
    if (!instruction.contentWithRegex) return content;
    re::RegexObject regex(*instruction.contentWithRegex);
    // Anchored at offset 0, so the match must start at the answer's first character; a match found
    // later does not count.
    auto match = regex.firstMatch(content, 0, std::nullopt, re::anchored);
    if (!match) return {};
    return match->capturedText(0).value_or(std::string());
}

}  // namespace resolution
