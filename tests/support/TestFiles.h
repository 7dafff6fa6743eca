#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace testkit {

// A folder of the test's own, `area/name` in the test program's data folder, made afresh.
inline std::filesystem::path freshFolder(const std::string& area, const std::string& name) {
    const std::filesystem::path folder = std::filesystem::path(std::getenv("TREVANTO_DATA_DIR")) / area / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

inline std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace testkit
