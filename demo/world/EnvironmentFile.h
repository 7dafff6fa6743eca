#pragma once
// The file in which the demo world program leaves the app's settings for its services, one
// `export NAME='value'` line each, for a shell to source or another program to read.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace demo {

// Writes the lines aside and renames the file into place, so a reader never sees half of it.
bool writeEnvironmentFile(const std::filesystem::path& path,
                          const std::vector<std::pair<std::string, std::string>>& environment);

// Sets every such line of the file in this process's environment; how many were set.
int loadEnvironmentFile(const std::filesystem::path& path);

}  // namespace demo
