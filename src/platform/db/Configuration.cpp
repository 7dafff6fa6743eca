#include "platform/db/Configuration.h"

#include "platform/foundation/Settings.h"

#include <cstdlib>
#include <filesystem>

namespace db {

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : "";
}

}  // namespace

std::string defaultDatabasePath() {
    if (auto file = settings::databaseFile.value(); !file.empty()) return file;
    std::filesystem::path folder;
    if (auto data = environment("TREVANTO_DATA_DIR"); !data.empty()) folder = data;
    else if (auto xdg = environment("XDG_DATA_HOME"); !xdg.empty()) folder = std::filesystem::path(xdg) / "trevanto";
    else if (auto home = environment("HOME"); !home.empty()) folder = std::filesystem::path(home) / ".local/share/trevanto";
    else folder = std::filesystem::temp_directory_path() / "trevanto";
    return (folder / "default.sqlite").string();
}

}  // namespace db
