#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace db {

class Database;

// How handles of the default database are opened: which file, at which schema version,
// and what runs when the file is at an older version.
struct Configuration {
    // The database file; empty means the default file (see defaultDatabasePath()).
    std::string path;
    // The version stored in the file (PRAGMA user_version). 0 opens the file at whatever
    // version it has and changes nothing.
    std::uint64_t schemaVersion = 0;
    // Runs inside a write transaction when an existing file is at an older version, with
    // that version; the new version is stored afterwards. May be empty.
    std::function<void(Database&, std::uint64_t oldVersion)> migration;
};

// The default file: settings::databaseFile when set, else "default.sqlite" in
// $TREVANTO_DATA_DIR, $XDG_DATA_HOME/trevanto or ~/.local/share/trevanto.
std::string defaultDatabasePath();

}  // namespace db
