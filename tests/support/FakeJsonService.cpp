/*
 * Small helpers that the fake JSON services share: they write JSON answers, escape text for route
 * patterns, pick path segments and set settings that are read from the environment.
 */
#include "FakeJsonService.h"

#include <cstdlib>

namespace testkit {

void answerJson(httplib::Response& res, const nlohmann::json& body, int status) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

std::string regexEscape(const std::string& text) {
    static const std::string special = R"(\^$.|?*+()[]{}/-)";
    std::string out;
    for (char c : text) {
        if (special.find(c) != std::string::npos) out += '\\';
        out += c;
    }
    return out;
}

std::string pathSegment(const std::string& path, size_t index) {
    size_t start = 0;
    for (size_t i = 0; i < index; ++i) {
        start = path.find('/', start);
        if (start == std::string::npos) return {};
        ++start;
    }
    // When no later slash exists, find gives npos and substr runs to the end, so "/a/b" with index
    // 2 gives "b".
    return path.substr(start, path.find('/', start) - start);
}

void setSetting(const char* environmentName, const std::string& value) {
    // The third argument replaces any value that is already set.
    setenv(environmentName, value.c_str(), 1);
}

}  // namespace testkit
