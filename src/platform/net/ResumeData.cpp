/*
 * Turns ResumeData into versioned JSON text and back. decode gives nullopt for text that is not a
 * JSON object of kVersion, that lacks a field or has one of the wrong type, or that has an empty
 * URL or partial file.
 */
#include "platform/net/ResumeData.h"

#include <nlohmann/json.hpp>

namespace net {

namespace {
constexpr int kVersion = 1;
}

std::string ResumeData::encode() const {
    nlohmann::json headers = nlohmann::json::array();
    // Headers go out as [name, value] pairs, so repeated names and their order survive the round
    // trip.
    for (const auto& [name, value] : request.headers) headers.push_back({name, value});
    nlohmann::json json{{"version", kVersion},
                        {"url", request.url},
                        {"headers", headers},
                        {"partialFile", partialFile},
                        {"bytesExpected", bytesExpected},
                        {"etag", validators.etag},
                        {"lastModified", validators.lastModified}};
    return json.dump();
}

std::optional<ResumeData> ResumeData::decode(const std::string& text) {
    // Parsing without exceptions turns bad text into a discarded value, which is_object rejects; a
    // missing version reads as 0.
    nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object() || json.value("version", 0) != kVersion) return std::nullopt;
    try {
        ResumeData data;
        data.request.url = json.at("url").get<std::string>();
        for (const auto& pair : json.at("headers")) {
            data.request.headers.emplace_back(pair.at(0).get<std::string>(), pair.at(1).get<std::string>());
        }
        data.partialFile = json.at("partialFile").get<std::string>();
        data.bytesExpected = json.at("bytesExpected").get<std::int64_t>();
        data.validators.etag = json.at("etag").get<std::string>();
        data.validators.lastModified = json.at("lastModified").get<std::string>();
        if (data.request.url.empty() || data.partialFile.empty()) return std::nullopt;
        return data;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

}  // namespace net
