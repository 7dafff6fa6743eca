/*
 * Picks the database file: the setting when it is set, else default.sqlite in the data folder, or
 * empty when there is no folder.
 */
#include "platform/db/Configuration.h"

#include "platform/foundation/PrivateFiles.h"
#include "platform/foundation/Settings.h"

#include <filesystem>

namespace db {

std::string defaultDatabasePath() {
    if (auto file = settings::databaseFile.value(); !file.empty()) return file;
    const std::filesystem::path folder = privatefiles::dataFolder();
    return folder.empty() ? std::string() : (folder / "default.sqlite").string();
}

}  // namespace db
