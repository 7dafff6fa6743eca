/*
 * Keeps the service settings in a file of shell export lines and reads such lines back into this
 * process's environment.
 */
#include "world/EnvironmentFile.h"

#include <cstdlib>
#include <fstream>
#include <regex>
#include <system_error>

namespace demo {

namespace {

// "'" inside a single-quoted shell word.
std::string shellQuoted(const std::string& value) {
    std::string out = "'";
    // Each ' becomes '\'' (end quote, escaped quote, reopen), so it's is written as 'it'\''s'.
    for (char c : value) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

bool writeEnvironmentFile(const std::filesystem::path& path,
                          const std::vector<std::pair<std::string, std::string>>& environment) {
    std::filesystem::path partial = path;
    partial += ".partial";
    {
        std::ofstream out(partial, std::ios::trunc);
        for (const auto& [name, value] : environment) out << "export " << name << "=" << shellQuoted(value) << "\n";
        if (!out) return false;
    }
    std::error_code error;
    std::filesystem::rename(partial, path, error);
    return !error;
}

int loadEnvironmentFile(const std::filesystem::path& path) {
    // A missing file reads no lines and returns 0.
    std::ifstream in(path);
    const std::regex line("export ([A-Z_]+)='([^']*)'");
    int count = 0;
    for (std::string text; std::getline(in, text);) {
        std::smatch match;
        if (!std::regex_match(text, match, line)) continue;
        ::setenv(match[1].str().c_str(), match[2].str().c_str(), 1);
        ++count;
    }
    return count;
}

}  // namespace demo
