/*
 * Picks the screenshot folder, preferring a non-empty TREVANTO_SCREENSHOTS_DIR over
 * TREVANTO_DATA_DIR, creates it, and appends `name`.
 */
#include "Screenshots.h"

#include <cstdlib>
#include <filesystem>

namespace testkit {

std::string screenshotPath(const std::string& name) {
    const char* dir = std::getenv("TREVANTO_SCREENSHOTS_DIR");
    std::filesystem::path folder = dir && *dir ? dir : std::getenv("TREVANTO_DATA_DIR");
    std::filesystem::create_directories(folder);
    return (folder / name).string();
}

}  // namespace testkit
