#include "platform/net/downloads/ResumeData.h"

#include "platform/json/JsonText.h"

#include <nlohmann/json.hpp>

namespace net {

namespace {
constexpr int kVersion = 1;
}

// Every text here may hold a server's bytes (validators, header values, a file name made from
// an address): each is kept exactly, in a form JSON holds (bytesToJson).
std::string ResumeData::encode() const {
    nlohmann::json headers = nlohmann::json::array();
    for (const auto& [name, value] : request.headers) {
        headers.push_back(nlohmann::json::array({bytesToJson(name), bytesToJson(value)}));
    }
    nlohmann::json json{{"version", kVersion},
                        {"url", bytesToJson(request.url)},
                        {"headers", headers},
                        {"partialFile", bytesToJson(partialFile)},
                        {"bytesExpected", bytesExpected},
                        {"etag", bytesToJson(validators.etag)},
                        {"lastModified", bytesToJson(validators.lastModified)}};
    return jsonText(json).value_or(std::string());
}

std::optional<ResumeData> ResumeData::decode(const std::string& text) {
    nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object() || json.value("version", 0) != kVersion) return std::nullopt;
    // A member that is missing or holds no bytes fails the whole decoding.
    bool whole = true;
    auto bytes = [&whole](const nlohmann::json& value) {
        std::optional<std::string> kept = bytesFromJson(value);
        if (!kept) whole = false;
        return kept.value_or(std::string());
    };
    try {
        ResumeData data;
        data.request.url = bytes(json.at("url"));
        for (const auto& pair : json.at("headers")) {
            data.request.headers.emplace_back(bytes(pair.at(0)), bytes(pair.at(1)));
        }
        data.partialFile = bytes(json.at("partialFile"));
        data.bytesExpected = json.at("bytesExpected").get<std::int64_t>();
        data.validators.etag = bytes(json.at("etag"));
        data.validators.lastModified = bytes(json.at("lastModified"));
        if (!whole || data.request.url.empty() || data.partialFile.empty()) return std::nullopt;
        return data;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

}  // namespace net
