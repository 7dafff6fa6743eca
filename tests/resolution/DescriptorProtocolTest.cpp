// The descriptor service's wire format: replies, instructions, the regex cut, the endpoint,
// stream results, and which addresses instructed requests may reach.

#include "playback/resolution/AddressPolicy.h"
#include "playback/resolution/DescriptorProtocol.h"
#include "playback/resolution/StreamResult.h"

#include <gtest/gtest.h>

using namespace resolution;
using nlohmann::json;

namespace {

// Wraps Json::parse so bodies can be written as text. readDescriptorReply takes the optional form,
// in which nullopt stands for a body that was not JSON.
std::optional<Json> parsed(const std::string& text) { return Json::parse(text); }

// Starts from a complete, valid instruction. Each override with a null value removes that member;
// any other value replaces or adds it. For example, {{"httpURL", nullptr}} yields a descriptor
// without httpURL. The result is wrapped as {"descriptors": d}.
json descriptor(json overrides) {
    json d{{"httpURL", "https://host.test/x"},
           {"httpMethod", "GET"},
           {"httpAditionalHeaders", json::object()},
           {"httpParams", json::object()},
           {"encoding", "URL"}};
    for (auto it = overrides.begin(); it != overrides.end(); ++it) {
        if (it.value().is_null()) {
            d.erase(it.key());
        } else {
            d[it.key()] = it.value();
        }
    }
    return {{"descriptors", d}};
}

}  // namespace

// A "result" member ends the exchange whatever its value: object, null or number. It wins even
// when an invalid descriptors member is also present. A null result has the empty stream address.
TEST(DescriptorReply, ResultEndsWhateverItsValue) {
    for (const char* text : {R"({"result": {"url": "u"}})", R"({"result": null})", R"({"result": 3})",
                             R"({"result": {}, "descriptors": {"httpURL": 1}})"}) {
        auto reply = readDescriptorReply(parsed(text));
        EXPECT_EQ(reply.kind, DescriptorReply::Kind::Result) << text;
    }
    auto reply = readDescriptorReply(parsed(R"({"result": {"url": "https://cdn.test/v.mp4"}})"));
    EXPECT_EQ(streamAddress(reply.result), "https://cdn.test/v.mp4");
    EXPECT_EQ(streamAddress(readDescriptorReply(parsed(R"({"result": null})")).result), "");
}

// Each case breaks one rule of the reply and must give a Failure with a non-empty message. The
// untouched descriptor at the end is the control: it still reads as an Instruction.
TEST(DescriptorReply, FailuresOfTheReply) {
    struct Case {
        const char* what;
        std::optional<Json> body;
    };
    const Case cases[] = {
        {"not JSON", std::nullopt},
        {"bare value", parsed("\"text\"")},
        {"neither member", parsed(R"({"other": 1})")},
        {"descriptors not an object", parsed(R"({"descriptors": []})")},
        {"httpURL missing", Json(descriptor({{"httpURL", nullptr}}))},
        {"httpURL a number", Json(descriptor({{"httpURL", 5}}))},
        {"httpMethod missing", Json(descriptor({{"httpMethod", nullptr}}))},
        {"headers missing", Json(descriptor({{"httpAditionalHeaders", nullptr}}))},
        {"headers an array", Json(descriptor({{"httpAditionalHeaders", json::array()}}))},
        {"params missing", Json(descriptor({{"httpParams", nullptr}}))},
        {"params a string", Json(descriptor({{"httpParams", "a=b"}}))},
        {"encoding missing", Json(descriptor({{"encoding", nullptr}}))},
        {"encoding an object", Json(descriptor({{"encoding", json::object()}}))},
    };
    for (const auto& c : cases) {
        auto reply = readDescriptorReply(c.body);
        EXPECT_EQ(reply.kind, DescriptorReply::Kind::Failure) << c.what;
        EXPECT_FALSE(reply.failure.empty()) << c.what;
    }
    EXPECT_EQ(readDescriptorReply(Json(descriptor({}))).kind, DescriptorReply::Kind::Instruction);
}

TEST(DescriptorReply, InstructionFields) {
    // Non-string header and param values become empty strings: "X-N": 7 gives "", and "b": true
    // gives "". User-Agent stays among the headers and is also copied into userAgent. Both lists
    // are sorted before comparing, so their order does not matter.
    auto reply = readDescriptorReply(Json(descriptor({{"httpMethod", "POST"},
                                                      {"httpAditionalHeaders",
                                                       {{"Referer", "https://r.test"}, {"X-N", 7}, {"User-Agent", "UA/2"}}},
                                                      {"httpParams", {{"a", "1"}, {"b", true}}},
                                                      {"encoding", "JSON"},
                                                      {"responseData", {{"contentWithRegex", "abc"}}}})));
    ASSERT_EQ(reply.kind, DescriptorReply::Kind::Instruction);
    const auto& i = reply.instruction;
    EXPECT_EQ(i.method, net::HttpMethod::Post);
    EXPECT_TRUE(i.jsonEncoding);
    EXPECT_EQ(i.userAgent, "UA/2");
    EXPECT_EQ(i.contentWithRegex, std::optional<std::string>("abc"));
    net::Fields headers(i.headers.begin(), i.headers.end());
    std::sort(headers.begin(), headers.end());
    EXPECT_EQ(headers, (net::Fields{{"Referer", "https://r.test"}, {"User-Agent", "UA/2"}, {"X-N", ""}}));
    net::Fields params(i.parameters.begin(), i.parameters.end());
    std::sort(params.begin(), params.end());
    EXPECT_EQ(params, (net::Fields{{"a", "1"}, {"b", ""}}));

    // Lower-case encoding is URL encoding; a pattern that is not a string is the empty pattern;
    // responseData without a pattern passes the answer on whole.
    auto other = readDescriptorReply(
        Json(descriptor({{"encoding", "json"}, {"responseData", {{"contentWithRegex", 4}}}}))).instruction;
    // Only "JSON" in exact upper case selects JSON encoding.
    EXPECT_FALSE(other.jsonEncoding);
    EXPECT_EQ(other.contentWithRegex, std::optional<std::string>(""));
    EXPECT_EQ(readDescriptorReply(Json(descriptor({{"responseData", json::object()}}))).instruction.contentWithRegex,
              std::nullopt);
    // With no User-Agent header, userAgent is empty.
    EXPECT_EQ(readDescriptorReply(Json(descriptor({}))).instruction.userAgent, "");
}

TEST(DescriptorReply, MethodNames) {
    const std::pair<const char*, net::HttpMethod> cases[] = {
        {"GET", net::HttpMethod::Get},         {"POST", net::HttpMethod::Post},
        {"DELETE", net::HttpMethod::Delete},   {"PUT", net::HttpMethod::Put},
        {"OPTIONS", net::HttpMethod::Options}, {"HEAD", net::HttpMethod::Head},
        {"PATCH", net::HttpMethod::Patch},     {"post", net::HttpMethod::Get},
        {"TRACE", net::HttpMethod::Get},       {"", net::HttpMethod::Get},
    };
    // Only exact upper-case names match a method. Lower-case, unknown or empty names give Get.
    for (const auto& [name, method] : cases) EXPECT_EQ(methodNamed(name), method) << name;
}

TEST(DescriptorProtocol, StepBodyIsThreeStrings) {
    EXPECT_EQ(stepBody("https://h.test/p", 1, ""), (json{{"url", "https://h.test/p"}, {"step", "1"}, {"data", ""}}));
    EXPECT_TRUE(stepBody("u", 12, "d")["step"].is_string());
    // The step number goes over the wire as a string: 12 becomes "12".
    EXPECT_EQ(stepBody("u", 12, "d")["step"], "12");
}

TEST(DescriptorProtocol, AnswerCut) {
    struct Case {
        const char* what;
        std::optional<std::string> pattern;
        std::string content;
        std::string data;
    };
    // The match must start at the beginning of the answer, and the whole match (group 0) becomes
    // the data. A missing pattern passes the answer whole. A pattern that does not compile, an
    // empty pattern, a match found only further in, or a search that times out all give "". For
    // example, "(a+)+$" on forty a's followed by "!" backtracks until the time limit.
    const Case cases[] = {
        {"no pattern: whole answer", std::nullopt, "<html>x</html>", "<html>x</html>"},
        {"prefix match", std::string("abc"), "abcdef", "abc"},
        {"match further inside only", std::string("def"), "abcdef", ""},
        {"group 0, not group 1", std::string("a(b)c"), "abcx", "abc"},
        {"pattern that does not compile", std::string("(["), "abc", ""},
        {"empty pattern", std::string(""), "abc", ""},
        {"runaway pattern runs out of time", std::string("(a+)+$"), std::string(40, 'a') + "!", ""},
    };
    for (const auto& c : cases) {
        DescriptorInstruction instruction;
        instruction.contentWithRegex = c.pattern;
        EXPECT_EQ(cutAnswer(c.content, instruction), c.data) << c.what;
    }
}

TEST(DescriptorProtocol, EndpointEncodesTheHostName) {
    // The host name is percent-encoded as a single segment under /descriptor/, so "a b/c?d"
    // becomes "a%20b%2Fc%3Fd". A trailing slash on the service address is not doubled. ".", "..",
    // the empty name, and non-http(s) schemes give nullopt.
    EXPECT_EQ(descriptorEndpoint("https://svc.test:5000", "openload"), "https://svc.test:5000/descriptor/openload");
    EXPECT_EQ(descriptorEndpoint("http://127.0.0.1:9/", "a b/c?d"), "http://127.0.0.1:9/descriptor/a%20b%2Fc%3Fd");
    EXPECT_EQ(descriptorEndpoint("https://svc.test", ".."), std::nullopt);
    EXPECT_EQ(descriptorEndpoint("https://svc.test", "."), std::nullopt);
    EXPECT_EQ(descriptorEndpoint("https://svc.test", ""), std::nullopt);
    EXPECT_EQ(descriptorEndpoint("ftp://svc.test", "openload"), std::nullopt);
    EXPECT_EQ(descriptorEndpoint("file:///etc", "openload"), std::nullopt);
}

TEST(StreamResult, HeadersCopy) {
    // From an object result, streamHeaders copies aditionalHeaders, with non-string values as "".
    // A null member, a missing member or a non-object result gives no headers. A url that is not a
    // string gives "".
    EXPECT_EQ(streamHeaders(Json(json{{"aditionalHeaders", {{"Referer", "r"}, {"X-N", 3}}}})),
              (HeaderMap{{"Referer", "r"}, {"X-N", ""}}));
    EXPECT_TRUE(streamHeaders(Json(json{{"aditionalHeaders", nullptr}})).empty());
    EXPECT_TRUE(streamHeaders(Json(json{{"url", "u"}})).empty());
    EXPECT_TRUE(streamHeaders(Json(json(5))).empty());
    EXPECT_EQ(streamAddress(Json(json{{"url", 5}})), "");
}

TEST(AddressPolicy, LocalAddresses) {
    struct Case {
        const char* host;
        bool local;
    };
    const Case cases[] = {
        {"127.0.0.1", true},     {"127.8.9.1", true},      {"10.1.2.3", true},     {"172.16.0.1", true},
        {"172.31.255.255", true}, {"192.168.1.10", true},  {"169.254.1.1", true},  {"0.0.0.0", true},
        {"100.64.0.1", true},    {"224.0.0.1", true},      {"255.255.255.255", true},
        {"[::1]", true},         {"[fe80::1]", true},      {"[fd00::1]", true},    {"[::ffff:127.0.0.1]", true},
        {"[::ffff:192.168.0.1]", true}, {"localhost", true}, {"LOCALHOST.", true}, {"a.localhost", true},
        {"8.8.8.8", false},      {"172.32.0.1", false},    {"93.184.216.34", false}, {"[2001:4860::8888]", false},
        {"video.example.net", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isLocalHostName(c.host), c.local) << c.host;
    // A policy allows local addresses exactly when the service's own host is local.
    EXPECT_TRUE(AddressPolicy::forService("http://127.0.0.1:5000").allowsLocal());
    EXPECT_TRUE(AddressPolicy::forService("http://localhost:5000").allowsLocal());
    EXPECT_FALSE(AddressPolicy::forService("https://api.trevanto-catalogo.net:5000").allowsLocal());
}
